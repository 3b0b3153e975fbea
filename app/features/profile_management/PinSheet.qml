pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The one question for a profile's PIN: a bottom sheet with a 4-digit field. It answers once:
// true after a verified PIN, false for Cancel, Back, Escape or a press outside. While open it
// is registered with the navigator, so Back reaches it from anywhere.
Popup {
    id: sheet

    required property string profileId
    required property string title
    property Navigator navigator
    property bool answeredOnce: false

    signal answered(bool verified)

    readonly property PinSheetController controller: pinState

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : 480
    x: 0
    y: (parent ? parent.height : height) - height
    padding: 24
    bottomPadding: 32

    function answer(verified: bool) {
        if (answeredOnce)
            return
        answeredOnce = true
        answered(verified)
        close()
    }

    PinSheetController {
        id: pinState
        profileId: sheet.profileId
        onFinished: verified => sheet.answer(verified)
    }

    QtObject {
        id: dismisser
        function close() { pinState.cancel() }
    }

    onOpened: {
        if (navigator)
            navigator.addDialog(dismisser)
        field.forceActiveFocus()
    }
    onClosed: {
        if (navigator)
            navigator.removeDialog(dismisser)
        pinState.cancel()
    }

    background: Rectangle {
        color: ZelvoTheme.bgSecondary
        radius: 16
        // Only the top corners are rounded.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: Column {
        spacing: 16

        ZelvoText {
            objectName: "pinTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.titleLarge
            text: sheet.title
        }

        TextField {
            id: field
            objectName: "pinField"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 220
            horizontalAlignment: TextInput.AlignHCenter
            enabled: pinState.inputEnabled
            echoMode: TextInput.Password
            passwordCharacter: "•"
            passwordMaskDelay: 0
            maximumLength: 4
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,4}/ }
            font.pixelSize: Math.round(32 * ZelvoTheme.textScale)
            font.letterSpacing: 16
            color: ZelvoTheme.textPrimary
            text: pinState.pin
            onTextEdited: pinState.pin = text
            onAccepted: pinState.verify()
            Keys.onEnterPressed: pinState.verify()
            KeyNavigation.down: unlock
            background: Rectangle {
                color: "transparent"
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? ZelvoTheme.accent : ZelvoTheme.textSecondary
                radius: 8
                // The hint stays while the field has focus (the style hides a centred one).
                Text {
                    objectName: "pinHint"
                    anchors.centerIn: parent
                    visible: field.length === 0
                    text: "••••"
                    textFormat: Text.PlainText
                    font: field.font
                    color: ZelvoTheme.textSecondary
                }
            }
        }

        ZelvoText {
            objectName: "pinMessage"
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodyMedium
            color: "#E53935"
            text: pinState.message
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            ZelvoDialogButton {
                id: cancel
                objectName: "pinCancel"
                label: AppStringsX.tr("cancel")
                KeyNavigation.right: unlock
                onPressed: pinState.cancel()
            }
            ZelvoDialogButton {
                id: unlock
                objectName: "pinUnlock"
                enabled: pinState.inputEnabled
                opacity: enabled ? 1 : 0.4
                label: pinState.busy ? "" : AppStringsX.tr("unlock")
                KeyNavigation.left: cancel
                onPressed: pinState.verify()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    running: pinState.busy
                    visible: running
                }
            }
        }
    }
}
