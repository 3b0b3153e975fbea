pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One pill of the channel column's favourites, recents and shared bars: an icon and a label
// that scrolls when it is too long, at most 190 px wide; a selected pill is filled with the
// accent.
ZelvoFocusable {
    id: pill

    required property string icon
    required property string label
    property bool selected: false

    radius: 16
    showRing: true
    implicitWidth: Math.min(190, row.implicitWidth + 24)
    implicitHeight: 32

    Rectangle {
        width: pill.width
        height: pill.height
        radius: 16
        color: pill.selected ? ZelvoTheme.accent : ZelvoTheme.bgSecondary
        border.width: 1
        border.color: pill.selected ? ZelvoTheme.accent : ZelvoTheme.textTertiary

        Row {
            id: row
            x: 12
            width: pill.width - 24
            height: parent.height
            spacing: 6

            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: pill.icon
                size: 16
                color: pill.selected ? ZelvoTheme.onAccent : ZelvoTheme.accent
            }
            ScrollingText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, row.width - 22)
                textStyle: ZelvoTheme.bodySmall
                color: pill.selected ? ZelvoTheme.onAccent : ZelvoTheme.accent
                text: pill.label
            }
        }
    }
}
