pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1280
    height: 800

    OwnKeyboardSwitch { id: ownKeyboard }

    TestCase {
        id: test
        name: "TvSearchField"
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
        function panel() { return findNamed(root.Window.window.contentItem, "keyboardPanel") }

        function init() { ownKeyboard.set(false); tryCompare(ownKeyboard, "value", false) }
        function cleanup() {
            if (panel())
                keyClick(Qt.Key_Escape)
            tryVerify(() => panel() === null)
            ownKeyboard.set(false)
        }

        Component {
            id: screenComponent
            Item {
                id: screen
                property alias search: search
                property alias below: below
                property var log: []
                anchors.fill: parent
                TvSearchField {
                    id: search
                    x: 40; y: 40; width: 400
                    hint: "Search channels"
                    onEdited: (t) => screen.log.push("edited " + t)
                    onSubmitted: (t) => screen.log.push("submitted " + t)
                    downHandler: () => {
                        screen.log.push("down " + (search.buttonItem.activeFocus ? "from button" : "elsewhere"))
                        return DpadFocus.moveFocus(below)
                    }
                    upHandler: () => screen.log.push("up")
                }
                ZelvoFocusable { id: below; x: 40; y: 300; width: 100; height: 40; onTap: {} }
            }
        }

        function makeScreen() {
            const s = createTemporaryObject(screenComponent, root)
            s.search.buttonItem.forceActiveFocus()
            return s
        }

        function test_the_hint_starts_at_the_mirrored_side() {
            const s = makeScreen()
            const label = findChild(s.search, "searchButtonText")
            compare(label.effectiveHorizontalAlignment, Text.AlignLeft)
            s.LayoutMirroring.enabled = true
            s.LayoutMirroring.childrenInherit = true
            compare(label.effectiveHorizontalAlignment, Text.AlignRight, "an English hint in a mirrored layout")
        }

        function test_inline_down_submits_then_hands_off() {
            const s = makeScreen()
            const input = findNamed(s.search, "searchInput")
            verify(!input.readOnly)
            compare(findNamed(s.search, "searchFieldBox").opacity, 0)
            keyClick(Qt.Key_Return)
            verify(s.search.editing)
            tryVerify(() => input.activeFocus)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_N)
            keyClick(Qt.Key_E)
            keyClick(Qt.Key_W)
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_Space)
            compare(s.search.text, " news ")
            keyClick(Qt.Key_Down)
            verify(!s.search.editing)
            compare(s.log.filter((l) => l.startsWith("submitted")), ["submitted news"])
            tryVerify(() => s.log.indexOf("down from button") >= 0)
            // The handler ran after the focus was back on the button, and moved it on.
            tryVerify(() => s.below.activeFocus)
            verify(s.log.indexOf("submitted news") < s.log.indexOf("down from button"))
        }

        function test_inline_up_ends_editing_and_calls_up() {
            const s = makeScreen()
            keyClick(Qt.Key_Return)
            tryVerify(() => findNamed(s.search, "searchInput").activeFocus)
            keyClick(Qt.Key_Up)
            verify(!s.search.editing)
            tryVerify(() => s.log.indexOf("up") >= 0)
            compare(s.log.filter((l) => l.startsWith("submitted")).length, 0)
            tryVerify(() => s.search.buttonItem.activeFocus)
        }

        function test_focus_loss_ends_editing_after_a_delay() {
            const s = makeScreen()
            keyClick(Qt.Key_Return)
            const input = findNamed(s.search, "searchInput")
            tryVerify(() => input.activeFocus)
            keyClick(Qt.Key_A)
            s.below.forceActiveFocus()
            wait(150)
            verify(s.search.editing)          // not yet: 400 ms
            tryVerify(() => !s.search.editing, 2000)
            compare(s.log.filter((l) => l.startsWith("submitted")), ["submitted a"])
        }

        function test_button_keys_and_clear_button() {
            const s = makeScreen()
            const button = s.search.buttonItem
            const clear = findNamed(s.search, "searchClear")
            verify(!clear.visible)
            keyClick(Qt.Key_Right)              // no query: nothing to go to
            verify(button.activeFocus)
            s.search.text = "bbc"
            verify(clear.visible)
            compare(findNamed(s.search, "searchButtonText").text, "bbc")
            keyClick(Qt.Key_Right)
            verify(clear.activeFocus)
            keyClick(Qt.Key_Left)
            verify(button.activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)             // clears
            compare(s.search.text, "")
            verify(s.log.indexOf("edited ") >= 0)
            verify(button.activeFocus)
            compare(findNamed(s.search, "searchButtonText").text, "Search channels")
            keyClick(Qt.Key_Up)
            verify(s.log.indexOf("up") >= 0)
            keyClick(Qt.Key_Down)
            verify(s.below.activeFocus)
        }

        function test_own_keyboard_edits_in_the_panel_data() {
            return [
                { tag: "blank query is not submitted", typed: [Qt.Key_Space], submitted: [] },
                { tag: "word with spaces is submitted once, trimmed", typed: [Qt.Key_Space, Qt.Key_T, Qt.Key_V, Qt.Key_Space], submitted: ["submitted tv"] },
            ]
        }
        function test_own_keyboard_edits_in_the_panel(data) {
            ownKeyboard.set(true)
            tryCompare(ownKeyboard, "value", true)
            const s = makeScreen()
            const input = findNamed(s.search, "searchInput")
            verify(input.readOnly)
            keyClick(Qt.Key_Return)
            tryVerify(() => panel() !== null)
            verify(s.search.editing)
            compare(findNamed(s.search, "searchFieldBox").opacity, 1)
            // The panel starts in capitals.
            compare(findNamed(panel(), "key c1:0").label, "Q")
            for (const k of data.typed)
                keyClick(k)
            keyClick(Qt.Key_Return)
            tryVerify(() => panel() === null)
            verify(!s.search.editing)
            compare(s.log.filter((l) => l.startsWith("submitted")), data.submitted)
            tryVerify(() => s.search.buttonItem.activeFocus)
        }
    }
}
