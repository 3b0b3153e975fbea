pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The shell's modal question: close the program or stay. Empty texts show the default
// question. While open it is registered with the navigator, so Back dismisses it (stay).
Popup {
    id: dialog

    property string title
    property string message
    property Navigator navigator

    // true: close, false: stay.
    signal answered(bool close)

    readonly property Item stayButton: stay

    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    padding: 24

    // What Back calls through the navigator.
    QtObject {
        id: dismisser
        function close() { dialog.answered(false) }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        stay.forceActiveFocus()
        Qt.callLater(() => ScreenTrace.shown("exitDialog", dialog.title))
    }
    onClosed: if (navigator) navigator.removeDialog(dismisser)
    // A question that follows the one answered starts on Stay again.
    onTitleChanged: if (opened) stay.forceActiveFocus()

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 8
    }

    contentItem: Column {
        spacing: 0
        ZelvoText {
            objectName: "exitTitle"
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.titleLarge
            text: dialog.title !== "" ? dialog.title : AppStringsX.tr("exit_title")
        }
        Item { width: 1; height: 12 }
        ZelvoText {
            objectName: "exitMessage"
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: dialog.message !== "" ? dialog.message : AppStringsX.tr("exit_message")
        }
        Item { width: 1; height: 24 }
        Row {
            width: parent.width
            spacing: 12
            ExitButton {
                id: stay
                objectName: "stayButton"
                width: (parent.width - 12) / 2
                label: AppStringsX.tr("stay")
                fill: ZelvoTheme.accent
                KeyNavigation.right: leave
                onTap: dialog.answered(false)
            }
            ExitButton {
                id: leave
                objectName: "closeButton"
                width: (parent.width - 12) / 2
                label: AppStringsX.tr("close")
                fill: "#E53935"
                KeyNavigation.left: stay
                onTap: dialog.answered(true)
            }
        }
    }
}
