pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The actions of one programme of the preview schedule: Close, the reminder and, where offered,
// the recording. A choice is handed to `choice` before the dialog answers yes; Close, Escape,
// Back or a press outside answer no. While open it is registered with the navigator.
Popup {
    id: dialog

    required property string title
    required property string content
    required property string remindLabel
    // Empty: recording is not offered.
    property string recordLabel
    property QtObject choice
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24

    function answer(value: string) {
        if (answeredOnce)
            return
        answeredOnce = true
        if (value !== "" && choice)
            choice.choose(value)
        answered(value !== "")
        close()
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer("") }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        closeButton.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        answer("")
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 8
    }

    contentItem: Column {
        spacing: 12
        ZelvoText {
            objectName: "programmeTitle"
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.content
        }
        Flow {
            width: parent.width
            spacing: 12
            ZelvoDialogButton {
                id: closeButton
                objectName: "closeButton"
                label: AppStringsX.tr("close")
                KeyNavigation.right: remindButton
                onPressed: dialog.answer("")
            }
            ZelvoDialogButton {
                id: remindButton
                objectName: "remindButton"
                label: dialog.remindLabel
                KeyNavigation.left: closeButton
                KeyNavigation.right: recordButton.visible ? recordButton : null
                onPressed: dialog.answer("remind")
            }
            ZelvoDialogButton {
                id: recordButton
                objectName: "recordButton"
                visible: dialog.recordLabel !== ""
                label: dialog.recordLabel
                KeyNavigation.left: remindButton
                onPressed: dialog.answer("record")
            }
        }
    }
}
