pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        id: test
        name: "ZelvoFocusable"
        when: windowShown

        Component {
            id: plainCard
            Item {
                id: host
                property int passedOn: 0
                property alias card: card
                anchors.fill: parent
                Keys.onPressed: (event) => { if (event.key !== Qt.Key_Shift) host.passedOn++; event.accepted = true }
                ZelvoFocusable {
                    id: card
                    property int taps: 0
                    x: 20; y: 20; width: 100; height: 60
                    onTap: taps++
                }
                ZelvoFocusable { objectName: "other"; x: 300; y: 20; width: 100; height: 60; onTap: {} }
            }
        }

        Component {
            id: moreCard
            Item {
                id: host
                property int passedOn: 0
                property alias card: card
                anchors.fill: parent
                Keys.onPressed: (event) => { if (event.key !== Qt.Key_Shift) host.passedOn++; event.accepted = true }
                ZelvoFocusable {
                    id: card
                    property int taps: 0
                    property int mores: 0
                    x: 20; y: 20; width: 100; height: 60
                    onTap: taps++
                    onMore: mores++
                }
            }
        }

        function findNamed(item, name) {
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

        function test_activate_keys_tap_once_each() {
            const host = createTemporaryObject(plainCard, root)
            host.card.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(host.card.taps, 1)
            keyClick(Qt.Key_Enter, Qt.KeypadModifier)
            compare(host.card.taps, 2)
            keyClick(Qt.Key_Space)
            compare(host.card.taps, 3)
            compare(host.passedOn, 0)
        }

        function test_click_taps_without_taking_the_focus() {
            const host = createTemporaryObject(plainCard, root)
            const other = findNamed(host, "other")
            other.forceActiveFocus()
            mouseClick(host.card)
            compare(host.card.taps, 1)
            verify(!host.card.activeFocus)
            verify(other.activeFocus)
        }

        function test_more_inputs_data() {
            return [
                { tag: "context-menu key", input: "menu" },
                { tag: "Shift+F10", input: "shiftF10" },
                { tag: "secondary click", input: "right" },
                { tag: "long press", input: "long" },
            ]
        }

        function give(input, card) {
            if (input === "menu")
                keyClick(Qt.Key_Menu)
            else if (input === "shiftF10")
                keyClick(Qt.Key_F10, Qt.ShiftModifier)
            else if (input === "right")
                mouseClick(card, 50, 30, Qt.RightButton)
            else {
                mousePress(card, 50, 30)
                wait(700)
                mouseRelease(card, 50, 30)
            }
        }

        function test_more_inputs(data) {
            const withMore = createTemporaryObject(moreCard, root)
            verify(withMore.card.hasMore)
            withMore.card.forceActiveFocus()
            give(data.input, withMore.card)
            compare(withMore.card.mores, 1)
            compare(withMore.card.taps, 0)
            withMore.destroy()
            wait(0)

            const without = createTemporaryObject(plainCard, root)
            verify(!without.card.hasMore)
            without.card.forceActiveFocus()
            give(data.input, without.card)
            // Keys without a more action travel on to the parent.
            compare(without.passedOn, (data.input === "menu" || data.input === "shiftF10") ? 1 : 0)
        }

        Component {
            id: ringCard
            ZelvoFocusable { x: 20; y: 20; width: 100; height: 60; onTap: {} }
        }

        function test_ring_and_hover_fill_follow_focus_and_hover() {
            const card = createTemporaryObject(ringCard, root)
            const ring = findNamed(card, "focusRing")
            mouseMove(root, 600, 500)
            mouseMove(card, 50, 30)
            tryVerify(() => card.hovered)
            compare(ring.border.width, 1.5)
            tryVerify(() => Math.abs(ring.border.color.a - 0.4) < 0.02)
            tryVerify(() => Math.abs(ring.color.a - 0.07) < 0.01)

            card.forceActiveFocus()
            verify(card.focused)
            compare(ring.border.width, 3)
            tryVerify(() => ring.border.color === Qt.color("white"))
            tryVerify(() => ring.color.a === 0)
            mouseMove(root, 600, 500)
        }

        Component {
            id: zoomCard
            ZelvoFocusable { x: 20; y: 20; width: 100; height: 60; scaleOnFocus: true; onTap: {} }
        }

        function test_zoom_and_glow_need_the_ring() {
            const zooming = createTemporaryObject(zoomCard, root)
            zooming.forceActiveFocus()
            tryCompare(findNamed(zooming, "focusFrame"), "scale", 1.08)
            tryVerify(() => findNamed(zooming, "focusGlow").opacity > 0)

            const flat = createTemporaryObject(zoomCard, root, { showRing: false })
            flat.forceActiveFocus()
            wait(200)
            compare(findNamed(flat, "focusFrame").scale, 1.0)
            // Without the ring there is no glow to show, so none is made.
            compare(findNamed(flat, "focusGlow"), null)
            compare(findNamed(flat, "focusRing").border.width, 0)
        }

        Component {
            id: reportingCard
            ZelvoFocusable {
                id: card
                property var reports: []
                x: 20; y: 20; width: 100; height: 60
                onTap: {}
                onFocusChange: (focused) => reports.push([focused, card.focused])
            }
        }

        function test_focus_change_is_told_before_the_highlight_turns() {
            const card = createTemporaryObject(reportingCard, root)
            const other = createTemporaryObject(ringCard, root, { x: 300 })
            card.forceActiveFocus()
            other.forceActiveFocus()
            compare(card.reports.length, 2)
            compare(card.reports[0], [true, false])
            compare(card.reports[1], [false, true])
        }

        Component {
            id: scrolledList
            Flickable {
                property alias column: column
                width: 300; height: 300
                contentHeight: column.height
                Column {
                    id: column
                    Repeater {
                        model: 10
                        ZelvoFocusable { width: 300; height: 100; onTap: {} }
                    }
                }
            }
        }

        function test_gaining_focus_scrolls_the_item_and_its_margin_into_view() {
            const list = createTemporaryObject(scrolledList, root)
            list.column.children[4].forceActiveFocus()     // 400..500, margin to 518
            tryCompare(list, "contentY", 218)
            list.column.children[1].forceActiveFocus()     // 100..200, margin from 82
            tryCompare(list, "contentY", 82)
            list.column.children[0].forceActiveFocus()     // the margin above cannot pass the top
            tryCompare(list, "contentY", 0)
        }

        Component {
            id: autofocusScope
            FocusScope {
                property alias first: first
                property alias second: second
                width: 400; height: 100
                ZelvoFocusable { id: first; width: 100; height: 60; onTap: {} }
                ZelvoFocusable { id: second; x: 200; width: 100; height: 60; autofocus: true; onTap: {} }
            }
        }

        function test_autofocus_takes_the_focus_only_when_the_scope_has_none() {
            const scope = createTemporaryObject(autofocusScope, root)
            scope.forceActiveFocus()
            verify(scope.second.activeFocus)

            const taken = createTemporaryObject(autofocusScope, root, { y: 200 })
            taken.first.focus = true
            const late = Qt.createQmlObject('import ZelvoView; ZelvoFocusable { autofocus: true; width: 10; height: 10; onTap: {} }', taken)
            taken.forceActiveFocus()
            verify(!late.activeFocus)
            late.destroy()
        }
    }
}
