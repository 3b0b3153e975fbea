pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// What one upcoming reminder offers: cancel it (focused first), open the guide on its channel,
// share the channel, or close. `actions` lists the offered buttons by text key. A choice is handed
// to `choice` before the dialog answers yes; Close, Escape, Back or a press outside answer no.
// While open it is registered with the navigator.
Popup {
    id: dialog

    required property string title
    required property string content
    // Text keys (a list of strings).
    required property var actions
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

    function offers(action: string): bool { return dialog.actions.indexOf(action) >= 0 }

    function answer(action: string) {
        if (answeredOnce)
            return
        answeredOnce = true
        const chose = action !== "" && action !== "close"
        if (chose && choice)
            choice.choose(action)
        answered(chose)
        close()
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer("") }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        cancelButton.forceActiveFocus()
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
            objectName: "reminderDialogTitle"
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "reminderDialogContent"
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
                id: cancelButton
                objectName: "reminderDialogCancel"
                danger: true
                label: AppStringsX.tr("cancel_reminder")
                KeyNavigation.right: guideButton.visible ? guideButton : (shareButton.visible ? shareButton : closeButton)
                onPressed: dialog.answer("cancel_reminder")
            }
            ZelvoDialogButton {
                id: guideButton
                objectName: "reminderDialogOpenGuide"
                visible: dialog.offers("open_guide")
                label: AppStringsX.tr("open_guide")
                KeyNavigation.left: cancelButton
                KeyNavigation.right: shareButton.visible ? shareButton : closeButton
                onPressed: dialog.answer("open_guide")
            }
            ZelvoDialogButton {
                id: shareButton
                objectName: "reminderDialogShare"
                visible: dialog.offers("share_to_friend")
                label: AppStringsX.tr("share_to_friend")
                KeyNavigation.left: guideButton.visible ? guideButton : cancelButton
                KeyNavigation.right: closeButton
                onPressed: dialog.answer("share_to_friend")
            }
            ZelvoDialogButton {
                id: closeButton
                objectName: "reminderDialogClose"
                label: AppStringsX.tr("close")
                KeyNavigation.left: shareButton.visible ? shareButton : (guideButton.visible ? guideButton : cancelButton)
                onPressed: dialog.answer("close")
            }
        }
    }
}
