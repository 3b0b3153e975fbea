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
    // From the icon and the whole label, not from the row: the label's width follows the
    // pill's, so measuring the row would shrink the pill to its padding.
    implicitWidth: Math.min(190, 24 + glyph.width + row.spacing + caption.implicitWidth)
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
            anchors.horizontalCenter: parent.horizontalCenter
            height: parent.height
            spacing: 6

            ZelvoIcon {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                name: pill.icon
                size: 16
                color: pill.selected ? ZelvoTheme.onAccent : ZelvoTheme.accent
            }
            ScrollingText {
                id: caption
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, pill.width - 24 - glyph.width - row.spacing))
                textStyle: ZelvoTheme.bodySmall
                color: pill.selected ? ZelvoTheme.onAccent : ZelvoTheme.accent
                text: pill.label
            }
        }
    }
}
