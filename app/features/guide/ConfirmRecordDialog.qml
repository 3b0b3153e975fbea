pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asks before a programme is booked (or, with its own heading and label, before a channel
// records). The confirming button, focused first unless `cancelFirst`, answers yes; Cancel,
// Escape, Back or a press outside answer no. A `note` shows small under the question. While
// open it is registered with the navigator.
Popup {
    id: dialog

    // The question with the programme and the channel already in it, shown as plain text.
    required property string body
    // A fixed line under the question, as plain text; none when empty.
    property string note
    property string heading: AppStringsX.tr("confirm_record_title")
    property string confirmLabel: AppStringsX.tr("schedule_recording")
    property bool cancelFirst: false
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool confirmed)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24

    function answer(confirmed: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(confirmed)
        close()
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer(false) }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        if (cancelFirst)
            cancelButton.forceActiveFocus()
        else
            scheduleButton.forceActiveFocus()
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
            objectName: "confirmRecordTitle"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.heading
        }
        ZelvoText {
            objectName: "confirmRecordBody"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.body
        }
        ZelvoText {
            objectName: "confirmRecordNote"
            visible: dialog.note.length > 0
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textSecondary
            text: dialog.note
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancelButton
                objectName: "cancelButton"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: scheduleButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: scheduleButton
                objectName: "scheduleButton"
                label: dialog.confirmLabel
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
