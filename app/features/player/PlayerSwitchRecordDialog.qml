pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asked before the player zaps to another channel to record what runs on it now. "Change &
// record" has the focus when it opens and answers yes; Cancel, Escape, Back or a press outside
// answer no. It answers once, and while open it is registered with the navigator.
Popup {
    id: dialog

    // Plain text: channel names come from the provider.
    required property string title
    required property string body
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
        ScreenTrace.shown("playerSwitchRecord", dialog.title)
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
            objectName: "switchRecordTitle"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "switchRecordBody"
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
                // Key navigation swaps left and right itself in a mirrored layout.
                KeyNavigation.right: actionButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: actionButton
                objectName: "actionButton"
                label: "Change & record"
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
                // Filled even without the focus: the answer the question leads to.
                Rectangle {
                    objectName: "actionFill"
                    z: -1
                    anchors.fill: parent
                    radius: 24
                    color: ZelvoTheme.accent
                    opacity: actionButton.focused ? 0 : 0.35
                }
            }
        }
    }
}
