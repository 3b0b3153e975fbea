pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One group in the add-to-group sheet: a box, ticked in the accent colour when the group holds
// the item, and the group's name on one line. OK, Enter, tap or click runs `onTap`.
ZelvoFocusable {
    id: row

    required property string groupName
    required property bool checked

    width: parent ? parent.width : 0
    height: 48
    radius: 4

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12
        ZelvoIcon {
            objectName: "checkBox"
            anchors.verticalCenter: parent.verticalCenter
            name: row.checked ? "check_box" : "check_box_outline_blank"
            size: 24
            color: row.checked ? ZelvoTheme.accent : ZelvoTheme.textTertiary
        }
        ZelvoText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 36
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyLarge
            text: row.groupName
        }
    }
}
