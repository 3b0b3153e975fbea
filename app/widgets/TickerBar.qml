pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import ZelvoView

// A headline ticker on a styled bar, with the second line of the headline at the left edge
// under the crawl. The bar keeps its style's aspect ratio across the width it is given.
//
//     TickerBar { width: 900; style: TickerBarStyle.News; headlines: feed.titles; subLines: feed.sources }
Item {
    id: root

    property int style: TickerBarStyle.News
    property var headlines: []
    // Parallel to the headlines; empty for a bar of one line.
    property var subLines: []
    property alias clock: crawlLine.clock
    // The headline last reported at the left edge; the first one until a report comes.
    property int leadingIndex: 0

    readonly property real fontSize: TickerBarStyle.fontSizeFor(height)
    readonly property string subLine: leadingIndex >= 0 && leadingIndex < subLines.length ? subLines[leadingIndex] : ""
    readonly property HeadlineTicker ticker: crawlLine
    readonly property url pictureUrl: KitAssets.url(TickerBarStyle.picture(style))

    implicitHeight: width / TickerBarStyle.aspectRatio(style)

    // Until the bar pictures ship, a plain rounded bar.
    Rectangle {
        objectName: "tickerBarPlate"
        anchors.fill: parent
        visible: root.pictureUrl.toString() === ""
        radius: 8
        color: ZelvoTheme.bgSecondary
    }

    Image {
        id: picture
        anchors.fill: parent
        visible: root.pictureUrl.toString() !== ""
        source: root.pictureUrl
        fillMode: Image.Stretch
        layer.enabled: visible
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: picture.width; height: picture.height; radius: 8 }
        }
    }

    Item {
        x: TickerBarStyle.bandLeft(root.style) * root.width
        width: (TickerBarStyle.bandRight(root.style) - TickerBarStyle.bandLeft(root.style)) * root.width
        height: root.height

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: 0.22 * root.fontSize

            HeadlineTicker {
                id: crawlLine
                width: parent.width
                height: 1.45 * root.fontSize
                fontSize: root.fontSize
                textScale: ZelvoTheme.textScale
                headlines: root.headlines
                reportsLeading: root.subLines.length > 0
                onLeading: index => root.leadingIndex = index
            }

            Text {
                objectName: "tickerSubLine"
                width: parent.width
                visible: root.subLine !== ""
                text: root.subLine
                textFormat: Text.PlainText
                color: "white"
                opacity: 0.72
                font.family: ZelvoTheme.bodyMedium.family
                font.pixelSize: Math.max(1, Math.round(0.58 * root.fontSize * ZelvoTheme.textScale))
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.NoWrap
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
