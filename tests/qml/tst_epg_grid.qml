pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 1200
    height: 700

    // The host around the grid: it sees every key the grid lets go.
    FocusScope {
        id: host
        anchors.fill: parent
        property var keys: []
        Keys.onPressed: event => host.keys.push(event.key)
    }

    Component {
        id: gridComponent
        EpgGridScreen {
            anchors.fill: parent
            autofocus: true
        }
    }
    // The walk over a thousand rows draws a frame for nearly every key, and the software
    // renderer's cost grows with the blocks on screen: a short grid keeps it to seconds. Keys
    // it lets go still reach the host through it.
    Component {
        id: shortHost
        Item {
            width: root.width
            height: 300
        }
    }
    // The player's guide page in either layout direction.
    Component {
        id: playerPageHost
        Item {
            id: pageHost
            property bool mirrored: false
            width: root.width
            height: 400
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            PlayerGuidePage {
                objectName: "page"
                anchors.fill: parent
            }
        }
    }
    Component {
        id: sheetComponent
        ProgrammeDetailSheet {
            channelName: "Seventy"
            title: "Late news"
            times: "21:00 – 22:00"
        }
    }

    TestCase {
        name: "EpgGrid"
        when: windowShown

        function cleanup() {
            ReactiveProbe.setGuideDays(0)
            ReactiveProbe.setLiveChannelCount(0)
        }

        function rowItems(grid) {
            const list = findChild(grid, "gridRows")
            const out = []
            const children = list.contentItem.children
            for (let i = 0; i < children.length; ++i)
                if (children[i].objectName === "gridRow")
                    out.push(children[i])
            return out
        }
        function blocksOf(row) {
            const out = []
            for (let i = 0; i < row.children.length; ++i)
                if (row.children[i].objectName === "programmeBlock")
                    out.push(row.children[i])
            return out
        }
        // Row items in use, their block items and the schedule holders stay within the rows in
        // view and the cache (two rows each way); rows waiting in the reuse pool hold nothing.
        function checkBuilt(grid, where) {
            const list = findChild(grid, "gridRows")
            const bound = Math.ceil(list.height / 64) + 1 + 2 * Math.ceil(list.cacheBuffer / 64)
            const all = rowItems(grid)
            const rows = all.filter(row => row.inUse)
            verify(rows.length > 0, where)
            verify(rows.length <= bound, where + ": " + rows.length + " row items for a bound of " + bound)
            verify(all.length <= 2 * bound, where + ": " + all.length + " row items with the pool")
            let blocks = 0
            for (const row of rows) {
                for (const block of blocksOf(row)) {
                    ++blocks
                    verify(block.x >= 0 && block.x + block.width <= grid.controller.gridWidth,
                           where + ": a block at " + block.x + " + " + block.width)
                }
            }
            verify(blocks > 0, where)
            // 20-minute programmes at the shortest: at most 25 in eight hours, one more clipped.
            verify(blocks <= rows.length * 26, where + ": " + blocks + " blocks")
            // One more: the grid's own watch of the cursor row.
            tryVerify(() => ReactiveProbe.scheduleHolders(1000) <= bound + 1, 2000,
                      where + ": " + ReactiveProbe.scheduleHolders(1000) + " schedule holders")
            verify(ReactiveProbe.scheduleHolders(1000) > 0, where)
        }

        function test_only_the_rows_in_view_are_built_over_a_week_of_a_thousand_channels() {
            ReactiveProbe.setLiveChannelCount(1000)
            ReactiveProbe.setGuideDays(7)
            const grid = createTemporaryObject(gridComponent, createTemporaryObject(shortHost, host))
            tryCompare(grid.controller, "count", 1000)
            tryVerify(() => grid.activeFocus)
            tryVerify(() => rowItems(grid).length > 0 && blocksOf(rowItems(grid)[0]).length > 0)
            checkBuilt(grid, "opened")

            for (let i = 0; i < 999; ++i)
                keyClick(Qt.Key_Down)
            compare(grid.controller.cursorRow, 999)
            const list = findChild(grid, "gridRows")
            tryVerify(() => Math.abs(list.contentY - (list.contentHeight - list.height)) < 1)
            wait(50)
            checkBuilt(grid, "last row")
            keyClick(Qt.Key_Down)
            compare(host.keys.slice(-1), [Qt.Key_Down], "Down on the last row goes to the host")

            for (let i = 0; i < 999; ++i)
                keyClick(Qt.Key_Up)
            compare(grid.controller.cursorRow, 0)
            tryVerify(() => list.contentY < 1)
            wait(50)
            checkBuilt(grid, "back at the top")
            const logos = findChild(grid, "gridLogos")
            compare(logos.contentY, list.contentY, "the logo column follows the rows")
        }

        // Rows scrolling in take the blocks that rows scrolling out let go, and the one lit
        // focus frame stands on the cursor row's focused block wherever the cursor goes.
        function test_rows_reuse_their_blocks_and_one_frame_shows_the_focus() {
            ReactiveProbe.setLiveChannelCount(1000)
            ReactiveProbe.setGuideDays(7)
            const grid = createTemporaryObject(gridComponent, createTemporaryObject(shortHost, host))
            tryCompare(grid.controller, "count", 1000)
            tryVerify(() => grid.activeFocus)
            tryVerify(() => rowItems(grid).length > 0 && blocksOf(rowItems(grid)[0]).length > 0)
            const list = findChild(grid, "gridRows")
            const seen = new Set()
            let most = 0
            const look = () => {
                const rows = rowItems(grid).filter(row => row.inUse)
                let blocks = 0
                for (const row of rows)
                    for (const block of blocksOf(row)) {
                        seen.add(block)
                        ++blocks
                    }
                most = Math.max(most, blocks)
            }
            const frames = () => {
                const out = []
                const children = list.contentItem.children
                for (let i = 0; i < children.length; ++i)
                    if (children[i].objectName === "focusFrame")
                        out.push(children[i])
                return out
            }
            const checkFocus = where => {
                const lit = frames().filter(frame => frame.shown)
                const row = rowItems(grid).find(r => r.inUse && r.index === grid.controller.cursorRow)
                verify(row !== undefined, where)
                tryVerify(() => blocksOf(row).length > 0, 2000, where)
                const t = grid.controller.cursorTime
                const under = grid.controller.focusWidth > 0
                compare(lit.length, under ? 1 : 0, where + ": lit frames")
                if (!under)
                    return
                // The block under the cursor: the one the row's model marks, found by position.
                const x = grid.controller.focusX
                const block = blocksOf(row).find(b => b.x === x)
                verify(block !== undefined, where + ": a block at " + x)
                compare(lit[0].x, block.x, where)
                compare(lit[0].width, block.width, where)
                compare(lit[0].y, row.y + 2, where)
            }
            checkFocus("opened")
            for (let i = 0; i < 60; ++i) {
                keyClick(Qt.Key_Down)
                wait(5)
                look()
            }
            tryVerify(() => !findChild(grid, "gridRows").moving)
            wait(50)
            look()
            checkFocus("60 rows down")
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Right)
            checkFocus("three steps right")
            // Without reuse each of the 60 rows scrolled in would bring blocks of its own, some
            // ten times the most in use at once; with it a row makes new ones only when several
            // rows come in before the rows they replace have let theirs go.
            const pool = findChild(grid, "blockPool")
            verify(pool.spares <= 40, pool.spares + " spare blocks")
            verify(seen.size <= 2 * (most + 40), seen.size + " blocks seen, at most " + most + " at once")
        }

        function test_up_on_the_first_row_and_left_at_the_start_go_to_the_host() {
            ReactiveProbe.setLiveChannelCount(20)
            const grid = createTemporaryObject(gridComponent, host)
            tryCompare(grid.controller, "count", 20)
            tryVerify(() => grid.activeFocus)
            host.keys = []
            keyClick(Qt.Key_Up)
            compare(host.keys, [Qt.Key_Up])
            verify(findChild(grid, "guideUnavailable").visible, "no guide for the cursor row")
            // From "now" back to the window's start, then out.
            keyClick(Qt.Key_Left)
            compare(grid.controller.cursorTime, grid.controller.windowStart)
            keyClick(Qt.Key_Left)
            compare(host.keys, [Qt.Key_Up, Qt.Key_Left])
        }

        function test_an_empty_list_says_so() {
            ReactiveProbe.setLiveChannelCount(0)
            const grid = createTemporaryObject(gridComponent, host)
            tryVerify(() => findChild(grid, "gridEmpty").visible)
            compare(findChild(findChild(grid, "gridEmpty"), "emptyStateTitle").text, "No channels here")
        }

        // The page's bar reads from the layout's start: the back arrow, pointing towards that
        // start, then the title; the clock at the far end, clear of both.
        function test_the_player_page_bar_starts_on_the_leading_side_data() {
            return [
                { tag: "left to right", mirrored: false, arrow: "arrow_back" },
                { tag: "right to left", mirrored: true, arrow: "arrow_forward" },
            ]
        }
        function test_the_player_page_bar_starts_on_the_leading_side(data) {
            const pageHost = createTemporaryObject(playerPageHost, root, { mirrored: data.mirrored })
            const bar = findChild(pageHost, "playerGuideBar")
            const back = findChild(bar, "playerGuideBack")
            const title = findChild(bar, "playerGuideTitle")
            const clock = findChild(bar, "playerGuideClock")
            tryVerify(() => title.text.length > 0 && clock.width > 0)
            const span = item => {
                const left = item.mapToItem(bar, 0, 0).x
                return [left, left + item.width]
            }
            const b = span(back)
            const t = span(title)
            const c = span(clock)
            compare(back.name, data.arrow)
            for (const [name, s] of [["back", b], ["title", t], ["clock", c]])
                verify(s[0] >= 0 && s[1] <= bar.width, name + " " + s + " inside the bar")
            if (data.mirrored) {
                verify(b[1] > bar.width / 2 && t[1] <= b[0] && c[1] <= t[0], "back " + b + ", title " + t + ", clock " + c)
            } else {
                verify(b[0] < bar.width / 2 && t[0] >= b[1] && c[0] >= t[1], "back " + b + ", title " + t + ", clock " + c)
            }
        }

        function test_the_sheet_focuses_the_first_action_that_fits() {
            const cases = [
                { name: "live", props: { live: true, offersWatch: true, offersRecord: true }, focused: "sheetWatch",
                  shown: ["sheetWatch", "sheetRecord"] },
                { name: "upcoming", props: { offersRecord: true, offersRemind: true }, focused: "sheetRecord",
                  shown: ["sheetRecord", "sheetRemind"] },
                { name: "ended", props: {}, focused: "sheetClose", shown: ["sheetClose"] },
            ]
            for (const c of cases) {
                const sheet = createTemporaryObject(sheetComponent, root, c.props)
                sheet.open()
                tryVerify(() => sheet.opened, 1000, c.name)
                for (const name of ["sheetWatch", "sheetRecord", "sheetRemind", "sheetClose"])
                    compare(findChild(sheet.contentItem, name).visible, c.shown.indexOf(name) >= 0, c.name + " " + name)
                tryVerify(() => findChild(sheet.contentItem, c.focused).activeFocus, 1000, c.name)
                verify(!findChild(sheet.contentItem, "sheetDescription").visible, "no description, no area")
                sheet.close()
                tryVerify(() => !sheet.visible)
            }
        }
    }
}
