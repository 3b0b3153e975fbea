import QtQuick
import QtQuick.Controls
import ZelvoView

// The choice of what to clear, made by openClearHistory. After a choice it stays, closed, until
// `controller` has cleared, so that the notice reaches `page`; it goes with the page.
Popup {
    id: dialog

    required property ClearHistoryController controller
    property Item page
    property Navigator navigator
    property bool chosen: false

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, (parent ? parent.width : 520) - 48)
    padding: 24

    function choose(choice: string) {
        if (chosen)
            return
        chosen = choice !== "cancel"
        close()
        if (chosen)
            controller.clear(choice)
    }

    QtObject {
        id: dismisser
        function close() { dialog.close() }
    }
    PopupFocusReturn { popup: dialog }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        cancelButton.forceActiveFocus()
        ScreenTrace.shown("clearHistory", AppStringsX.tr("clear_history"))
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        if (!chosen)
            dialog.destroy()
    }

    Connections {
        target: dialog.controller
        function onCleared(text) {
            if (dialog.page && typeof dialog.page.showNotice === "function")
                dialog.page.showNotice(text)
        }
        function onRunningChanged() {
            if (!dialog.controller.running)
                dialog.destroy()
        }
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
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            // Stated, so that the mirroring flips it (the English fallbacks would keep to the
            // left).
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleLarge
            text: AppStringsX.tr("clear_history")
        }
        ZelvoText {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            horizontalAlignment: Text.AlignLeft
            text: AppStringsX.tr("clear_history_warn")
        }
        Column {
            width: parent.width
            spacing: 8
            ZelvoDialogButton {
                id: cancelButton
                objectName: "cancelButton"
                width: parent.width
                label: AppStringsX.tr("cancel")
                KeyNavigation.down: liveButton
                onPressed: dialog.choose("cancel")
            }
            ZelvoDialogButton {
                id: liveButton
                objectName: "clearLiveButton"
                width: parent.width
                label: AppStringsX.tr("clear_history_live")
                KeyNavigation.up: cancelButton
                KeyNavigation.down: vodButton
                onPressed: dialog.choose("live")
            }
            ZelvoDialogButton {
                id: vodButton
                objectName: "clearVodButton"
                width: parent.width
                label: AppStringsX.tr("clear_history_vod")
                KeyNavigation.up: liveButton
                KeyNavigation.down: bothButton
                onPressed: dialog.choose("vod")
            }
            ZelvoDialogButton {
                id: bothButton
                objectName: "clearBothButton"
                width: parent.width
                danger: true
                label: AppStringsX.tr("clear_history_both")
                KeyNavigation.up: vodButton
                onPressed: dialog.choose("both")
            }
        }
    }
}
