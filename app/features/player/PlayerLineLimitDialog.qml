pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asked before the player takes a line that recordings fill: Continue stops the recording,
// Cancel (also Escape, Back or a press outside) leaves everything as it was. It answers once.
// While open it is registered with the navigator, so Back reaches it from anywhere.
Popup {
    id: dialog

    required property string title
    required property string body
    property Navigator navigator
    property bool answeredOnce: false

    // true: continue, false: cancel.
    signal answered(bool proceed)

    readonly property Item continueButton: proceed

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24

    function answer(proceed: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(proceed)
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
        proceed.forceActiveFocus()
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
        spacing: 0
        ZelvoText {
            objectName: "lineLimitTitle"
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        Item { width: 1; height: 12 }
        ZelvoText {
            objectName: "lineLimitBody"
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.body
        }
        Item { width: 1; height: 24 }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancel
                objectName: "cancelButton"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: proceed
                onPressed: dialog.answer(false)
            }
            ZelvoFocusable {
                id: proceed
                objectName: "continueButton"
                radius: 24
                showRing: true
                implicitWidth: caption.implicitWidth + 36
                implicitHeight: caption.implicitHeight + 20
                KeyNavigation.left: cancel
                onTap: dialog.answer(true)
                Rectangle {
                    width: proceed.width
                    height: proceed.height
                    radius: 24
                    color: ZelvoTheme.accent
                    border.width: proceed.focused ? 2 : 0
                    border.color: "white"
                    ZelvoText {
                        id: caption
                        anchors.centerIn: parent
                        textStyle: ZelvoTheme.titleMedium
                        font.weight: Font.Bold
                        color: ZelvoTheme.onAccent
                        text: AppStringsX.tr("continue_label")
                    }
                }
            }
        }
    }
}
