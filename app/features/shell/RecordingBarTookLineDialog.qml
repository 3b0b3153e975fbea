pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A recording took the line the full-screen player used: the player has closed, and this says
// why. Watch (only with a relay, then focused first) and Dismiss. It answers once, when it has
// closed; Back, Escape and a press outside dismiss it. While open it is registered with the
// navigator.
Popup {
    id: dialog
    objectName: "recordingTookLineDialog"

    required property RecordingBarPrompt prompt
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool done)

    function choose(choice: string) {
        if (prompt)
            prompt.choose(choice)
        close()
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 48)
    padding: 24

    QtObject {
        id: dismisser
        function close() { dialog.choose("dismiss") }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        if (prompt && prompt.hasWatch)
            watchButton.forceActiveFocus()
        else
            dismissButton.forceActiveFocus()
        ScreenTrace.shown(objectName, prompt ? prompt.heading : "")
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (prompt)
            prompt.choose("dismiss")
        if (!answeredOnce) {
            answeredOnce = true
            answered(true)
        }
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
            objectName: "tookLineTitle"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.prompt ? dialog.prompt.heading : ""
        }
        ZelvoText {
            objectName: "tookLineBody"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.prompt ? dialog.prompt.body : ""
        }
        Row {
            objectName: "tookLineButtons"
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: dismissButton
                objectName: "dismissButton"
                label: AppStringsX.tr("dismiss")
                KeyNavigation.right: (watchButton.visible ? watchButton : null)
                onPressed: dialog.choose("dismiss")
            }
            ZelvoDialogButton {
                id: watchButton
                objectName: "watchButton"
                visible: dialog.prompt ? dialog.prompt.hasWatch : false
                label: AppStringsX.tr("watch")
                KeyNavigation.left: dismissButton
                onPressed: dialog.choose("watch")
            }
        }
    }
}
