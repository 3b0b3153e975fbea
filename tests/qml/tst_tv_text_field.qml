pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1280
    height: 800

    OwnKeyboardSwitch { id: ownKeyboard }
    TextInput { id: clipSource; visible: false }

    TestCase {
        id: test
        name: "TvTextField"
        when: windowShown

        function findNamed(item, name) {
            if (!item)
                return null
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    return c
                const found = findNamed(c, name)
                if (found)
                    return found
            }
            return null
        }
        // The keyboard sheet lives on the window's overlay, outside the test items.
        function panel() { return findNamed(root.Window.window.contentItem, "keyboardPanel") }

        function init() { ownKeyboard.set(false); tryCompare(ownKeyboard, "value", false) }
        function cleanup() {
            if (panel())
                keyClick(Qt.Key_Escape)
            tryVerify(() => panel() === null)
            ownKeyboard.set(false)
        }

        Component {
            id: fieldComponent
            Item {
                id: form
                property alias field: field
                property alias other: other
                property int edits: 0
                property int submits: 0
                anchors.fill: parent
                TvTextField {
                    id: field
                    x: 40; y: 40; width: 400
                    label: "Name"
                    hint: "Your name"
                    onEdited: form.edits++
                    onSubmitted: form.submits++
                }
                ZelvoFocusable { id: other; x: 40; y: 300; width: 100; height: 40; onTap: {} }
            }
        }

        function makeForm(props) {
            const form = createTemporaryObject(fieldComponent, root)
            for (const k in props)
                form.field[k] = props[k]
            return form
        }

        function test_inline_field_types_and_submits() {
            const form = makeForm({})
            const field = form.field
            verify(!field.usesOwnKeyboard)
            const input = findNamed(field, "inlineInput")
            verify(input)
            compare(findNamed(field, "fieldButtonBox"), null)
            input.forceActiveFocus()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            compare(field.text, "ab")
            compare(form.edits, 2)
            keyClick(Qt.Key_Return)
            compare(form.submits, 1)
            // The caller's text reaches the field too.
            field.text = "xyz"
            compare(input.text, "xyz")
        }

        // Puts `text` on the clipboard the way a user would: select it somewhere and copy.
        function copyToClipboard(text) {
            clipSource.text = text
            clipSource.selectAll()
            clipSource.copy()
        }

        function test_inline_paste_is_cut_at_a_character_boundary_data() {
            const face = "\u{1F600}"
            return [
                { tag: "paste cut to fit", start: "abc", paste: "defg", expected: "abcd" },
                { tag: "emoji that does not fit whole", start: "abc", paste: face, expected: "abc" },
                { tag: "emoji that fits", start: "ab", paste: face + "c", expected: "ab" + face },
                { tag: "pairs only", start: "", paste: face + face + face, expected: face + face },
            ]
        }
        function test_inline_paste_is_cut_at_a_character_boundary(data) {
            const form = makeForm({ maxLength: 4, text: data.start })
            const input = findNamed(form.field, "inlineInput")
            copyToClipboard(data.paste)
            input.forceActiveFocus()
            input.cursorPosition = input.length
            keySequence(StandardKey.Paste)
            compare(form.field.text, data.expected)
            compare(input.text, data.expected)
            // Typing into a full field changes nothing.
            keyClick(Qt.Key_Z)
            verify(form.field.text.length <= 4)
        }

        function test_inline_obscure_shows_bullets() {
            const form = makeForm({ obscure: true, text: "1234" })
            const input = findNamed(form.field, "inlineInput")
            compare(input.echoMode, TextInput.Password)
            compare(input.displayText, "\u2022\u2022\u2022\u2022")
        }

        function test_validator_shows_and_clears_the_error_line() {
            for (const own of [false, true]) {
                ownKeyboard.set(own)
                const form = makeForm({ validator: (t) => t.length === 0 ? "Required" : "" })
                const field = form.field
                const error = findNamed(field, "fieldError")
                verify(!error.visible)
                verify(!field.validate())
                compare(field.errorText, "Required")
                verify(error.visible)
                compare(error.text, "Required")
                compare(error.color, Qt.color("#E53935"))
                if (own) {
                    const box = findNamed(field, "fieldButtonBox")
                    compare(box.border.color, Qt.color("#E53935"))
                    compare(box.border.width, 1.5)
                }
                field.text = "Ann"
                verify(field.validate())
                verify(!error.visible)
                compare(field.errorText, "")
                form.destroy()
            }
        }

        function test_button_shows_value_hint_or_bullets() {
            ownKeyboard.set(true)
            const form = makeForm({ obscure: true, text: "1234", keyboardType: "number" })
            const field = form.field
            verify(field.usesOwnKeyboard)
            const value = findNamed(field, "fieldButtonValue")
            compare(value.text, "\u2022\u2022\u2022\u2022")
            compare(findNamed(field, "fieldButtonIcon").name, "dialpad")
            field.text = ""
            compare(value.text, "Your name")
            compare(value.color, ZelvoTheme.textTertiary)
            compare(findNamed(field, "fieldButtonLabel").text, "Name")
        }

        function test_disabled_button_is_dimmed_and_ignores_activation() {
            ownKeyboard.set(true)
            const form = makeForm({ enabled: false })
            compare(form.field.opacity, 0.5)
            mouseClick(form.field)
            wait(50)
            compare(panel(), null)
            form.field.focusItem.open()
            wait(50)
            compare(panel(), null)
        }

        function test_button_edits_in_the_panel_and_gets_the_focus_back() {
            ownKeyboard.set(true)
            const form = makeForm({ text: "ab", maxLength: 4 })
            const field = form.field
            const button = field.focusItem
            button.forceActiveFocus()
            verify(button.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => panel() !== null)
            const sheetPanel = panel()
            // The panel opens with the caller's text and takes the focus on "q".
            tryVerify(() => findNamed(sheetPanel, "key c1:0").activeFocus)
            compare(findNamed(sheetPanel, "previewText").text, "ab")
            keyClick(Qt.Key_Return)         // types the focused "q"
            compare(field.text, "abq")
            keyClick(Qt.Key_X)              // a physical key
            keyClick(Qt.Key_Y)              // full: ignored
            compare(field.text, "abqx")
            compare(form.edits, 2)
            keyClick(Qt.Key_Return)         // after physical typing Enter closes
            tryVerify(() => panel() === null)
            tryVerify(() => button.activeFocus)
        }

        function test_number_and_phone_open_the_numeric_layout_data() {
            return [ { tag: "number", type: "number" }, { tag: "phone", type: "phone" }, { tag: "text", type: "text" } ]
        }
        function test_number_and_phone_open_the_numeric_layout(data) {
            ownKeyboard.set(true)
            const form = makeForm({ keyboardType: data.type })
            form.field.focusItem.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => panel() !== null)
            const numeric = findNamed(panel(), "key n0:0") !== null
            compare(numeric, data.type !== "text")
            keyClick(Qt.Key_Escape)
            tryVerify(() => panel() === null)
        }

        function test_field_follows_the_switch() {
            const form = makeForm({ text: "kept" })
            verify(findNamed(form.field, "inlineInput"))
            ownKeyboard.set(true)
            tryVerify(() => findNamed(form.field, "fieldButtonBox") !== null)
            compare(findNamed(form.field, "fieldButtonValue").text, "kept")
        }
    }
}
