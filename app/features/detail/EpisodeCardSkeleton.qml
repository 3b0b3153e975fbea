pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The still placeholder of an episode card while the series loads: the card's height and
// surface, a thumbnail block and three muted bars.
Rectangle {
    id: skeleton

    property real screenWidth: 1280
    property real textScale: 1
    readonly property real thumbWidth: EpisodeCardMetrics.thumbWidthOf(screenWidth)

    implicitHeight: EpisodeCardMetrics.heightOf(textScale, screenWidth)
    radius: 8
    color: ZelvoTheme.bgSecondary
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.08)

    readonly property color muted: Qt.rgba(1, 1, 1, 0.08)

    Row {
        x: 7
        y: 7
        width: parent.width - 14
        spacing: 14

        Rectangle {
            id: block
            width: skeleton.thumbWidth
            height: skeleton.thumbWidth * 9 / 16
            radius: 6
            color: skeleton.muted
        }
        Column {
            id: bars
            readonly property real available: parent.width - block.width - parent.spacing
            width: available
            spacing: 10
            Rectangle { width: Math.min(90, bars.available); height: 10; radius: 3; color: skeleton.muted }
            Rectangle { width: Math.min(200, bars.available); height: 12; radius: 3; color: skeleton.muted }
            Rectangle { width: 0.8 * bars.available; height: 9; radius: 3; color: skeleton.muted }
        }
    }
}
