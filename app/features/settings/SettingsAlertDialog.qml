pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Tells the user something; "OK" has the focus and closes it. Registered with the navigator
// while open, so Back closes it too.
Popup {
    id: dialog

    property string title
    property string body
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool confirmed)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 48)
    padding: 24

    function answer() {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(true)
        close()
    }

    QtObject {
        id: dismisser
        function close() { dialog.answer() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        okButton.forceActiveFocus()
        ScreenTrace.shown("settingsAlert", dialog.title)
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        answer()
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
            objectName: "alertTitle"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            // Stated, so that the mirroring flips it (the English fallbacks would keep to the
            // left).
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title
        }
        ZelvoText {
            objectName: "alertBody"
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            horizontalAlignment: Text.AlignLeft
            text: dialog.body
        }
        ZelvoDialogButton {
            id: okButton
            objectName: "okButton"
            anchors.right: parent.right
            label: AppStringsX.tr("ok")
            onPressed: dialog.answer()
        }
    }
}
