pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The headline tickers: a news bar whose second line follows the headline at the left edge, and
// a sports bar of one line.
Column {
    spacing: 6

    ZelvoText {
        textStyle: ZelvoTheme.labelSmall
        color: ZelvoTheme.textTertiary
        text: "Ticker bars: news with second lines, sports without"
    }
    Row {
        spacing: 24
        TickerBar {
            objectName: "galleryNewsTicker"
            width: 600
            style: TickerBarStyle.News
            headlines: ["Storm closes the northern pass for a second day", "Markets open higher after the rate decision", "Rail strike called off"]
            subLines: ["Weather desk", "Business", "Transport"]
        }
        TickerBar {
            objectName: "gallerySportsTicker"
            width: 520
            style: TickerBarStyle.Sports
            headlines: ["Late winner sends the home side through", "Qualifying abandoned after heavy rain"]
        }
    }
}
