pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A rail's title: one line in the display-small style, shrunk (never grown) to fit its width.
ZelvoText {
    textStyle: ZelvoTheme.displaySmall
    maximumLineCount: 1
    fontSizeMode: Text.HorizontalFit
    minimumPixelSize: 1
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
}
