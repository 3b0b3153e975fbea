pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// Test items live in a visible root: a TestCase itself is never shown.
Item {
    id: root
    width: 800
    height: 600

    TestCase {
        id: test
        name: "Belt"
        when: windowShown

        Component {
            id: card
            ZelvoFocusable {
                required property int index
                objectName: "card" + index
                width: 200
                height: 100
                onTap: {}
            }
        }

        // The first page of a root navigator: a button above the rail and a focusable piece on
        // each side of it, where a key that leaves the rail would land.
        Component {
            id: railPage
            FocusScope {
                id: page
                property alias above: above
                property alias leftSide: leftSide
                property alias rightSide: rightSide
                property alias belt: belt
                property alias action: action
                property int viewAlls: 0
                property int actionTaps: 0

                DpadRescue {
                    anchors.fill: parent
                    ZelvoFocusable { id: above; objectName: "above"; x: 300; width: 100; height: 40; onTap: {} }
                    ZelvoFocusable { id: leftSide; objectName: "leftSide"; y: 200; width: 100; height: 100; onTap: {} }
                    Belt {
                        id: belt
                        x: 110
                        y: 60
                        width: 580
                        title: "Rail"
                        itemCount: 5
                        itemHeight: 100
                        itemBuilder: card
                        onViewAll: page.viewAlls++
                        trailing: BeltTextAction { id: action; label: "More"; onTap: page.actionTaps++ }
                    }
                    ZelvoFocusable { id: rightSide; objectName: "rightSide"; x: 700; y: 200; width: 100; height: 100; onTap: {} }
                }
            }
        }

        Component {
            id: host
            ZelvoNavigator {
                property bool mirrored: false
                anchors.fill: parent
                LayoutMirroring.enabled: mirrored
                LayoutMirroring.childrenInherit: true
                root: true
                focus: true
                initialPage: railPage
            }
        }

        Component {
            id: detailPage
            FocusScope {
                ZelvoFocusable { objectName: "detail"; width: 100; height: 100; focus: true; onTap: {} }
            }
        }

        // The return mark's 700 ms run on it, so a loaded machine's slow turns do not end it.
        TestClock { id: clock }

        property ZelvoNavigator view

        function make(properties) {
            view = createTemporaryObject(host, root, properties ?? {})
            waitForRendering(view)
            return view.navigator.currentRoute.item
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

        function focused() { return root.Window.activeFocusItem }
        function inside(item, what) {
            for (let at = what; at; at = at.parent)
                if (at === item)
                    return true
            return false
        }
        function rowList(page) { return findNamed(page.belt, "beltList") }
        function startX(list) { return list.originX - list.leftMargin }
        function endX(list) { return list.originX + list.contentWidth + list.rightMargin - list.width }

        // Focus enters from outside, as the user arriving at the rail would.
        function enterAtFirst(page) {
            page.above.forceActiveFocus()
            keyClick(Qt.Key_Down)
            tryVerify(() => focused() === findNamed(page.belt, "card0"), 1000, "the rail's first item")
        }

        // Until the reveal's scroll of the row has run out.
        function settle(list) {
            wait(0)
            tryVerify(() => findChild(list, "zvReveal_contentX") === null, 2000)
        }

        // One press, then the row settles before the next.
        function press(list, key) {
            keyClick(key)
            settle(list)
        }

        // A mirrored row starts on the right, so there Left walks it and Right is the way off.
        function test_edges_swallow_left_and_right_and_up_reaches_the_header_data() {
            return [
                { tag: "left to right", mirrored: false, onward: Qt.Key_Right, back: Qt.Key_Left },
                { tag: "right to left", mirrored: true, onward: Qt.Key_Left, back: Qt.Key_Right },
            ]
        }
        function test_edges_swallow_left_and_right_and_up_reaches_the_header(data) {
            const page = make({ mirrored: data.mirrored })
            const list = rowList(page)
            enterAtFirst(page)
            press(list, data.back)
            compare(focused().objectName, "card0", "the arrow off the row on the first item goes nowhere")

            for (let i = 1; i < 5; ++i) {
                press(list, data.onward)
                compare(focused().objectName, "card" + i)
            }
            press(list, data.onward)
            compare(focused().objectName, "viewAllTile", "the last real item leads to the tile")
            const tileX = focused().mapToItem(list, 0, 0).x
            verify(tileX >= 0 && tileX + focused().width <= list.width, "the row scrolled the tile into view")
            press(list, data.onward)
            compare(focused().objectName, "viewAllTile", "the arrow off the row on the tile goes nowhere")
            keyClick(Qt.Key_Return)
            compare(page.viewAlls, 1)

            keyClick(Qt.Key_Up)
            compare(focused(), page.action.node, "Up from the row: the header's first item")
        }

        function test_up_from_a_row_without_header_items_passes_on() {
            const page = make()
            page.belt.trailing = null
            enterAtFirst(page)
            keyClick(Qt.Key_Up)
            compare(focused(), page.above, "the normal focus movement takes the key")
        }

        function test_header_down_lands_on_the_leftmost_item() {
            const page = make()
            enterAtFirst(page)
            keyClick(Qt.Key_Up)
            compare(focused(), page.action.node)
            // The action sits at the header's right end, over the third card.
            keyClick(Qt.Key_Down)
            compare(focused().objectName, "card0")
        }

        // A mirrored row starts at its right end, where its first item lies.
        function test_entering_from_above_rewinds_the_row_to_its_first_item_data() {
            return [
                { tag: "left to right", mirrored: false },
                { tag: "right to left", mirrored: true },
            ]
        }
        function test_entering_from_above_rewinds_the_row_to_its_first_item(data) {
            const page = make({ mirrored: data.mirrored })
            enterAtFirst(page)
            const list = rowList(page)
            const start = data.mirrored ? endX(list) : startX(list)
            compare(list.contentX, start, "the row rests at its start")
            list.positionViewAtEnd()
            findNamed(page.belt, "viewAllTile").forceActiveFocus()
            settle(list)
            verify(Math.abs(list.contentX - start) > 100)

            page.above.forceActiveFocus()
            keyClick(Qt.Key_Down)
            tryVerify(() => focused() === findNamed(page.belt, "card0"), 1000)
            compare(list.contentX, start)
            const card = findNamed(page.belt, "card0")
            const cardX = card.mapToItem(list, 0, 0).x
            if (data.mirrored)
                fuzzyCompare(cardX + card.width, list.width - list.rightMargin, 0.5)
            else
                fuzzyCompare(cardX, list.leftMargin, 0.5)
        }

        function test_a_pop_keeps_the_row_for_the_next_entry_only() {
            const page = make()
            // Long enough that the first cells are let go at the far end.
            page.belt.itemCount = 20
            enterAtFirst(page)
            const list = rowList(page)
            list.positionViewAtEnd()
            const tile = findNamed(page.belt, "viewAllTile")
            tile.forceActiveFocus()
            settle(list)
            verify(list.contentX > startX(list) + 100)

            page.belt.clock = clock.clock
            const nav = view.navigator
            nav.push(detailPage, {}, { kind: "fade", enterMs: 0, exitMs: 0 })
            tryVerify(() => focused() && focused().objectName === "detail")
            verify(!page.belt.cameBackFromRoute)
            nav.pop()
            verify(page.belt.cameBackFromRoute)
            compare(focused(), tile, "the page below takes the focus back to where it was")
            tryVerify(() => !page.belt.cameBackFromRoute, 2000, "the entry takes the mark")
            wait(50)
            settle(list)
            // The leftmost cell still made takes the focus and brings itself into view, so the
            // row may move a little; it does not go back to its start.
            verify(list.contentX > startX(list) + 100, "back within 700 ms: the row stays where it was")
            const row = findNamed(page.belt, "beltRow")
            verify(inside(row, focused()), "the focus stays in the row")
            const left = focused().mapToItem(null, 0, 0).x
            for (let i = 0; i < 20; ++i) {
                const other = findNamed(page.belt, "card" + i)
                if (other && other !== focused())
                    verify(other.mapToItem(null, 0, 0).x > left, "no made cell lies left of the focused one")
            }

            page.above.forceActiveFocus()
            keyClick(Qt.Key_Down)
            tryVerify(() => focused() === findNamed(page.belt, "card0"), 1000)
            compare(list.contentX, startX(list), "any later entry starts at the beginning")
        }

        function test_a_pop_longer_than_700_ms_ago_rewinds() {
            const page = make()
            enterAtFirst(page)
            const list = rowList(page)
            list.positionViewAtEnd()
            findNamed(page.belt, "viewAllTile").forceActiveFocus()
            settle(list)
            page.belt.clock = clock.clock
            const nav = view.navigator
            nav.push(detailPage, {}, { kind: "fade", enterMs: 0, exitMs: 0 })
            nav.pop()
            // Away from the rail before its entry runs, for longer than the mark lasts.
            page.above.forceActiveFocus()
            verify(page.belt.cameBackFromRoute)
            clock.advance(699)
            verify(page.belt.cameBackFromRoute)
            clock.advance(1)
            tryVerify(() => !page.belt.cameBackFromRoute, 1000)
            verify(list.contentX > startX(list) + 100)

            keyClick(Qt.Key_Down)
            tryVerify(() => focused() === findNamed(page.belt, "card0"), 1000)
            compare(list.contentX, startX(list))
        }

        Component {
            id: looseBelt
            Belt {
                width: 580
                itemCount: 8
                itemHeight: 100
                itemBuilder: card
            }
        }

        function test_the_row_offset_survives_the_belt_being_made_again() {
            const page = make()
            let belt = looseBelt.createObject(page, { title: "Again", y: 300 })
            let list = findNamed(belt, "beltList")
            tryVerify(() => list.count === 8)
            list.positionViewAtEnd()
            const scrolled = list.contentX
            verify(scrolled > startX(list) + 100)
            belt.destroy()
            wait(0)

            belt = looseBelt.createObject(page, { title: "Again", y: 300 })
            list = findNamed(belt, "beltList")
            tryCompare(list, "contentX", scrolled)
            belt.destroy()

            const other = looseBelt.createObject(page, { title: "Other", y: 300 })
            const otherList = findNamed(other, "beltList")
            wait(50)
            compare(otherList.contentX, startX(otherList), "another title has its own memory")
            other.destroy()
        }

        function test_a_belt_without_title_or_view_all() {
            const page = make()
            const belt = looseBelt.createObject(page, { y: 300 })
            const header = findNamed(belt, "beltHeader")
            verify(!header.visible)
            compare(header.height, 0)
            compare(findNamed(belt, "beltRow").height, 120)
            compare(belt.height, 120)
            compare(findChild(belt, "beltScrollMemory").key, "belt-discover")
            verify(!belt.hasViewAll)
            compare(findNamed(belt, "beltList").count, 8)
            verify(findNamed(belt, "viewAllTile") === null)
            belt.destroy()
        }

        function test_the_view_all_tile_speaks_the_rails_label() {
            const page = make()
            findNamed(page.belt, "beltList").positionViewAtEnd()
            const tile = findNamed(page.belt, "viewAllTile")
            compare(findNamed(tile, "viewAllLabel").text, "View All")
            compare(tile.width, 116)
            compare(tile.height, 100)
            page.belt.viewAllLabel = "Every film"
            compare(findNamed(tile, "viewAllLabel").text, "Every film")
        }

        function test_only_the_view_all_tile_is_first_and_last() {
            const page = make()
            const belt = looseBelt.createObject(page, { itemCount: 0, y: 300, title: "Empty" })
            belt.viewAll.connect(() => {})
            verify(belt.hasViewAll)
            const list = findNamed(belt, "beltList")
            tryCompare(list, "count", 1)
            const tile = findNamed(belt, "viewAllTile")
            verify(tile !== null)
            const stop = tile.parent
            verify(stop.isFirst && stop.isLast)
            belt.destroy()
        }
    }

    TestCase {
        name: "BeltTextAction"
        when: windowShown

        Component {
            id: actionHost
            Item {
                property alias action: action
                property int taps: 0
                BeltTextAction {
                    id: action
                    label: "Suggest"
                    busyLabel: "Finding"
                    onTap: parent.taps++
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

        function test_a_press_while_busy_does_nothing() {
            const h = createTemporaryObject(actionHost, root, { "action.busy": true })
            const label = findNamed(h.action, "beltTextActionLabel")
            compare(label.text, "Finding")
            h.action.node.forceActiveFocus()
            keyClick(Qt.Key_Return)
            mouseClick(h.action.node)
            compare(h.taps, 0)

            h.action.busy = false
            compare(label.text, "Suggest")
            keyClick(Qt.Key_Return)
            compare(h.taps, 1)
            wait(0)
            verify(h.action.node.activeFocus, "the focus comes back to the action")
        }

        function test_the_icon_finishes_its_turn_and_stops_upright() {
            const h = createTemporaryObject(actionHost, root)
            const icon = findNamed(h.action, "beltTextActionIcon")
            compare(icon.rotation, 0)
            h.action.busy = true
            tryVerify(() => icon.rotation > 90 && icon.rotation < 270, 2000, "mid-turn")
            let highest = icon.rotation
            icon.rotationChanged.connect(() => highest = Math.max(highest, icon.rotation))
            h.action.busy = false
            verify(icon.rotation > 0, "no jump back when busy ends")
            tryCompare(icon, "rotation", 0, 1500)
            verify(highest > 340, "the turn ran to its end first")
            wait(200)
            compare(icon.rotation, 0, "and stays upright")
        }
    }

    TestCase {
        name: "KeepFocusedInView"
        when: windowShown

        Component {
            id: scroller
            Flickable {
                property alias child: child
                width: 400
                height: 300
                contentHeight: 1200
                KeepFocusedInView {
                    id: wrapper
                    Item { id: child; width: 100; height: 50; activeFocusOnTab: true }
                }
            }
        }

        function test_a_focused_child_is_scrolled_into_view_data() {
            return [
                { tag: "below the view: its bottom edge comes in", at: 700, from: 0, to: 450 },
                { tag: "above the view: its top edge comes in", at: 100, from: 600, to: 100 },
                { tag: "already in view: nothing moves", at: 100, from: 0, to: 0 },
                { tag: "cut by the bottom edge", at: 280, from: 0, to: 30 },
            ]
        }

        function test_a_focused_child_is_scrolled_into_view(data) {
            const view = createTemporaryObject(scroller, root)
            view.child.parent.y = data.at
            view.contentY = data.from
            view.child.forceActiveFocus()
            tryCompare(view, "contentY", data.to, 1000)
            wait(400)
            compare(view.contentY, data.to, "the second reveal finds nothing more to do")
        }
    }

    TestCase {
        name: "DpadScrollView"
        when: windowShown

        Component {
            id: plainList
            DpadScrollView {
                property alias first: first
                width: 400
                height: 300
                ZelvoFocusable { id: first; width: 100; height: 100; onTap: {} }
                Rectangle { width: 100; height: 800 }
            }
        }

        function test_a_plain_list_inset_16_that_leaves_the_keys_alone() {
            const view = createTemporaryObject(plainList, root)
            compare(view.first.x, 0)
            compare(view.first.parent.x, 16)
            compare(view.first.parent.y, 16)
            compare(view.first.parent.width, 368)
            compare(view.contentHeight, 900 + 32)
            view.first.forceActiveFocus()
            for (const key of [Qt.Key_Down, Qt.Key_PageDown, Qt.Key_Up])
                keyClick(key)
            compare(view.contentY, 0)
        }
    }
}
