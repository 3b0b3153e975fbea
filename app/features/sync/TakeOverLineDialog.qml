pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Asked before playback takes a provider line that another of the account's devices holds.
// "Choose another" has the focus when it opens and answers no, as do Escape, Back and a press
// outside; "Take it over" answers yes. It answers once, and while open it is registered with the
// navigator. Device names and titles come from other devices: shown as plain text.
Popup {
    id: dialog

    required property string title
    required property string message
    required property string hint
    // Empty when no other playlist is free.
    property string freeNow
    // The holder's playlist icon; empty for none.
    property string icon
    property color iconColour: ZelvoTheme.accent
    // The holder records: taking over is destructive.
    property bool danger: false
    property Navigator navigator
    property bool answeredOnce: false

    // true: take the line over.
    signal answered(bool takeOver)

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, (parent ? parent.width : 480) - 48)
    padding: 24

    function answer(takeOver: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(takeOver)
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
        chooseAnother.forceActiveFocus()
        // The whole-program scenarios read the question from the log.
        ScreenTrace.shown("takeOverLine", dialog.title + " | " + dialog.message)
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

        Row {
            objectName: "takeOverTitleRow"
            width: parent.width
            spacing: 10
            ZelvoIcon {
                id: titleIcon
                objectName: "takeOverIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: dialog.icon !== "" ? dialog.icon : "tv_outlined"
                size: 20
                color: dialog.iconColour
            }
            ZelvoText {
                objectName: "takeOverTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - titleIcon.width - parent.spacing
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleLarge
                text: dialog.title
            }
        }
        ZelvoText {
            objectName: "takeOverMessage"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            text: dialog.message
        }
        ZelvoText {
            objectName: "takeOverHint"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textSecondary
            text: dialog.hint
        }
        ZelvoText {
            objectName: "takeOverFreeNow"
            visible: dialog.freeNow !== ""
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textSecondary
            text: dialog.freeNow
        }
        Item { width: 1; height: 4 }
        Row {
            anchors.right: parent.right
            spacing: 12
            ZelvoDialogButton {
                id: chooseAnother
                objectName: "chooseAnotherButton"
                label: "Choose another"
                KeyNavigation.right: takeOver
                onPressed: dialog.answer(false)
            }
            ZelvoDialogButton {
                id: takeOver
                objectName: "takeOverButton"
                label: "Take it over"
                danger: dialog.danger
                KeyNavigation.left: chooseAnother
                onPressed: dialog.answer(true)
            }
        }
    }
}
