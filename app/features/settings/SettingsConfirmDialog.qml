pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asks before a settings action. Cancel has focus first; only Confirm answers yes. While open
// it is registered with the navigator, so Back answers no.
Popup {
    id: dialog

    property string title
    property string body
    property string cancelLabel: AppStringsX.tr("cancel")
    property string confirmLabel: AppStringsX.tr("confirm")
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
        cancelButton.forceActiveFocus()
        ScreenTrace.shown("settingsConfirm", dialog.title)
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
            objectName: "confirmTitle"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            // Stated, so that the mirroring flips it; left implicit it follows the text's own
            // direction, and the English fallbacks would keep to the left.
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "confirmBody"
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
                objectName: "cancelButton"
                label: dialog.cancelLabel
                KeyNavigation.right: confirmButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: confirmButton
                objectName: "confirmButton"
                danger: true
                label: dialog.confirmLabel
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
