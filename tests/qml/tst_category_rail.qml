pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1000
    height: 700

    // The rail inside the rescue that gives a screen its ordinary arrow-key traversal.
    Component {
        id: railComponent
        DpadRescue {
            id: screen
            property var log: []
            property alias rail: rail
            width: 300
            height: 600
            CategoryRail {
                id: rail
                anchors.fill: parent
                onEntrySelected: (id, label) => screen.log.push("select " + id + ":" + label)
                onGuideRequested: screen.log.push("guide")
                onLeaveUp: screen.log.push("up")
                onLeaveToColumn: screen.log.push("column")
            }
        }
    }

    Component {
        id: mirroredRailComponent
        Item {
            property alias screen: mirroredScreen
            width: 300
            height: 600
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            DpadRescue {
                id: mirroredScreen
                property var log: []
                property alias rail: mirroredRail
                anchors.fill: parent
                CategoryRail {
                    id: mirroredRail
                    anchors.fill: parent
                    onLeaveToColumn: mirroredScreen.log.push("column")
                }
            }
        }
    }

    Component {
        id: stripComponent
        Column {
            property alias chips: chips
            property alias dropdown: dropdown
            property var log: []
            width: 400
            CategoryChipStrip {
                id: chips
                width: 400
                sharedBadge: 12
                onEntrySelected: (id, label) => parent.log.push("chip " + id + ":" + label)
            }
            CategoryChipStrip {
                id: dropdown
                width: 400
                part: CategoryChipStrip.Dropdown
                onEntrySelected: (id, label) => parent.log.push("pick " + id + ":" + label)
            }
        }
    }

    TestCase {
        name: "CategoryRail"
        when: windowShown

        function findAll(item, name, out) {
            for (let i = 0; item && i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    out.push(c)
                findAll(c, name, out)
            }
            return out
        }
        function findNamed(item, name) { return findAll(item, name, [])[0] ?? null }
        function railRow(rail, nodeId) { return findNamed(rail, nodeId === "" ? "liveAllCategory" : "liveRail:" + nodeId) }
        function overlay() { return root.Window.window.contentItem }

        function test_rowsSelectAndTheKeysLeaveAtTheEdges() {
            const screen = createTemporaryObject(railComponent, root)
            const rail = screen.rail
            tryVerify(() => railRow(rail, "__guide__") !== null)
            const all = railRow(rail, "")
            verify(all)
            verify(findNamed(all, "selectedBar").visible, "no selection highlights All")

            mouseClick(findNamed(all, "railEntry"))
            mouseClick(findNamed(railRow(rail, "__guide__"), "railEntry"))
            compare(screen.log, ["select :All", "guide"])

            // Up from the top entry goes to the search field; Up there leaves the rail.
            findNamed(railRow(rail, "__guide__"), "railEntry").forceActiveFocus()
            keyClick(Qt.Key_Up)
            verify(findNamed(rail, "liveCatSearch").activeFocus)
            keyClick(Qt.Key_Up)
            compare(screen.log[2], "up")

            // Down is ordinary traversal, entry by entry.
            findNamed(railRow(rail, "__guide__"), "railEntry").forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(findNamed(railRow(rail, "__recent__"), "railEntry").activeFocus)
            keyClick(Qt.Key_Right)
            compare(screen.log.slice(3), ["column"])

            rail.selectedId = "__recent__"
            tryVerify(() => findNamed(railRow(rail, "__recent__"), "selectedBar").visible)
            verify(!findNamed(railRow(rail, ""), "selectedBar").visible)
            verify(rail.restoreFocus(rail.controller.restoreRow()))
            verify(findNamed(railRow(rail, "__recent__"), "railEntry").activeFocus)
            verify(rail.restoreFocus(-1))
            verify(findNamed(rail, "liveCatSearch").activeFocus)
        }

        // The selection bar marks the row's start, and only the arrow pointing at the column,
        // which lies after the rail in the layout's direction, leaves towards it.
        function test_theSelectionAndTheWayOutFollowTheLayoutDirection_data() {
            return [
                { tag: "left to right", mirrored: false, toColumn: Qt.Key_Right, away: Qt.Key_Left },
                { tag: "right to left", mirrored: true, toColumn: Qt.Key_Left, away: Qt.Key_Right },
            ]
        }
        function test_theSelectionAndTheWayOutFollowTheLayoutDirection(data) {
            const screen = data.mirrored ? createTemporaryObject(mirroredRailComponent, root).screen
                                         : createTemporaryObject(railComponent, root)
            const rail = screen.rail
            tryVerify(() => railRow(rail, "") !== null)
            const entry = findNamed(railRow(rail, ""), "railEntry")
            const bar = findNamed(railRow(rail, ""), "selectedBar")
            verify(bar.visible)
            const barLeft = bar.mapToItem(entry, 0, 0).x
            if (data.mirrored)
                fuzzyCompare(barLeft + bar.width, entry.width, 0.5)
            else
                fuzzyCompare(barLeft, 0, 0.5)

            entry.forceActiveFocus()
            keyClick(data.away)
            compare(screen.log.filter(e => e === "column"), [])
            entry.forceActiveFocus()
            keyClick(data.toColumn)
            compare(screen.log.filter(e => e === "column"), ["column"])
        }

        function test_chipsSelectAndThePickerSheetChooses() {
            const strip = createTemporaryObject(stripComponent, root)
            tryVerify(() => findAll(strip.chips, "stripChip", []).length === 3)
            const chips = findAll(strip.chips, "stripChip", [])
            // The row places its chips when it is next polished.
            tryVerify(() => chips[2].x > chips[1].x && chips[1].x > chips[0].x)
            compare(findNamed(chips[2], "chipBadge").visible, true)
            mouseClick(chips[0])
            compare(strip.log, ["chip :All"])
            compare(findNamed(strip.dropdown, "dropdownText").text, "Categories")

            mouseClick(findNamed(strip.dropdown, "stripDropdown"))
            tryVerify(() => findNamed(overlay(), "pickerRows") !== null)
            tryVerify(() => findAll(overlay(), "pickerRow:item", []).length >= 4)
            verify(strip.dropdown.controller.pickerOpen)
            // The second row that chooses is Recently Watched.
            mouseClick(findAll(overlay(), "pickerRow:item", [])[1])
            tryVerify(() => !strip.dropdown.controller.pickerOpen)
            compare(strip.log, ["chip :All", "pick __recent__:Recently Watched"])
            tryVerify(() => findNamed(overlay(), "pickerRows") === null)
        }
    }
}
