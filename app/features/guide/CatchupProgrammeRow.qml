pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One finished programme of the catch-up page: its time range, its title and a play mark.
// OK, Enter or a click replays it.
ZelvoFocusable {
    id: row

    required property string timeRange
    required property string title

    signal play()

    height: 48
    radius: 10
    showRing: true
    scaleOnFocus: false
    onTap: row.play()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: ZelvoTheme.bgSecondary
    }
    Row {
        x: 16
        width: parent.width - 32
        height: parent.height
        spacing: 12

        ZelvoText {
            objectName: "catchupRowTime"
            anchors.verticalCenter: parent.verticalCenter
            width: 116
            // Stated, so that a mirrored layout starts both texts on the right.
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textTertiary
            textFormat: Text.PlainText
            maximumLineCount: 1
            text: row.timeRange
        }
        ZelvoText {
            objectName: "catchupRowTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 116 - 22 - 2 * 12 - 8
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodyMedium
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            text: row.title
        }
        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "play_circle_outline"
            size: 22
            color: ZelvoTheme.textTertiary
        }
    }
}
