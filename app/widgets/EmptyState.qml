pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// What a screen shows when it has nothing to show: an icon, a title, an optional message and an
// optional action, centred, 32 px in from every side. Texts come translated from the caller.
Item {
    id: root

    property string icon
    required property string title
    property string message
    // Built by the caller (a button, say) and placed under the message.
    property Item action

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64

    Column {
        id: column
        anchors.centerIn: parent
        // The page may go before its column when a playlist switch takes the shell down.
        width: root ? Math.max(0, root.width - 64) : 0

        ZelvoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.icon
            size: 56
            color: ZelvoTheme.textTertiary
        }
        Item { width: 1; height: 16 }
        ZelvoText {
            objectName: "emptyStateTitle"
            width: parent.width
            textStyle: ZelvoTheme.displaySmall
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.title
        }
        Item { width: 1; height: 8; visible: root.message !== "" }
        ZelvoText {
            objectName: "emptyStateMessage"
            width: parent.width
            visible: root.message !== ""
            textStyle: ZelvoTheme.bodyMedium
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.message
        }
        Item { width: 1; height: 24; visible: root.action !== null }
        Item {
            objectName: "emptyStateAction"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.action !== null
            width: root.action ? root.action.width : 0
            height: root.action ? root.action.height : 0
            children: root.action ? [root.action] : []
        }
    }
}
