pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asks before the recently watched channels are cleared; Cancel has the focus first. While
// open it is registered with the navigator, so Back cancels it.
Popup {
    id: dialog

    property Navigator navigator

    // true: clear.
    signal answered(bool clear)

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24

    QtObject {
        id: dismisser
        function close() { dialog.answered(false) }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        cancel.forceActiveFocus()
    }
    onClosed: if (navigator) navigator.removeDialog(dismisser)

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 8
    }

    contentItem: Column {
        spacing: 12
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.titleLarge
            text: AppStringsX.tr("live_recents_clear_title")
        }
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr("live_recents_clear_body")
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancel
                objectName: "clearRecentsCancel"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: clear
                onPressed: dialog.answered(false)
            }
            ZelvoDialogButton {
                id: clear
                objectName: "clearRecentsClear"
                label: AppStringsX.tr("clear")
                danger: true
                KeyNavigation.left: cancel
                onPressed: dialog.answered(true)
            }
        }
    }
}
