pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One 48 px row of the channel column: the playlist mark (when several playlists exist), the
// name, the attribution and a history icon for channels with catch-up. A contended row (its
// line is filled by recordings) is dim with a red bar; the selected row is bold on the accent.
ZelvoFocusable {
    id: row

    required property int index
    required property string name
    required property bool selected
    required property bool contended
    required property color markColour
    required property string markIcon
    required property string attribution
    required property bool hasArchive
    property bool showMark: false

    readonly property bool highlighted: selected && !contended

    objectName: "channelRow"
    height: 48
    radius: 6
    showRing: true

    Rectangle {
        width: row.width
        height: row.height
        radius: 6
        color: row.highlighted ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.3) : "transparent"

        Rectangle {
            objectName: "rowBar"
            width: 4
            height: parent.height
            visible: row.contended || row.highlighted
            color: row.contended ? "#E23B3B" : ZelvoTheme.accent
        }

        Row {
            x: 16
            width: parent.width - 28
            height: parent.height
            spacing: 10

            Item {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.showMark
                width: 14
                height: 14
                opacity: row.contended ? 0.35 : 1

                ZelvoIcon {
                    anchors.centerIn: parent
                    visible: row.markIcon !== ""
                    name: row.markIcon
                    size: 14
                    color: row.markColour
                }
                Rectangle {
                    anchors.centerIn: parent
                    visible: row.markIcon === ""
                    width: 8
                    height: 8
                    radius: 4
                    color: row.markColour
                }
            }

            // Three parts name, two parts attribution.
            readonly property real textWidth: width - (row.showMark ? 24 : 0) - (row.hasArchive ? 28 : 0)

            ScrollingText {
                objectName: "rowName"
                anchors.verticalCenter: parent.verticalCenter
                width: row.attribution !== "" ? parent.textWidth * 3 / 5 : parent.textWidth
                textStyle: row.highlighted ? ZelvoTheme.titleMedium : ZelvoTheme.bodyMedium
                color: row.contended ? ZelvoTheme.textTertiary : (row.highlighted ? "white" : ZelvoTheme.textSecondary)
                text: row.name
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.attribution !== ""
                width: parent.textWidth * 2 / 5 - 10
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.attribution
            }
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.hasArchive
                name: "history"
                size: 18
                color: ZelvoTheme.textTertiary
            }
        }
    }
}
