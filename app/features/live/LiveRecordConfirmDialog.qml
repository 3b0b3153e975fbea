pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asked before the Live tab records a channel now, or stops what fills its line to do so. The
// action button has the focus when it opens and answers yes; Cancel, Escape, Back or a press
// outside answer no. It answers once, and while open it is registered with the navigator.
Popup {
    id: dialog

    // Shown as plain text: channel names come from the provider.
    required property string title
    required property string body
    required property string actionLabel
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

    // What Back calls through the navigator.
    QtObject {
        id: dismisser
        function close() { dialog.answer(false) }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        actionButton.forceActiveFocus()
        // The whole-program scenarios read the question from the log.
        ScreenTrace.shown("liveRecordConfirm", dialog.title)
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

    // On the window's overlay, outside the mirrored root: mirrored here for right-to-left.
    contentItem: Column {
        spacing: 12
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true
        ZelvoText {
            objectName: "liveRecordTitle"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "liveRecordBody"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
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
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: actionButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: actionButton
                objectName: "actionButton"
                label: dialog.actionLabel
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
