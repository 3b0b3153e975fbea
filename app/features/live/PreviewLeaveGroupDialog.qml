pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asks before the previewed channel leaves a media group. Remove (focused first) answers yes;
// Cancel, Escape, Back or a press outside answer no. While open it is registered with the
// navigator.
Popup {
    id: dialog

    required property string channelName
    required property string groupName
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool remove)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(420, (parent ? parent.width : 420) - 48)
    padding: 24

    function answer(remove: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(remove)
        close()
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer(false) }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        removeButton.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        answer(false)
    }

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
            text: AppStringsX.tr("remove_from_group")
        }
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.channelName + "\n\n" + dialog.groupName
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancelButton
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: removeButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: removeButton
                objectName: "removeButton"
                danger: true
                label: AppStringsX.tr("remove")
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
