pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asks before the linked devices page renews its code or unlinks a device. Cancel has the
// focus first; only the confirming button answers yes, and Back or a press outside answers no.
// The focus goes back to where it was when the dialog opened.
Popup {
    id: dialog

    property string title
    property string body
    property string confirmLabel
    property bool danger: false
    property Item returnFocus: null
    property bool answeredOnce: false

    signal answered(bool confirmed)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24

    function ask(title: string, body: string, confirmLabel: string, danger: bool) {
        dialog.title = title
        dialog.body = body
        dialog.confirmLabel = confirmLabel
        dialog.danger = danger
        dialog.answeredOnce = false
        dialog.returnFocus = dialog.Window.activeFocusItem
        open()
    }

    function answer(confirmed: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        close()
        if (returnFocus)
            returnFocus.forceActiveFocus()
        answered(confirmed)
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer(false) }
    }

    onOpened: {
        const nav = DetailMetrics.rootNavigator()
        if (nav)
            nav.addDialog(dismisser)
        cancelButton.forceActiveFocus()
        ScreenTrace.shown("linkedDevicesDialog", dialog.title)
    }
    onClosed: {
        const nav = DetailMetrics.rootNavigator()
        if (nav)
            nav.removeDialog(dismisser)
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
            objectName: "linkDialogTitle"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "linkDialogBody"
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
                objectName: "linkDialogCancel"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: confirmButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: confirmButton
                objectName: "linkDialogConfirm"
                danger: dialog.danger
                label: dialog.confirmLabel
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
