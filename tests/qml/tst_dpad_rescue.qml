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
        name: "DpadRescue"
        when: windowShown

        // Two rows, each its own focus scope: Left/Right stay in a row, Up/Down cross rows.
        Component {
            id: screen
            Item {
                id: outer
                property int passedOn: 0
                property alias rescue: rescue
                property alias topRow: topRow
                property alias a1: a1
                property alias a2: a2
                property alias field: field
                property alias b1: b1
                anchors.fill: parent
                Keys.onPressed: (event) => { outer.passedOn++; event.accepted = true }

                DpadRescue {
                    id: rescue
                    property int losts: 0
                    property int downCalls: 0
                    property int rightCalls: 0
                    property bool downAnswer: false
                    property bool throwOnDown: false
                    property var onDownHook: null
                    anchors.fill: parent
                    onLost: losts++
                    downMove: () => {
                        rescue.downCalls++
                        if (rescue.onDownHook)
                            rescue.onDownHook()
                        if (rescue.throwOnDown)
                            throw new Error("boom")
                        return rescue.downAnswer
                    }
                    rightMove: () => { rescue.rightCalls++; return false }

                    FocusScope {
                        id: topRow
                        width: 800; height: 100
                        ZelvoFocusable { id: a1; width: 100; height: 100; onTap: {} }
                        ZelvoFocusable { id: a2; x: 120; width: 100; height: 100; onTap: {} }
                        TextInput { id: field; x: 400; width: 200; height: 40; activeFocusOnTab: true; text: "abc" }
                    }
                    FocusScope {
                        y: 300
                        width: 800; height: 100
                        ZelvoFocusable { id: b1; width: 100; height: 100; onTap: {} }
                    }
                }
            }
        }

        Component {
            id: card
            ZelvoFocusable { width: 100; height: 100; onTap: {} }
        }

        function test_plain_move_inside_the_scope_runs_first() {
            const s = createTemporaryObject(screen, root)
            s.a1.forceActiveFocus()
            keyClick(Qt.Key_Right)
            verify(s.a2.activeFocus)
            compare(s.rescue.rightCalls, 0)
            keyClick(Qt.Key_Left)
            verify(s.a1.activeFocus)
            compare(s.passedOn, 0)
        }

        function test_screen_rule_then_geometric_search_across_scopes() {
            const s = createTemporaryObject(screen, root)
            s.a1.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(s.rescue.downCalls, 1)
            verify(s.b1.activeFocus)
            compare(s.rescue.losts, 0)
        }

        function test_screen_rule_answering_true_ends_the_rescue() {
            const s = createTemporaryObject(screen, root)
            s.rescue.downAnswer = true
            s.a1.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(s.rescue.downCalls, 1)
            verify(s.a1.activeFocus)
            compare(s.passedOn, 0)
        }

        function test_text_field_keeps_the_focus_and_calls_nothing() {
            const s = createTemporaryObject(screen, root)
            s.field.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Up)
            verify(s.field.activeFocus)
            compare(s.rescue.downCalls, 0)
            compare(s.rescue.losts, 0)
            compare(s.passedOn, 0)
        }

        function test_nothing_in_the_direction_keeps_the_focus() {
            const s = createTemporaryObject(screen, root)
            s.a1.forceActiveFocus()
            keyClick(Qt.Key_Up)
            verify(s.a1.activeFocus)
            compare(s.rescue.losts, 0)
            compare(s.passedOn, 0)
        }

        function test_focused_item_gone_during_the_press_calls_lost() {
            const s = createTemporaryObject(screen, root)
            s.b1.visible = false
            s.rescue.onDownHook = () => { s.a1.visible = false; s.a2.visible = false; s.field.visible = false }
            s.a1.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(s.rescue.downCalls, 1)
            compare(s.rescue.losts, 1)
        }

        function test_a_throwing_rule_still_consumes_the_key() {
            const s = createTemporaryObject(screen, root)
            s.rescue.throwOnDown = true
            s.a1.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(s.rescue.downCalls, 1)
            verify(s.a1.activeFocus)       // only the plain move ran, and it found nothing below
            compare(s.rescue.losts, 0)
            compare(s.passedOn, 0)
        }

        function test_rescue_finds_a_target_when_the_focused_card_disappears() {
            const s = createTemporaryObject(screen, root)
            const doomed = card.createObject(s.topRow, { x: 240 })
            doomed.forceActiveFocus()
            verify(doomed.activeFocus)
            doomed.destroy()
            wait(0)
            verify(s.topRow.activeFocus)   // the row's scope holds the focus, no control does
            keyClick(Qt.Key_Down)
            verify(s.b1.activeFocus)
        }

        function test_hidden_focused_card_is_left_for_the_row_below() {
            const s = createTemporaryObject(screen, root)
            s.a1.forceActiveFocus()
            s.a1.visible = false
            keyClick(Qt.Key_Down)
            verify(s.b1.activeFocus)
        }

        Component {
            id: nested
            DpadRescue {
                id: outerRescue
                property int outerDown: 0
                property int innerDown: 0
                property alias inner: inner
                property alias topCard: topCard
                property alias bottomCard: bottomCard
                anchors.fill: parent
                downMove: () => { outerRescue.outerDown++; return false }
                DpadRescue {
                    id: inner
                    width: 800; height: 200
                    downMove: () => { outerRescue.innerDown++; return true }
                    FocusScope {
                        width: 800; height: 200
                        ZelvoFocusable { id: topCard; width: 100; height: 100; onTap: {} }
                    }
                }
                ZelvoFocusable { id: bottomCard; y: 300; width: 100; height: 100; onTap: {} }
            }
        }

        function test_inner_rescue_hides_the_outer_one() {
            const r = createTemporaryObject(nested, root)
            r.topCard.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(r.innerDown, 1)
            compare(r.outerDown, 0)
            verify(r.topCard.activeFocus)

            r.bottomCard.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(r.outerDown, 1)
            compare(r.innerDown, 1)
        }

        Component {
            id: searchScene
            Item {
                property alias current: current
                property alias straight: straight
                anchors.fill: parent
                DpadRescue {
                    anchors.fill: parent
                    FocusScope {
                        width: 800; height: 100
                        ZelvoFocusable { id: current; x: 100; width: 100; height: 100; onTap: {} }
                    }
                    // Each in a scope of its own, so only the geometric search can reach them.
                    FocusScope { y: 140; width: 800; height: 100
                        ZelvoFocusable { id: straight; x: 100; width: 100; height: 100; onTap: {} } }
                    FocusScope { y: 110; width: 800; height: 100
                        ZelvoFocusable { x: 300; width: 100; height: 100; onTap: {} } }
                }
            }
        }

        function test_down_prefers_the_item_straight_below_over_a_nearer_diagonal_one() {
            const s = createTemporaryObject(searchScene, root)
            s.current.forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(s.straight.activeFocus)
        }
    }
}
