// Not Bound: Qt 6.4's Loader refuses to build a bound inline component.
import QtQuick
import QtQuick.Controls
import ZelvoView

// What TvKeyboard.show() opens over the window: the keyboard panel from the bottom while the
// own keyboard is switched on, else a small dialog with an ordinary field. Tapping beside either
// closes it; Back is routed to done() by TvKeyboard. Emits finished() once, when closed.
Popup {
    id: root

    property string text
    property string hint
    property string label
    property int maxLength: 0
    property bool numeric: false
    property bool obscure: false
    property bool startUppercase: false
    property bool ownKeyboard: true
    readonly property Item panel: body.item && root.ownKeyboard ? body.item : null

    signal edited(string text)
    signal finished()

    function done() {
        root.close()
    }

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    enter: null
    exit: null
    background: Item {}
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }

    onEdited: (value) => root.text = value
    onOpened: {
        if (root.panel)
            root.panel.focusFirstKey()
        else if (body.item)
            body.item.focusInput()
    }
    onClosed: root.finished()

    contentItem: FocusScope {
        focus: true

        // The barrier: a tap beside the panel or dialog closes it.
        MouseArea {
            objectName: "keyboardBarrier"
            anchors.fill: parent
            onClicked: root.done()
        }
        Loader {
            id: body
            anchors.fill: parent
            focus: true
            sourceComponent: root.ownKeyboard ? panelForm : dialogForm
        }
    }

    Component {
        id: panelForm

        TvOnScreenKeyboard {
            focus: true
            text: root.text
            hint: root.hint
            label: root.label
            numeric: root.numeric
            maxLength: root.maxLength
            obscure: root.obscure
            startUppercase: root.startUppercase
            onEdited: (value) => root.edited(value)
            onDone: root.done()

        }
    }

    Component {
        id: dialogForm

        FocusScope {
            focus: true

            function focusInput() {
                dialogInput.forceActiveFocus()
            }

            Rectangle {
                objectName: "deviceKeyboardDialog"
                anchors.centerIn: parent
                width: Math.min(480, parent.width - 48)
                height: dialogColumn.implicitHeight + 48
                radius: 16
                color: ZelvoTheme.bgSecondary

                MouseArea { anchors.fill: parent }

                Column {
                    id: dialogColumn
                    x: 24
                    y: 24
                    width: parent.width - 48
                    spacing: 16

                    ZelvoText {
                        width: parent.width
                        visible: root.label.length > 0
                        textStyle: ZelvoTheme.displaySmall
                        wrapMode: Text.Wrap
                        text: root.label
                    }
                    Rectangle {
                        width: parent.width
                        height: Math.max(dialogInput.implicitHeight, 24) + 24
                        radius: 8
                        color: ZelvoTheme.bgTertiary

                        ZelvoText {
                            anchors.fill: dialogInput
                            verticalAlignment: Text.AlignVCenter
                            visible: dialogInput.length === 0 && root.hint.length > 0
                            textStyle: ZelvoTheme.bodyLarge
                            color: ZelvoTheme.textTertiary
                            elide: Text.ElideRight
                            text: root.hint
                        }
                        TextInput {
                            id: dialogInput
                            objectName: "deviceKeyboardInput"
                            property string previous: ""
                            x: 12
                            y: 12
                            width: parent.width - 24
                            height: parent.height - 24
                            verticalAlignment: TextInput.AlignVCenter
                            focus: true
                            clip: true
                            color: "white"
                            font.family: ZelvoTheme.bodyLarge.family
                            font.pixelSize: ZelvoTheme.bodyLarge.pixelSize
                            echoMode: root.obscure ? TextInput.Password : TextInput.Normal
                            passwordCharacter: "\u2022"
                            passwordMaskDelay: 0
                            inputMethodHints: (root.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone)
                                              | (root.obscure ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText) : Qt.ImhNone)
                            validator: RegularExpressionValidator { regularExpression: root.numeric ? /[0-9]*/ : /[\s\S]*/ }

                            Component.onCompleted: {
                                text = root.text
                                previous = text
                                forceActiveFocus()
                            }
                            onTextEdited: {
                                const fitted = TextLimit.fitEditMap(previous, text, root.maxLength)
                                if (fitted.text !== text) {
                                    text = fitted.text
                                    cursorPosition = fitted.cursor
                                }
                                previous = text
                                root.edited(text)
                            }
                            onAccepted: root.done()
                        }
                    }
                    ZelvoDialogButton {
                        objectName: "deviceKeyboardDone"
                        anchors.right: parent.right
                        label: AppStringsX.tr("done")
                        onPressed: root.done()
                    }
                }
            }
        }
    }
}
