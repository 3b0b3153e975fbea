pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asks before an entry leaves Continue Watching. Cancel has the focus first; only Remove
// answers yes. While open it is registered with the navigator, so Back answers no.
Popup {
    id: dialog

    property string title
    property string body
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool confirmed)

    objectName: "continueRemoveDialog"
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
        cancelButton.forceActiveFocus()
        ScreenTrace.shown("continueRemoveDialog", dialog.body)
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

    // The overlay lies outside the mirrored root, so the dialog mirrors on its own.
    contentItem: Column {
        spacing: 12
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true
        ZelvoText {
            objectName: "continueRemoveTitle"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            // Stated, so that the mirroring flips it.
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "continueRemoveBody"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.body
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancelButton
                objectName: "continueRemoveCancel"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: removeButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: removeButton
                objectName: "continueRemoveConfirm"
                danger: true
                label: AppStringsX.tr("remove")
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
