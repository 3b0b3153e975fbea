pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A numbered member of a group: the position, the title on one line and a red remove icon,
// one focusable row whose activation runs the remove action.
ZelvoFocusable {
    id: row

    required property int number
    required property string title

    signal removeRequested()

    implicitHeight: 52
    radius: 8
    onTap: row.removeRequested()

    Rectangle {
        width: row.width
        height: row.height
        radius: 8
        color: ZelvoTheme.bgTertiary

        ZelvoText {
            id: position
            objectName: "memberNumber"
            x: 12
            width: 32
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.bodyLarge
            color: ZelvoTheme.textTertiary
            text: String(row.number)
        }
        ZelvoText {
            objectName: "memberTitle"
            anchors.left: position.right
            anchors.right: removeIcon.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyLarge
            text: row.title
        }
        ZelvoIcon {
            id: removeIcon
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "remove_circle_outline"
            size: 24
            color: "#E53935"
        }
    }
}
