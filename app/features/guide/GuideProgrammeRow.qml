pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One programme of the day: marks, start time, title, description and, when selected, its chips.
Rectangle {
    id: row

    required property int index
    required property var modelData
    required property int actionIndex
    required property bool hasTouch

    signal programmeTapped(int index)
    signal actionTapped(int index)

    readonly property bool selected: modelData.selected
    readonly property bool strong: modelData.current || selected

    implicitHeight: body.implicitHeight + 16
    radius: 5
    color: selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.92) : "transparent"
    border.width: selected ? 2 : 0
    border.color: "white"

    MouseArea {
        anchors.fill: parent
        enabled: row.hasTouch
        onClicked: row.programmeTapped(row.index)
    }

    // Anchored rather than placed at fixed x, and every text with a stated alignment: only
    // anchors follow a mirrored layout, and a text left alone aligns by its own script.
    Row {
        id: marks
        anchors.left: parent.left
        anchors.leftMargin: 8
        y: 10
        width: 26
        spacing: 2
        Rectangle {
            objectName: "bookedDot"
            visible: row.modelData.booked
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: "#E53935"
        }
        ZelvoIcon {
            objectName: "reminderBell"
            visible: row.modelData.bell
            name: "notifications_active"
            size: 14
            color: row.selected ? "white" : ZelvoTheme.accentHover
        }
    }
    ZelvoText {
        id: time
        objectName: "programmeTime"
        anchors.left: marks.right
        y: 8
        width: 50
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.bodySmall
        font.weight: row.strong ? Font.Bold : Font.Normal
        color: row.selected ? "white" : (row.modelData.current ? ZelvoTheme.accentHover : ZelvoTheme.textTertiary)
        text: row.modelData.time
    }
    Column {
        id: body
        anchors.left: time.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 8
        spacing: 4
        ZelvoText {
            objectName: "programmeTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodyMedium
            font.weight: row.strong ? 700 : Font.Normal
            color: row.strong ? "white" : ZelvoTheme.textSecondary
            text: row.modelData.title
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        ZelvoText {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            visible: text.length > 0
            textStyle: ZelvoTheme.bodySmall
            color: row.selected ? "white" : ZelvoTheme.textTertiary
            text: row.modelData.description
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: row.selected ? 4 : 2
        }
        Row {
            id: chips
            visible: row.modelData.chips
            anchors.left: parent.left
            spacing: 8
            // Shrunk to fit the width, towards the start of the row.
            scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
            transformOrigin: row.LayoutMirroring.enabled ? Item.Right : Item.Left
            GuideActionChip {
                objectName: "chip0"
                icon: row.modelData.chip0Icon
                label: row.modelData.chip0Label
                focusedChip: row.actionIndex === 0
                hasTouch: row.hasTouch
                onTapped: row.actionTapped(0)
            }
            GuideActionChip {
                objectName: "chip1"
                visible: row.modelData.hasChip1
                icon: row.modelData.chip1Icon
                label: row.modelData.chip1Label
                focusedChip: row.actionIndex === 1
                hasTouch: row.hasTouch
                onTapped: row.actionTapped(1)
            }
        }
    }
}
