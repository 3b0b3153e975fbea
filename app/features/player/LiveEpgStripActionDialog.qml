pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// What to do with a later programme of the player's programme strip: schedule its recording
// (focused first), set a reminder, share the channel where offered, or cancel. Every button
// closes the dialog and then hands its choice ("record", "remind", "share") to `choice`;
// Cancel, Escape, Back or a press outside answer no. While open it is registered with the
// navigator.
Popup {
    id: dialog

    required property string title
    required property string content
    property bool shareShown: false
    property QtObject choice
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 520) - 48)
    padding: 24

    function answer(value: string) {
        if (answeredOnce)
            return
        answeredOnce = true
        close()
        if (value !== "" && choice)
            choice.choose(value)
        answered(value !== "")
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer("") }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        recordButton.forceActiveFocus()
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
            objectName: "stripDialogTitle"
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "stripDialogText"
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
                id: recordButton
                objectName: "scheduleRecordingButton"
                label: AppStringsX.tr("schedule_recording")
                KeyNavigation.right: remindButton
                onPressed: dialog.answer("record")
            }
            ZelvoDialogButton {
                id: remindButton
                objectName: "remindButton"
                label: AppStringsX.tr("remind_me")
                KeyNavigation.left: recordButton
                KeyNavigation.right: shareButton.visible ? shareButton : cancelButton
                onPressed: dialog.answer("remind")
            }
            ZelvoDialogButton {
                id: shareButton
                objectName: "shareButton"
                visible: dialog.shareShown
                label: AppStringsX.tr("share_to_friend")
                KeyNavigation.left: remindButton
                KeyNavigation.right: cancelButton
                onPressed: dialog.answer("share")
            }
            ZelvoDialogButton {
                id: cancelButton
                objectName: "cancelButton"
                label: AppStringsX.tr("cancel")
                KeyNavigation.left: shareButton.visible ? shareButton : remindButton
                onPressed: dialog.answer("")
            }
        }
    }
}
