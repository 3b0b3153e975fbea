import QtQuick
import QtQuick.Controls
import ZelvoView

// Why a share did not open. Its one action takes the focus and closes it; so do Back, Escape
// and a press outside. It answers once, when it closes.
Popup {
    id: notice

    required property string title
    required property string body
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool chose)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 520) - 48)
    padding: 24

    function answer() {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(false)
        close()
    }

    QtObject {
        id: dismisser
        function close() { notice.answer() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        dismissButton.forceActiveFocus()
        ScreenTrace.shown("shareNotice", notice.body)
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

    // On the window's overlay, outside the mirrored root: mirrored here for right-to-left.
    contentItem: Column {
        spacing: 12
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true
        ZelvoText {
            objectName: "shareNoticeTitle"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.titleLarge
            text: notice.title
        }
        ZelvoText {
            objectName: "shareNoticeBody"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: notice.body
        }
        ZelvoDialogButton {
            id: dismissButton
            objectName: "shareNoticeDismiss"
            anchors.right: parent.right
            label: AppStringsX.tr("dismiss")
            onPressed: notice.answer()
        }
    }
}
