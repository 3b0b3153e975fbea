pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1280
    height: 800

    OwnKeyboardSwitch { id: ownKeyboard }

    ZelvoFocusable {
        id: opener
        property string text
        property int closes: 0
        x: 20; y: 20; width: 100; height: 40
        onTap: {}
    }

    TestCase {
        id: test
        name: "TvKeyboard"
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
        function overlay() { return root.Window.window.contentItem }
        function panel() { return findNamed(overlay(), "keyboardPanel") }
        function key(id) { return findNamed(panel(), "key " + id) }
        function focusedKey() {
            const item = root.Window.window.activeFocusItem
            return item && item.keyId !== undefined ? item.keyId : ""
        }

        function init() {
            ownKeyboard.set(true)
            tryCompare(ownKeyboard, "value", true)
            opener.text = ""
            opener.closes = 0
            opener.forceActiveFocus()
        }
        function cleanup() {
            if (panel() || findNamed(overlay(), "deviceKeyboardDialog"))
                keyClick(Qt.Key_Escape)
            tryVerify(() => panel() === null && findNamed(overlay(), "deviceKeyboardDialog") === null)
            ownKeyboard.set(false)
        }

        function open(options) {
            const all = Object.assign({ text: opener.text, onChanged: (t) => opener.text = t, onClosed: () => opener.closes++ }, options)
            const sheet = TvKeyboard.show(opener, all)
            verify(sheet)
            tryVerify(() => panel() !== null || findNamed(overlay(), "deviceKeyboardDialog") !== null)
            return sheet
        }

        function test_key_sizes_line_up() {
            open({})
            compare(key("fn:0").width, 48)
            compare(key("fn:0").height, 48)
            compare(key("fn:1").width, 104)
            compare(key("fn:2").width, 160)
            keyClick(Qt.Key_Escape)
            tryVerify(() => panel() === null)
            open({ numeric: true })
            compare(key("n0:0").width, 60)
            compare(key("n0:0").height, 60)
        }

        function test_key_colours_follow_the_variant() {
            open({ startUppercase: true })
            const caps = key("c3:0")          // toggleActive while shift is on
            const done = key("fn:5")          // accent
            const abc = key("fn:0")           // toggle
            const space = key("fn:2")         // normal
            const clear = key("fn:3")         // danger
            compare(caps.fill, done.fill)
            compare(caps.contentColor, done.contentColor)
            compare(done.fill, ZelvoTheme.accent)
            compare(done.contentColor, ZelvoTheme.onAccent)
            compare(abc.fill, ZelvoTheme.accentMuted)
            compare(space.fill, ZelvoTheme.bgTertiary)
            compare(abc.contentColor, space.contentColor)
            compare(clear.contentColor, Qt.color("#E53935"))
            fuzzyCompare(clear.fill.a, 0.18, 0.01)
            // An icon-only key has no gap beside its icon.
            const backspace = key("c2:9")
            verify(findNamed(backspace, "keyIcon").visible)
            verify(!findNamed(backspace, "keyLabel").visible)
            compare(findNamed(backspace, "keyIcon").parent.spacing, 0)
            compare(findNamed(done, "keyIcon").parent.spacing, 6)
        }

        function test_start_uppercase_types_capitals_until_caps() {
            open({ startUppercase: true })
            tryVerify(() => focusedKey() === "c1:0")
            compare(key("c1:0").label, "Q")
            keyClick(Qt.Key_Return)
            compare(opener.text, "Q")
            key("c3:0").activate()       // Caps off
            tryVerify(() => key("c1:1") && key("c1:1").label === "w")
            key("c1:1").activate()
            compare(opener.text, "Qw")
        }

        function test_layer_switch_keeps_the_focus_position() {
            open({})
            tryVerify(() => focusedKey() === "c1:0")
            // From Done, Down wraps to the first row at the same position.
            DpadFocus.moveFocus(key("fn:5"))
            keyClick(Qt.Key_Down)
            compare(focusedKey(), "c0:5")
            compare(key("c0:5").label, "6")
            keyClick(Qt.Key_Up)
            compare(focusedKey(), "fn:5")
            keyClick(Qt.Key_Right)
            compare(focusedKey(), "fn:0")
            keyClick(Qt.Key_Left)
            compare(focusedKey(), "fn:5")
            // "p" then the layer switch by mouse: the focus lands on the row's last symbol.
            DpadFocus.moveFocus(key("c1:9"))
            mouseClick(key("fn:0"))
            tryVerify(() => focusedKey() === "c1:7")
            compare(key("c1:7").label, "!")
            compare(key("fn:0").label, "ABC")
            // Switching back with the focused key keeps the focus on it.
            DpadFocus.moveFocus(key("fn:0"))
            keyClick(Qt.Key_Return)
            tryVerify(() => key("fn:0").label === "?123")
            tryVerify(() => focusedKey() === "fn:0")
        }

        function test_physical_enter_closes_only_after_physical_typing() {
            open({})
            tryVerify(() => focusedKey() === "c1:0")
            keyClick(Qt.Key_Return)     // activates "q"
            compare(opener.text, "q")
            verify(panel() !== null)
            keyClick(Qt.Key_X)
            compare(opener.text, "qx")
            keyClick(Qt.Key_Backspace)
            compare(opener.text, "q")
            keyClick(Qt.Key_Return)
            tryVerify(() => panel() === null)
            compare(opener.closes, 1)
            tryVerify(() => opener.activeFocus)
        }

        function test_numeric_layout_takes_digits_only() {
            open({ numeric: true })
            tryVerify(() => focusedKey() === "n0:0")
            keyClick(Qt.Key_A)
            compare(opener.text, "")
            keyClick(Qt.Key_7)
            compare(opener.text, "7")
            verify(!findNamed(panel(), "keyboardHelp").visible)
        }

        function test_paste_respects_the_length_limit() {
            const sheet = open({ text: "abc", maxLength: 4 })
            sheet.panel.controller.pasteText("defg")
            compare(opener.text, "abcd")
            sheet.panel.controller.pasteText("\u{1F600}")
            compare(opener.text, "abcd")
        }

        function test_obscured_preview_shows_bullets_and_a_lock() {
            open({ text: "secret7", obscure: true })
            compare(findNamed(panel(), "previewText").text, "\u2022".repeat(7))
            compare(findNamed(panel(), "previewIcon").name, "lock")
        }

        function test_device_keyboard_key_switches_to_the_dialog() {
            open({})
            key("fn:4").activate()
            tryVerify(() => panel() === null)
            tryCompare(ownKeyboard, "value", false)
            compare(opener.closes, 1)
            open({ label: "Name", text: "ab", maxLength: 3 })
            const dialog = findNamed(overlay(), "deviceKeyboardDialog")
            verify(dialog)
            verify(findNamed(dialog, "deviceKeyboardDone"))
            const input = findNamed(dialog, "deviceKeyboardInput")
            tryVerify(() => input.activeFocus)
            keyClick(Qt.Key_C)
            keyClick(Qt.Key_D)
            compare(opener.text, "abc")
            keyClick(Qt.Key_Return)
            tryVerify(() => findNamed(overlay(), "deviceKeyboardDialog") === null)
            compare(opener.closes, 2)
        }

        function test_barrier_tap_closes_and_panel_tap_does_not() {
            open({})
            mouseClick(panel(), 4, 4)
            wait(50)
            verify(panel() !== null)
            mouseClick(findNamed(overlay(), "keyboardBarrier"), 10, 10)
            tryVerify(() => panel() === null)
        }
    }
}
