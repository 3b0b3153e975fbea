pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A booked recording about to start, as a card at the bottom of the screen: View now and Share
// to a friend (with a known channel), Dismiss. Back, Escape or a press outside dismiss it; the
// shell's state (`warning`) hears the choice and closes it when its time is up. While open it
// is registered with the navigator.
Popup {
    id: popup

    property string title
    // Without a channel only Dismiss is offered.
    property bool hasChannel: false
    property bool showShare: false
    // The shell's RecordingSoonPopupState.
    property QtObject warning
    property Navigator navigator

    readonly property bool rtl: AppStringsX.rightToLeft
    property bool chose: false
    property Item returnFocusTo: null

    // "view_now", "share" or "dismiss", once.
    signal chosen(string choice)
    // What askPopup waits for.
    signal answered(bool done)

    function choose(choice: string) {
        if (chose)
            return
        chose = true
        chosen(choice)
        if (warning)
            warning.choose(choice)
        close()
    }
    function focusWentNowhere(item: Item): bool {
        return item === null || item === Overlay.overlay || item === (popup.parent ? popup.parent.Window.contentItem : null)
    }

    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    width: Math.min(implicitWidth, (parent ? parent.width : implicitWidth) - 32)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 24 : 0

    Overlay.modal: Rectangle { color: "transparent" }

    QtObject {
        id: dismisser
        function close() { popup.choose("dismiss") }
    }

    Connections {
        target: popup.warning
        ignoreUnknownSignals: true
        function onClosedChanged() { popup.close() }
    }

    onAboutToShow: returnFocusTo = parent ? parent.Window.activeFocusItem : null
    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        if (hasChannel)
            viewNowButton.forceActiveFocus()
        else
            dismissButton.forceActiveFocus()
        ScreenTrace.shown("recordingSoonPopup", popup.title)
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (returnFocusTo && returnFocusTo.visible && focusWentNowhere(parent ? parent.Window.activeFocusItem : null))
            returnFocusTo.forceActiveFocus()
        choose("dismiss")
        answered(true)
    }

    background: Rectangle {
        color: Qt.rgba(ZelvoTheme.bgSecondary.r, ZelvoTheme.bgSecondary.g, ZelvoTheme.bgSecondary.b, 0.96)
        border.width: 1
        border.color: ZelvoTheme.bgTertiary
        radius: 12
    }

    // On the window's overlay, outside the mirrored root: mirrored here for right-to-left.
    contentItem: Row {
        spacing: 16
        LayoutMirroring.enabled: popup.rtl
        LayoutMirroring.childrenInherit: true

        Rectangle {
            objectName: "recordingSoonDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            radius: 7
            color: "#E53935"
        }

        Column {
            objectName: "recordingSoonTexts"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(420, Math.max(titleText.implicitWidth, bodyText.implicitWidth))
            spacing: 4
            ZelvoText {
                id: titleText
                objectName: "recordingSoonTitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleMedium
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: popup.title
            }
            ZelvoText {
                id: bodyText
                objectName: "recordingSoonBody"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodyMedium
                textFormat: Text.PlainText
                color: ZelvoTheme.textSecondary
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                text: AppStringsX.tr("recording_soon_body")
            }
        }

        // KeyNavigation follows the mirroring: in right-to-left, Left goes on.
        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            ZelvoDialogButton {
                id: viewNowButton
                objectName: "viewNowButton"
                readonly property Item next: shareButton.visible ? shareButton : dismissButton
                visible: popup.hasChannel
                label: AppStringsX.tr("view_now")
                KeyNavigation.right: next
                onPressed: popup.choose("view_now")
            }
            ZelvoDialogButton {
                id: shareButton
                objectName: "shareButton"
                visible: popup.hasChannel && popup.showShare
                label: AppStringsX.tr("share_to_friend")
                KeyNavigation.right: dismissButton
                KeyNavigation.left: viewNowButton
                onPressed: popup.choose("share")
            }
            ZelvoDialogButton {
                id: dismissButton
                objectName: "dismissButton"
                readonly property Item previous: shareButton.visible ? shareButton : (viewNowButton.visible ? viewNowButton : null)
                label: AppStringsX.tr("dismiss")
                KeyNavigation.left: previous
                onPressed: popup.choose("dismiss")
            }
        }
    }
}
