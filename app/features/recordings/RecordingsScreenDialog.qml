pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The recordings screen's two questions (delete a file, cancel a booking): the dismissing
// button has the focus first and answers no; the destructive one, in red, answers yes. Escape,
// Back or a press outside answer no. While open it is registered with the navigator.
Popup {
    id: dialog

    required property string title
    required property string content
    required property string dismissLabel
    required property string confirmLabel
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool yes)

    objectName: "recordingsDialog"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    padding: 24

    function answer(yes: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(yes)
        close()
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer(false) }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        dismissButton.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        answer(false)
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 12
    }

    // On the window's overlay, outside the mirrored root: mirrored here for right-to-left.
    contentItem: Column {
        spacing: 12
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true
        ZelvoText {
            objectName: "dialogTitle"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "dialogContent"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.content
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: dismissButton
                objectName: "dismissButton"
                label: dialog.dismissLabel
                KeyNavigation.right: confirmButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: confirmButton
                objectName: "confirmButton"
                danger: true
                label: dialog.confirmLabel
                KeyNavigation.left: dismissButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
