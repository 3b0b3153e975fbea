pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asks before a media group is deleted. Cancel has focus first; Delete answers yes; Cancel,
// Escape, Back or a press outside answer no. While open it is registered with the navigator.
Popup {
    id: dialog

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
        cancelButton.forceActiveFocus()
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
            objectName: "deleteTitle"
            width: parent.width
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.groupName
        }
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr("delete_group_q")
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancelButton
                objectName: "cancelButton"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: deleteButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: deleteButton
                objectName: "deleteButton"
                danger: true
                label: AppStringsX.tr("delete")
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
