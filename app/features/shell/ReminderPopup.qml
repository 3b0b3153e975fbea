pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A programme that has started, as a card at the bottom of the screen: Watch and Record (with a
// known channel), Dismiss. Back, Escape or a press outside dismiss it; the shell's state
// (`reminder`) hears the choice and closes it when its time is up. While open it is registered
// with the navigator.
Popup {
    id: popup

    property string title
    // Empty: the channel is not known, so only Dismiss is offered.
    property string channelName
    property bool showRecord: false
    // The shell's ReminderPopupState.
    property QtObject reminder
    property Navigator navigator

    readonly property bool hasChannel: channelName !== ""
    property bool chose: false

    // "watch", "record" or "dismiss", once.
    signal chosen(string choice)
    // What askPopup waits for.
    signal answered(bool done)

    function choose(choice: string) {
        if (chose)
            return
        chose = true
        chosen(choice)
        if (reminder)
            reminder.choose(choice)
        close()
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
        target: popup.reminder
        ignoreUnknownSignals: true
        function onClosedChanged() { popup.close() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        if (hasChannel)
            watchButton.forceActiveFocus()
        else
            dismissButton.forceActiveFocus()
        ScreenTrace.shown("reminderPopup", popup.title)
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        choose("dismiss")
        answered(true)
    }

    background: Rectangle {
        color: Qt.rgba(ZelvoTheme.bgSecondary.r, ZelvoTheme.bgSecondary.g, ZelvoTheme.bgSecondary.b, 0.96)
        border.width: 1
        border.color: ZelvoTheme.bgTertiary
        radius: 12
    }

    contentItem: Row {
        spacing: 16

        ZelvoIcon {
            objectName: "reminderBell"
            anchors.verticalCenter: parent.verticalCenter
            name: "notifications_active"
            size: 28
            color: ZelvoTheme.accent
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(420, Math.max(titleText.implicitWidth, channelText.implicitWidth))
            spacing: 4
            ZelvoText {
                id: titleText
                objectName: "reminderTitle"
                width: parent.width
                textStyle: ZelvoTheme.titleMedium
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: popup.title
            }
            ZelvoText {
                id: channelText
                objectName: "reminderChannel"
                visible: popup.hasChannel
                width: parent.width
                textStyle: ZelvoTheme.bodyMedium
                textFormat: Text.PlainText
                color: ZelvoTheme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                text: popup.hasChannel ? AppStringsX.tr("reminder_starting") + " · " + popup.channelName : ""
            }
        }

        Row {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            ZelvoDialogButton {
                id: watchButton
                objectName: "watchButton"
                visible: popup.hasChannel
                label: AppStringsX.tr("watch")
                KeyNavigation.right: recordButton.visible ? recordButton : dismissButton
                onPressed: popup.choose("watch")
            }
            ZelvoDialogButton {
                id: recordButton
                objectName: "recordButton"
                visible: popup.hasChannel && popup.showRecord
                label: AppStringsX.tr("record")
                KeyNavigation.left: watchButton
                KeyNavigation.right: dismissButton
                onPressed: popup.choose("record")
            }
            ZelvoDialogButton {
                id: dismissButton
                objectName: "dismissButton"
                label: AppStringsX.tr("dismiss")
                KeyNavigation.left: recordButton.visible ? recordButton : watchButton
                onPressed: popup.choose("dismiss")
            }
        }
    }
}
