pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One programme of the channel schedule: start, marks, title, description, time range and, on
// air, its progress. The selected row is tinted and, while the list has the focus, outlined,
// with the chips of its actions under it. Not focusable: the page's one focus item has the keys.
Item {
    id: row

    required property int index
    required property string startTime
    required property string title
    required property string description
    required property string timeRange
    required property bool onAir
    required property bool past
    required property bool scheduled
    required property bool reminded
    required property real progress
    property bool selected: false
    property bool paneFocused: false
    // {label, icon, highlighted, red} of the selected row.
    property var chips: []

    readonly property bool showChips: selected && paneFocused && !past && chips.length > 0

    signal clicked()
    signal chipClicked(int chip)

    objectName: "channelEpgRow:" + index
    height: 56 + (showChips ? 44 : 0)

    Rectangle {
        id: face
        width: parent.width
        height: 52
        y: 2
        radius: 8
        opacity: row.past && !row.selected ? 0.45 : 1
        color: row.selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.92) : "transparent"
        border.width: row.selected && row.paneFocused ? 2 : 0
        border.color: "white"

        TapHandler {
            onTapped: row.clicked()
        }

        Row {
            id: line
            x: 12
            width: parent.width - 24
            height: parent.height
            spacing: 10

            // What the visible items before the description take, spacing included. Not the
            // description's own x: a mirrored Row places it by its width, which would loop.
            readonly property real beforeDescription: {
                let taken = 0
                for (const item of [startText, badge, dot, bell, titleText])
                    if (item.visible)
                        taken += item.width + spacing
                return taken
            }

            // Stated alignments, so that a mirrored layout starts the texts on the right.
            ZelvoText {
                id: startText
                objectName: "channelEpgStart"
                anchors.verticalCenter: parent.verticalCenter
                width: 58
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodyMedium
                font.bold: true
                color: "white"
                text: row.startTime
            }
            LiveBadge {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                visible: row.onAir
                label: "NOW"
            }
            Rectangle {
                id: dot
                objectName: "channelEpgScheduledDot"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.scheduled && !row.onAir
                width: 8
                height: 8
                radius: 4
                color: "#FFE53935"
            }
            ZelvoIcon {
                id: bell
                objectName: "channelEpgBell"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.reminded
                name: "notifications_active"
                size: 16
                color: "white"
            }
            ZelvoText {
                id: titleText
                objectName: "channelEpgTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: 210
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodyMedium
                color: "white"
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.title
            }
            ZelvoText {
                id: descriptionText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, line.width - line.beforeDescription - range.width - progressBar.width - 2 * line.spacing)
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.description
            }
            ZelvoText {
                id: range
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.bodySmall
                font.italic: true
                color: ZelvoTheme.textSecondary
                text: row.timeRange
            }
            Item {
                id: progressBar
                anchors.verticalCenter: parent.verticalCenter
                width: row.onAir ? 84 : 0
                height: 5
                visible: row.onAir
                Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.25)
                }
                Rectangle {
                    width: parent.width * row.progress
                    height: parent.height
                    radius: 2
                    color: "white"
                }
            }
        }
    }

    // The chips, indented to the title column.
    Row {
        x: 12 + 58 + 10
        y: 56
        visible: row.showChips
        spacing: 10
        Repeater {
            model: row.showChips ? row.chips : []
            Rectangle {
                id: chipFace
                required property int index
                required property var modelData
                objectName: "channelEpgChip:" + index
                width: chipRow.implicitWidth + 24
                height: 36
                radius: 18
                color: modelData.highlighted ? "white" : Qt.rgba(1, 1, 1, 0.16)
                Row {
                    id: chipRow
                    anchors.centerIn: parent
                    spacing: 6
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: chipFace.modelData.icon
                        size: 18
                        color: !chipFace.modelData.highlighted ? "white"
                             : chipFace.modelData.red ? "#FFE53935" : ZelvoTheme.accent
                    }
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.bodyMedium
                        color: chipFace.modelData.highlighted ? ZelvoTheme.bgPrimary : "white"
                        text: chipFace.modelData.label
                    }
                }
                TapHandler {
                    onTapped: row.chipClicked(chipFace.index)
                }
            }
        }
    }
}
