pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asked before multi-view on a line that allows one stream: Cancel has the focus first and
// answers no, "try anyway" answers yes. Escape, Back or a press outside answer no. While open
// it is registered with the navigator.
Popup {
    id: dialog

    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool yes)

    objectName: "multiViewConnectionDialog"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(460, (parent ? parent.width : 460) - 48)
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
        cancelButton.forceActiveFocus()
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
            text: AppStringsX.tr("multiview_2_channels")
        }
        ZelvoText {
            objectName: "dialogContent"
            horizontalAlignment: Text.AlignLeft
            width: parent.width
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr("multiview_one_connection_warning")
        }
        Item { width: 1; height: 4 }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: cancelButton
                objectName: "cancelButton"
                label: AppStringsX.tr("cancel")
                // Swapped by the mirrored layout in right-to-left languages.
                KeyNavigation.right: tryButton
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: tryButton
                objectName: "tryAnywayButton"
                label: AppStringsX.tr("multiview_try_anyway")
                KeyNavigation.left: cancelButton
                onPressed: dialog.answer(true)
            }
        }
    }
}
