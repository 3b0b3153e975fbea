pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 800
    height: 600

    BulkSelection { id: picked }

    Component {
        id: barComponent
        BulkSelectBar {
            width: 600
            selection: picked
            total: 120
        }
    }
    Component {
        id: rowComponent
        BulkSelectRow { width: 400; label: "News" }
    }
    Component {
        id: visibilityBar
        BulkVisibilityBar { width: 600 }
    }
    Component {
        id: arrowComponent
        ReorderButton {}
    }

    TestCase {
        name: "BulkSelectionKit"
        when: windowShown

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

        function test_the_bar_counts_and_hide_and_show_answer_only_with_a_selection() {
            let hidden = 0
            const bar = createTemporaryObject(barComponent, root, { hideAction: () => { ++hidden } })
            const cases = [
                { ids: ["a", "b", "c"], line: "3 of 120 selected", hide: "Hide (3)", enabled: true, runs: 1 },
                { ids: [], line: "0 of 120 selected", hide: "Hide (0)", enabled: false, runs: 0 },
            ]
            for (const c of cases) {
                hidden = 0
                picked.begin(c.ids)
                compare(findNamed(bar, "selectionCount").text, c.line)
                const hide = findNamed(bar, "hideSelectedButton")
                compare(findNamed(hide, "actionLabel").text, c.hide)
                compare(hide.actionEnabled, c.enabled)
                compare(findNamed(bar, "showSelectedButton").actionEnabled, c.enabled)
                // A disabled button stays a focus stop and does nothing.
                hide.forceActiveFocus()
                verify(hide.activeFocus)
                keyClick(Qt.Key_Return)
                compare(hidden, c.runs, c.line)
            }
            picked.cancel()
        }

        function test_left_on_a_row_runs_its_action_held_or_not_and_other_keys_pass() {
            const row = createTemporaryObject(rowComponent, root)
            let lefts = 0
            let toggles = 0
            row.leftPressed.connect(() => { ++lefts })
            row.toggled.connect(() => { ++toggles })
            row.forceActiveFocus()
            keyPress(Qt.Key_Left)
            keyPress(Qt.Key_Left, Qt.NoModifier, -1)
            keyRelease(Qt.Key_Left)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(lefts, 2)
            compare(toggles, 1)
            compare(findNamed(row, "selectTick").name, "check_box_outline_blank")
            row.selected = true
            compare(findNamed(row, "selectTick").name, "check_box")
        }

        function test_select_shows_only_with_its_action_and_an_inert_arrow_is_a_dim_stop() {
            const plain = createTemporaryObject(visibilityBar, root)
            verify(!findNamed(plain, "selectButton").visible)
            const withSelect = createTemporaryObject(visibilityBar, root, { selectAction: () => {} })
            verify(findNamed(withSelect, "selectButton").visible)

            const inert = createTemporaryObject(arrowComponent, root)
            inert.forceActiveFocus()
            verify(inert.activeFocus)
            compare(findNamed(inert, "reorderGlyph").opacity, 0.35)
            let moved = 0
            const live = createTemporaryObject(arrowComponent, root, { action: () => { ++moved } })
            compare(findNamed(live, "reorderGlyph").opacity, 1)
            live.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(moved, 1)
        }
    }
}
