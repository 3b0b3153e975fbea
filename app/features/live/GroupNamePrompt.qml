pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asks for a media group's name. Save hands the field's text to `choice` and answers yes;
// Cancel, Escape, Back or a press outside answer no. While open it is registered with the
// navigator.
Popup {
    id: dialog

    required property string title
    property string initial
    property int maxLength: 30
    // Takes the text through choose() before the yes answer.
    property QtObject choice
    property Navigator navigator
    property bool answeredOnce: false
    readonly property alias nameField: field

    signal answered(bool saved)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24

    function answer(saved: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        if (saved && choice)
            choice.choose(field.text)
        answered(saved)
        close()
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer(false) }
    }

    onOpened: {
        ScreenTrace.shown("groupNamePrompt")
        if (navigator)
            navigator.addDialog(dismisser)
        if (field.focusItem)
            field.focusItem.forceActiveFocus()
        else
            field.forceActiveFocus()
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
        spacing: 16
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        TvTextField {
            id: field
            objectName: "groupNameField"
            width: parent.width
            label: AppStringsX.tr("group_name")
            text: dialog.initial
            maxLength: dialog.maxLength
            autofocus: true
            KeyNavigation.down: saveButton
            onSubmitted: dialog.answer(true)
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancelButton
                objectName: "cancelButton"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: saveButton
                KeyNavigation.up: field
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: saveButton
                objectName: "saveButton"
                label: AppStringsX.tr("save")
                KeyNavigation.left: cancelButton
                KeyNavigation.up: field
                onPressed: dialog.answer(true)
            }
        }
    }
}
