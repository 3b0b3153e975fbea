pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 800
    height: 800

    Component {
        id: cardBuilder
        ZelvoFocusable {
            required property int index
            objectName: "card" + index
            onTap: {}
            Rectangle { anchors.fill: parent; color: "#335" }
        }
    }

    // A chip above a grid 400 × 300 (tile 144: three columns of 112 × 202) and one focusable
    // item below it. Keys the grid passes on are counted by the host.
    Component {
        id: scene
        Item {
            id: host
            property int count: 7
            property int passedOn: 0
            property int upCalls: 0
            property bool upMoves: true
            property bool withBelow: true
            property bool mirrored: false
            property alias grid: grid
            property alias chip: chip
            property alias below: below
            anchors.fill: parent
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true

            Keys.onPressed: (event) => { host.passedOn++; event.accepted = true }

            SectionChip { id: chip; label: "All"; selected: true; onTap: {} }
            PosterGrid {
                id: grid
                y: 60
                width: 400
                height: 300
                itemCount: host.count
                itemBuilder: cardBuilder
                upHandler: () => { host.upCalls++; return host.upMoves && DpadFocus.moveFocus(chip) }
            }
            ZelvoFocusable {
                id: below
                objectName: "below"
                visible: host.withBelow
                y: 400
                width: 120
                height: 40
                onTap: {}
            }
        }
    }

    TestCase {
        id: test
        name: "PosterGrid"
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

        // The built cell of poster i (a view may still hold released cells for a moment).
        function cellOf(grid, i) {
            const poster = grid.gridState.attachedItem(i)
            return poster ? poster.parent : null
        }

        // Brings poster i into the view and focuses it.
        function focusPoster(grid, i) {
            grid.view.positionViewAtIndex(i, GridView.Contain)
            const cell = cellOf(grid, i)
            verify(cell, "poster" + i + " is built")
            cell.poster.forceActiveFocus()
            compare(grid.gridState.focusedIndex(), i)
        }

        // Waits for the focused poster to finish scrolling into the grid's view.
        function settle(grid, i) {
            const poster = grid.gridState.attachedItem(i)
            tryVerify(() => {
                const top = poster.mapToItem(grid, 0, 0).y
                return top >= 0 && top + poster.height <= grid.height
            })
        }

        function builtCells(grid) {
            let n = 0
            const cells = grid.view.contentItem.children
            for (let i = 0; i < cells.length; ++i)
                if (cells[i].objectName.startsWith("poster"))
                    ++n
            return n
        }

        function test_layout_three_columns_of_the_tile_rule() {
            const host = createTemporaryObject(scene, root)
            const grid = host.grid
            fuzzyCompare(grid.gridState.tileWidth, 144.04, 1e-9)
            compare(grid.gridState.columns, 3)
            const first = cellOf(grid, 0).poster
            const second = cellOf(grid, 1).poster
            const fourth = cellOf(grid, 3).poster
            fuzzyCompare(first.width, 112, 0.01)
            fuzzyCompare(first.height, 112 / 0.554, 0.01)
            const a = first.mapToItem(grid, 0, 0)
            const b = second.mapToItem(grid, 0, 0)
            const d = fourth.mapToItem(grid, 0, 0)
            fuzzyCompare(a.x, 16, 0.01)
            fuzzyCompare(a.y, 16, 0.01)
            fuzzyCompare(b.x - a.x, 112 + 16, 0.01)
            fuzzyCompare(d.y - a.y, 112 / 0.554 + 16, 0.01)
            const third = cellOf(grid, 2).poster
            fuzzyCompare(third.mapToItem(grid, 0, 0).x + third.width, 400 - 16, 0.01)
        }

        // Mirrored, the rows fill from the right with the same margins, and keep them once a
        // focused poster has brought itself into view.
        function test_layout_mirrored_starts_on_the_right() {
            const host = createTemporaryObject(scene, root, { mirrored: true })
            const grid = host.grid
            const first = cellOf(grid, 0).poster
            const third = cellOf(grid, 2).poster
            for (const focused of [false, true]) {
                if (focused) {
                    focusPoster(grid, 2)
                    tryVerify(() => findChild(grid.view, "zvReveal_contentX") === null && findChild(grid.view, "zvReveal_contentY") === null)
                }
                fuzzyCompare(first.mapToItem(grid, 0, 0).x + first.width, 400 - 16, 0.01)
                fuzzyCompare(third.mapToItem(grid, 0, 0).x, 16, 0.01)
            }
        }

        // Seven posters in three columns: rows 0-2, 3-5 and the short row of 6.
        function test_arrow_keys_data() {
            return [
                { tag: "right moves along the row", from: 0, key: Qt.Key_Right, to: 1 },
                { tag: "left moves along the row", from: 1, key: Qt.Key_Left, to: 0 },
                { tag: "down moves a row", from: 0, key: Qt.Key_Down, to: 3 },
                { tag: "up moves a row", from: 4, key: Qt.Key_Up, to: 1 },
                { tag: "down from a first column lands on the short row", from: 3, key: Qt.Key_Down, to: 6 },
                { tag: "down from a last column falls back to the last poster", from: 5, key: Qt.Key_Down, to: 6 },
                { tag: "down from a middle column too", from: 4, key: Qt.Key_Down, to: 6 },
                { tag: "right on a row's last poster stays", from: 2, key: Qt.Key_Right, to: 2 },
                { tag: "right on the very last poster stays", from: 6, key: Qt.Key_Right, to: 6 },
                { tag: "left on a row's first poster stays", from: 3, key: Qt.Key_Left, to: 3 },
                { tag: "left on the last row's first poster stays", from: 6, key: Qt.Key_Left, to: 6 },
                // Mirrored, rows fill from the right and each arrow still goes the way it points.
                { tag: "mirrored: left moves along the row", mirrored: true, from: 0, key: Qt.Key_Left, to: 1 },
                { tag: "mirrored: right moves back along the row", mirrored: true, from: 1, key: Qt.Key_Right, to: 0 },
                { tag: "mirrored: down moves a row", mirrored: true, from: 2, key: Qt.Key_Down, to: 5 },
                { tag: "mirrored: left on a row's last poster stays", mirrored: true, from: 5, key: Qt.Key_Left, to: 5 },
                { tag: "mirrored: right on a row's first poster stays", mirrored: true, from: 3, key: Qt.Key_Right, to: 3 },
                { tag: "mirrored: left on the very last poster stays", mirrored: true, from: 6, key: Qt.Key_Left, to: 6 },
            ]
        }

        function test_arrow_keys(data) {
            const host = createTemporaryObject(scene, root, { mirrored: data.mirrored ?? false })
            focusPoster(host.grid, data.from)
            const before = cellOf(host.grid, data.from).mapToItem(host.grid, 0, 0).x
            keyClick(data.key)
            compare(host.grid.gridState.focusedIndex(), data.to)
            // The focused poster's own reveal has run out and left it in the view.
            tryVerify(() => findChild(host.grid.view, "zvReveal_contentX") === null && findChild(host.grid.view, "zvReveal_contentY") === null)
            const after = cellOf(host.grid, data.to).mapToItem(host.grid, 0, 0).x
            verify(after >= 0 && after + cellOf(host.grid, data.to).width <= host.grid.width, "the poster is in view at x " + after)
            if (data.to !== data.from && data.key === Qt.Key_Right)
                verify(after > before, "Right went right on screen")
            if (data.to !== data.from && data.key === Qt.Key_Left)
                verify(after < before, "Left went left on screen")
            compare(host.passedOn, 0, "the grid consumed the key")
            compare(host.upCalls, 0)
        }

        function test_other_keys_pass_on() {
            const host = createTemporaryObject(scene, root)
            focusPoster(host.grid, 4)
            keyClick(Qt.Key_PageDown)
            keyClick(Qt.Key_A)
            compare(host.passedOn, 2)
            compare(host.grid.gridState.focusedIndex(), 4)
        }

        function test_up_in_the_first_row_goes_to_the_chip() {
            const host = createTemporaryObject(scene, root)
            focusPoster(host.grid, 2)
            keyClick(Qt.Key_Up)
            compare(host.upCalls, 1)
            verify(host.chip.activeFocus)
            compare(host.passedOn, 0)
        }

        function test_up_in_the_first_row_passes_on_when_the_handler_did_not_move() {
            const host = createTemporaryObject(scene, root, { upMoves: false })
            focusPoster(host.grid, 1)
            keyClick(Qt.Key_Up)
            compare(host.upCalls, 1)
            compare(host.passedOn, 1)
            compare(host.grid.gridState.focusedIndex(), 1)
        }

        // Under section chips the grid's own scrolling decides whether Up goes to the chip.
        function test_the_first_row_is_the_top_of_the_content() {
            const host = createTemporaryObject(scene, root, { count: 30 })
            focusPoster(host.grid, 1)
            verify(SectionChipFocus.atChipContentTop(host.grid))
            focusPoster(host.grid, 7)
            settle(host.grid, 7)
            verify(!SectionChipFocus.atChipContentTop(host.grid))
        }

        function test_down_leaves_only_from_the_last_row() {
            const host = createTemporaryObject(scene, root)
            focusPoster(host.grid, 3)
            keyClick(Qt.Key_Down)
            compare(host.grid.gridState.focusedIndex(), 6)
            verify(!host.below.activeFocus, "the short row is still the grid's")
            settle(host.grid, 6)
            keyClick(Qt.Key_Down)
            verify(host.below.activeFocus, "the last row runs the downward search")
            compare(host.passedOn, 0)
        }

        function test_down_from_the_last_row_is_consumed_when_nothing_lies_below() {
            const host = createTemporaryObject(scene, root, { withBelow: false })
            focusPoster(host.grid, 6)
            keyClick(Qt.Key_Down)
            compare(host.grid.gridState.focusedIndex(), 6)
            compare(host.passedOn, 0)
        }

        function test_a_full_last_row_leaves_from_every_column() {
            const host = createTemporaryObject(scene, root, { count: 6 })
            focusPoster(host.grid, 4)
            keyClick(Qt.Key_Down)
            verify(host.below.activeFocus)
        }

        function test_keys_without_a_focused_poster_pass_on() {
            const host = createTemporaryObject(scene, root)
            host.chip.forceActiveFocus()
            host.grid.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Left)
            compare(host.passedOn, 2)
            compare(host.upCalls, 0)
        }

        function test_focus_first() {
            const host = createTemporaryObject(scene, root)
            host.chip.forceActiveFocus()
            verify(host.grid.focusFirst())
            compare(host.grid.gridState.focusedIndex(), 0)
            const empty = createTemporaryObject(scene, root, { count: 0 })
            verify(!empty.grid.focusFirst())
        }

        // The same views stay on the items that stay, so the focus does too.
        function test_count_changes_keep_the_built_posters() {
            const host = createTemporaryObject(scene, root, { count: 10 })
            const grid = host.grid
            focusPoster(grid, 4)
            const kept = cellOf(grid, 4)
            host.count = 12
            compare(cellOf(grid, 4), kept)
            verify(kept.poster.activeFocus)
            wait(300) // poster 4's reveal ends before the jump
            grid.view.positionViewAtEnd()
            verify(cellOf(grid, 11), "poster11 is built")
            compare(grid.gridState.nodeName(11), "poster11")

            focusPoster(grid, 5)
            const five = cellOf(grid, 5)
            host.count = 8
            compare(grid.gridState.nodeName(9), "")
            tryVerify(() => cellOf(grid, 9) === null)
            compare(cellOf(grid, 5), five)
            verify(five.poster.activeFocus)
            keyClick(Qt.Key_Down)
            compare(grid.gridState.focusedIndex(), 7, "the new short row")
        }

        function test_ten_thousand_posters_build_only_what_is_in_reach() {
            const host = createTemporaryObject(scene, root, { count: 10000 })
            const grid = host.grid
            verify(grid.focusFirst())
            for (let i = 0; i < 60; ++i)
                keyClick(Qt.Key_Down)
            compare(grid.gridState.focusedIndex(), 180)
            verify(builtCells(grid) < 40, builtCells(grid) + " posters built")
            keyClick(Qt.Key_Right)
            compare(grid.gridState.focusedIndex(), 181)
            // Let poster 181's 200 ms reveal end, or it would pull the view back from the end.
            wait(300)
            grid.view.positionViewAtEnd()
            focusPoster(grid, 9999)
            keyClick(Qt.Key_Right)
            compare(grid.gridState.focusedIndex(), 9999)
            keyClick(Qt.Key_Up)
            compare(grid.gridState.focusedIndex(), 9996)
            compare(host.passedOn, 0)
        }
    }
}
