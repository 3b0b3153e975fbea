pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A category with its name (opens the category), the order arrows when it can move either
// way, and its visibility switch. The switch takes neither pointer nor focus: its 64 × 48
// stop flips it, so keys, remote and mouse act alike.
Item {
    id: row

    required property string name
    required property bool shown
    property var open: null
    // Called with the new visibility.
    property var toggle: null
    property bool autofocusName: false
    property var moveUp: null
    property var moveDown: null
    // Empty: the row's own line for its visibility.
    property string subtitle

    readonly property bool reorderable: typeof moveUp === "function" || typeof moveDown === "function"
    readonly property Item nameStop: nameArea
    readonly property Item switchStop: switchArea

    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(56, texts.implicitHeight + 20)

    ZelvoFocusable {
        id: nameArea
        objectName: "categoryName"
        anchors.left: parent.left
        anchors.right: arrows.left
        anchors.rightMargin: 4
        height: row.height
        radius: 8
        scaleOnFocus: false
        autofocus: row.autofocusName
        onTap: if (typeof row.open === "function") row.open()

        Column {
            id: texts
            x: 16
            width: nameArea.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            ZelvoText {
                objectName: "categoryTitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleMedium
                color: row.shown ? "white" : ZelvoTheme.textTertiary
                text: row.name
            }
            ZelvoText {
                objectName: "categorySubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: row.subtitle !== "" ? row.subtitle
                    : AppStringsX.tr(row.shown ? "tap_hide_channels" : "hidden_toggle_on")
            }
        }
    }

    Row {
        id: arrows
        objectName: "reorderArrows"
        anchors.right: switchArea.left
        anchors.verticalCenter: parent.verticalCenter
        visible: row.reorderable
        width: visible ? implicitWidth : 0
        ReorderButton {
            objectName: "moveUpButton"
            icon: "arrow_upward"
            action: row.moveUp
        }
        ReorderButton {
            objectName: "moveDownButton"
            icon: "arrow_downward"
            action: row.moveDown
        }
    }

    ZelvoFocusable {
        id: switchArea
        objectName: "visibilitySwitch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 64
        height: 48
        radius: 8
        scaleOnFocus: false
        onTap: if (typeof row.toggle === "function") row.toggle(!row.shown)

        SettingsSwitch {
            anchors.centerIn: parent
            checked: row.shown
        }
    }
}
