pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtTest
import ZelvoView

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        id: test
        name: "FocusSeatGuard"
        when: windowShown

        Component {
            id: guarded
            FocusSeatGuard {
                id: guard
                property int highestTick: -1
                property alias scope: scope
                anchors.fill: parent
                tickInterval: 10
                onStateChanged: highestTick = Math.max(highestTick, tickCount)
                FocusScope {
                    id: scope
                    anchors.fill: parent
                }
            }
        }

        Component {
            id: control
            ZelvoFocusable { width: 100; height: 40; onTap: {} }
        }
        Component {
            id: textField
            TextField { width: 200; height: 40 }
        }

        function test_seats_the_top_left_control_data() {
            return [
                { tag: "tops 3 px apart are one row: the left one", a: [300, 103], b: [100, 100], expected: "b" },
                { tag: "tops 5 px apart: the higher one", a: [300, 100], b: [100, 105], expected: "a" },
                { tag: "the higher row wins over a further-left one", a: [500, 50], b: [0, 300], expected: "a" },
                { tag: "a control outside the window is never chosen", a: [900, 0], b: [200, 400], expected: "b" },
            ]
        }

        function test_seats_the_top_left_control(data) {
            const g = createTemporaryObject(guarded, root)
            const a = control.createObject(g.scope, { x: data.a[0], y: data.a[1] })
            const b = control.createObject(g.scope, { x: data.b[0], y: data.b[1] })
            g.scope.forceActiveFocus()
            tryVerify(() => (data.expected === "a" ? a : b).activeFocus)
            compare(g.tickCount, -1)
            verify(!g.unseated)
        }

        function test_text_field_only_when_nothing_else_is_visible() {
            const g = createTemporaryObject(guarded, root)
            const field = textField.createObject(g.scope, { x: 0, y: 0 })
            const button = control.createObject(g.scope, { x: 300, y: 300 })
            g.scope.forceActiveFocus()
            tryVerify(() => button.activeFocus)

            button.visible = false      // the focused control disappears
            tryVerify(() => field.activeFocus)
        }

        function test_screen_that_seats_its_own_focus_sees_no_attempt() {
            const g = createTemporaryObject(guarded, root, { tickInterval: 100 })
            control.createObject(g.scope, { x: 0, y: 0 })
            const own = control.createObject(g.scope, { x: 400, y: 400 })
            g.scope.forceActiveFocus()
            compare(g.tickCount, 0)
            wait(30)
            own.forceActiveFocus()
            compare(g.tickCount, -1)
            wait(300)
            verify(own.activeFocus)
            verify(g.highestTick < 2)
        }

        function test_gives_up_after_the_last_attempt_until_the_focus_moves() {
            const g = createTemporaryObject(guarded, root, { tickInterval: 2 })
            g.scope.forceActiveFocus()
            tryCompare(g, "tickCount", 76, 5000)
            verify(g.unseated)
            wait(50)
            compare(g.tickCount, 76)      // the timer stopped

            // A control that appears later is not seated by an idle guard.
            const late = control.createObject(g.scope, { x: 0, y: 0 })
            wait(50)
            verify(!late.activeFocus)
            late.forceActiveFocus()
            compare(g.tickCount, -1)
            verify(!g.unseated)
        }

        Component {
            id: routes
            Item {
                id: host
                property int passedOn: 0
                property alias guard: guard
                property alias stack: stack
                anchors.fill: parent
                Keys.onPressed: (event) => { host.passedOn++; event.accepted = true }
                FocusSeatGuard {
                    id: guard
                    anchors.fill: parent
                    tickInterval: 2
                    StackView {
                        id: stack
                        anchors.fill: parent
                        initialItem: FocusScope { }
                    }
                }
            }
        }

        Component {
            id: emptyPage
            FocusScope { }
        }

        function test_ok_closes_a_route_without_controls() {
            const h = createTemporaryObject(routes, root)
            const page = h.stack.push(emptyPage, {}, StackView.Immediate)
            page.forceActiveFocus()
            tryVerify(() => h.guard.unseated, 3000)
            keyClick(Qt.Key_Return)
            compare(h.stack.depth, 1)
            compare(h.passedOn, 0)
            verify(!h.guard.unseated)
        }

        function test_ok_passes_on_while_seated_or_on_the_first_route() {
            const h = createTemporaryObject(routes, root)
            h.stack.currentItem.forceActiveFocus()
            keyClick(Qt.Key_Return)        // not unseated yet
            compare(h.passedOn, 1)
            tryVerify(() => h.guard.unseated, 3000)
            keyClick(Qt.Key_Return)        // the first route cannot be closed
            compare(h.passedOn, 2)
            compare(h.stack.depth, 1)
        }
    }
}
