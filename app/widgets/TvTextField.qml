// Not Bound: Qt 6.4's Loader refuses to build a bound inline component.
import QtQuick
import ZelvoView

// The form text field. With the own on-screen keyboard switched on it is a button that edits in
// the keyboard panel; otherwise an ordinary field typed into with the computer's keyboard. It
// follows the switch while shown.
//
//     TvTextField {
//         label: AppStringsX.tr("server_url")
//         text: form.server
//         onEdited: (value) => form.server = value
//         validator: (value) => value.trim().length === 0 ? AppStringsX.tr("required") : ""
//     }
//
// A form validates by calling validate() on each field; the error shows under it until the next
// validate(). maxLength counts UTF-16 units and never cuts a character in two.
FocusScope {
    id: root

    property string text
    property string label
    property string hint
    property bool obscure: false
    property string keyboardType: "text"
    property bool autofocus: false
    property bool scaleOnFocus: false
    property int maxLength: 0
    property var validator: null
    readonly property string errorText: state_.error
    readonly property bool numeric: keyboardType === "number" || keyboardType === "phone"
    readonly property bool usesOwnKeyboard: ownKeyboard.value
    // The focusable part: the button, or the text input of the inline field.
    readonly property Item focusItem: body.item ? body.item.focusTarget : null

    signal edited(string text)
    signal submitted()

    function validate(): bool {
        const check = root.validator
        const message = typeof check === "function" ? check(root.text) : ""
        state_.error = message ? String(message) : ""
        return state_.error.length === 0
    }

    implicitWidth: 320
    implicitHeight: column.implicitHeight
    opacity: enabled ? 1.0 : 0.5
    activeFocusOnTab: false

    QtObject {
        id: state_
        property string error: ""
    }

    OwnKeyboardSwitch { id: ownKeyboard }

    Column {
        id: column
        width: root.width
        spacing: 6

        Loader {
            id: body
            width: parent.width
            focus: true
            sourceComponent: ownKeyboard.value ? buttonForm : inlineForm
        }
        ZelvoText {
            objectName: "fieldError"
            x: 4
            width: parent.width - 4
            visible: state_.error.length > 0
            textStyle: ZelvoTheme.bodyMedium
            color: "#E53935"
            // Stated, so a right-to-left page mirrors it: an implicit one follows each text's own
            // direction, and the English fallbacks would stay at the left.
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            text: state_.error
        }
    }

    Component {
        id: buttonForm

        TvFieldButton {
            id: fieldButton
            readonly property Item focusTarget: fieldButton
            width: body.width
            focus: true
            ownKeyboard: true
            text: root.text
            label: root.label
            hint: root.hint
            obscure: root.obscure
            numeric: root.numeric
            maxLength: root.maxLength
            hasError: state_.error.length > 0
            autofocus: root.autofocus
            scaleOnFocus: root.scaleOnFocus
            onEdited: (value) => {
                root.text = value
                root.edited(value)
            }
        }
    }

    Component {
        id: inlineForm

        Rectangle {
            id: inlineBox
            objectName: "inlineFieldBox"
            readonly property Item focusTarget: input
            width: body.width
            implicitHeight: inlineContent.implicitHeight + 24
            radius: 4
            color: ZelvoTheme.bgTertiary
            border.width: input.activeFocus ? 2 : (state_.error.length > 0 ? 1.5 : 0)
            border.color: input.activeFocus ? "white" : "#E53935"

            Column {
                id: inlineContent
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 2

                ZelvoText {
                    objectName: "fieldLabel"
                    width: parent.width
                    visible: root.label.length > 0
                    textStyle: ZelvoTheme.bodyMedium
                    color: ZelvoTheme.textTertiary
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    text: root.label
                }
                Item {
                    width: parent.width
                    height: Math.max(input.implicitHeight, 24)

                    ZelvoText {
                        objectName: "inlineHint"
                        anchors.fill: parent
                        verticalAlignment: Text.AlignVCenter
                        visible: input.length === 0 && root.hint.length > 0
                        // Stated, so a mirrored form puts it at the reading start with the label.
                        horizontalAlignment: Text.AlignLeft
                        textStyle: ZelvoTheme.bodyLarge
                        color: ZelvoTheme.textTertiary
                        elide: Text.ElideRight
                        text: root.hint
                    }
                    TextInput {
                        id: input
                        objectName: "inlineInput"
                        // The text the field held before the edit being handled.
                        property string previous: ""

                        anchors.fill: parent
                        verticalAlignment: TextInput.AlignVCenter
                        focus: true
                        activeFocusOnTab: true
                        clip: true
                        color: "white"
                        selectionColor: ZelvoTheme.accent
                        selectedTextColor: ZelvoTheme.onAccent
                        font.family: ZelvoTheme.bodyLarge.family
                        font.pixelSize: ZelvoTheme.bodyLarge.pixelSize
                        font.weight: ZelvoTheme.bodyLarge.weight
                        echoMode: root.obscure ? TextInput.Password : TextInput.Normal
                        passwordCharacter: "\u2022"
                        passwordMaskDelay: 0
                        inputMethodHints: (root.numeric ? (root.keyboardType === "phone" ? Qt.ImhDialableCharactersOnly : Qt.ImhDigitsOnly) : Qt.ImhNone)
                                          | (root.obscure ? (Qt.ImhSensitiveData | Qt.ImhNoPredictiveText) : Qt.ImhNone)

                        Component.onCompleted: {
                            text = root.text
                            previous = text
                            if (root.autofocus)
                                forceActiveFocus()
                        }
                        onTextEdited: {
                            // A paste longer than the room left is cut, never inside a character.
                            const fitted = TextLimit.fitEditMap(previous, text, root.maxLength)
                            if (fitted.text !== text) {
                                text = fitted.text
                                cursorPosition = fitted.cursor
                            }
                            previous = text
                            if (root.text !== text) {
                                root.text = text
                                root.edited(text)
                            }
                        }
                        onAccepted: root.submitted()

                        Connections {
                            target: root
                            function onTextChanged() {
                                if (input.text !== root.text) {
                                    input.text = root.text
                                    input.previous = root.text
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
