pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: screenComponent
        LiveScreen {}
    }
    // A right-to-left page: the root mirrors its layout and every child inherits it.
    Component {
        id: mirroredComponent
        Item {
            width: 1000
            height: 700
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            property alias screen: mirroredScreen
            LiveScreen {
                id: mirroredScreen
                width: parent.width
                height: parent.height
            }
        }
    }
    Component {
        id: pickerComponent
        LivePlaylistPicker {
            rows: [
                { id: "a", name: "Alpha", type: "XTREAM", colour: "#2196F3", icon: "", active: true },
                { id: "b", name: "Beta", type: "M3U", colour: "#E91E63", icon: "", active: false }
            ]
        }
    }
    Component {
        id: anchorComponent
        Item { x: 40; y: 100; width: 300; height: 52 }
    }

    TestCase {
        name: "LiveScreen"
        when: windowShown

        function initTestCase() {
            ReactiveProbe.setLiveChannelCount(40)
            ReactiveProbe.setDemoMode(true)
        }

        function init() { failOnWarning(/.*/) }

        function makeScreen(width) {
            const screen = createTemporaryObject(screenComponent, root, { width: width, height: 700 })
            verify(screen)
            tryCompare(screen.controller, "body", LiveScreenController.Browser)
            tryVerify(() => findChild(screen, "liveHeader") !== null)
            return screen
        }

        function test_theHeaderShowsFromSixHundredPixels() {
            const narrow = makeScreen(599)
            const header = findChild(narrow, "liveHeader")
            compare(narrow.controller.wide, false)
            compare(header.height, 0)
            verify(!header.visible)
            tryVerify(() => findChild(narrow, "livePortrait") !== null)
            verify(findChild(narrow, "liveThreePanes") === null)

            narrow.width = 600
            compare(narrow.controller.wide, true)
            compare(header.height, 68)
            verify(header.visible)
            tryVerify(() => findChild(narrow, "liveThreePanes") !== null)
            tryVerify(() => findChild(narrow, "livePortrait") === null)
            compare(findChild(header, "liveChip0").label, "All Channels")
            compare(findChild(header, "liveChip4").label, "Reminders")
            compare(findChild(header, "liveChip6").label, "Shared")
            compare(findChild(header, "liveChip3"), null, "no recordings chip while recording is unavailable")
        }

        function test_resizingAcrossSixHundredKeepsTheRailSelectionAndTheHighlight() {
            const screen = makeScreen(1000)
            const live = screen.controller
            tryVerify(() => findChild(screen, "liveThreePanes") !== null)
            live.selectCategory("7", "Sports")
            const channel = ReactiveProbe.liveChannel("12", "Channel 12", "")
            live.tapChannel(channel, [channel], 0)
            tryVerify(() => live.selectedIdentity !== "")
            const identity = live.selectedIdentity

            const column = () => findChild(screen, "liveColumn")
            tryCompare(column(), "highlightedIdentity", identity)
            compare(column().entryId, "7")
            compare(findChild(screen, "liveRail").selectedId, "7")

            for (const width of [480, 1000, 599, 600]) {
                screen.width = width
                const wide = width >= 600
                tryVerify(() => findChild(screen, wide ? "liveThreePanes" : "livePortrait") !== null, 1000, "layout at " + width)
                tryVerify(() => findChild(screen, wide ? "livePortrait" : "liveThreePanes") === null, 1000, "old layout gone at " + width)
                compare(live.railSelection, "7")
                compare(live.railSelectionLabel, "Sports")
                compare(live.selectedIdentity, identity)
                tryVerify(() => column() !== null)
                compare(column().entryId, "7", "column entry at " + width)
                compare(column().highlightedIdentity, identity, "highlight at " + width)
                compare(findChild(screen, "livePreview").previewId, identity)
                if (wide)
                    compare(findChild(screen, "liveRail").selectedId, "7")
                else
                    compare(findChild(screen, "liveDropdownStrip").selectedId, "7")
            }
        }

        function openPicker(anchor) {
            const picker = createTemporaryObject(pickerComponent, root, { anchorItem: anchor })
            const answers = []
            const edits = []
            picker.answered.connect((result) => answers.push(result))
            picker.editRequested.connect((id) => edits.push(id))
            picker.show()
            tryVerify(() => picker.opened)
            return { picker: picker, answers: answers, edits: edits }
        }

        function test_theNarrowSharedBodyTogglesItsSideAndKeepsTheMode() {
            const screen = makeScreen(500)
            screen.controller.selectMode(LiveScreenController.SharedWithMe)
            tryVerify(() => findChild(screen, "liveListAndPreview") !== null)
            const toggle = findChild(screen, "liveSharedToggle")
            verify(toggle.visible)
            compare(toggle.byMe, false)
            compare(findChild(findChild(screen, "liveListAndPreview"), "liveColumn").entryId, "__shared_with_me__")

            mouseClick(findChild(toggle, "sharedByMeHalf"))
            compare(screen.controller.mode, LiveScreenController.SharedWithMe)
            compare(toggle.byMe, true)
            compare(findChild(findChild(screen, "liveListAndPreview"), "liveColumn").entryId, "__shared_by_me__")

            // The sent side holds the tab at any width until the received side is chosen.
            screen.width = 1000
            tryVerify(() => findChild(screen, "liveListAndPreview") !== null)
            mouseClick(findChild(findChild(screen, "liveSharedToggle"), "sharedWithMeHalf"))
            tryVerify(() => findChild(screen, "liveThreePanes") !== null)
        }

        function test_thePickerSitsUnderItsSwitcherOrTopLeftWithoutOne() {
            const anchor = createTemporaryObject(anchorComponent, root)
            let shown = openPicker(anchor)
            compare(shown.picker.x, 40)
            compare(shown.picker.y, 152)
            compare(shown.picker.width, 300)
            compare(shown.picker.maxHeight, 700 - 152 - 16)
            shown.picker.close()
            tryVerify(() => !shown.picker.visible)

            shown = openPicker(null)
            compare(shown.picker.x, 0)
            compare(shown.picker.y, 68)
            compare(shown.picker.width, 250)
        }

        function test_thePickerAnswersOnceAndItsPencilLeavesItOpen() {
            const anchor = createTemporaryObject(anchorComponent, root)
            let shown = openPicker(anchor)
            const rows = findChild(shown.picker.contentItem, "livePickerList")
            verify(findChild(rows, "livePickerDivider"))
            compare(findChild(rows, "livePickerAddEpg").label, "Add EPG")
            // The active row has the focus and closes with nothing.
            const active = findChild(rows, "playlistPickerRowMain")
            tryVerify(() => active.activeFocus)
            findChild(rows, "playlistPickerRowEdit").activate()
            compare(shown.edits, ["a"])
            verify(shown.picker.opened, "the pencil leaves the picker open")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !shown.picker.visible)
            compare(shown.answers, ["b"])

            shown = openPicker(anchor)
            findChild(shown.picker.contentItem, "playlistPickerRowMain").activate()
            tryVerify(() => !shown.picker.visible)
            compare(shown.answers, [""])

            shown = openPicker(anchor)
            findChild(shown.picker.contentItem, "livePickerAddPlaylist").activate()
            tryVerify(() => !shown.picker.visible)
            compare(shown.answers, ["__add_playlist__"])
        }

        function test_upFromTheRailAndTheColumnReachesTheModeChip() {
            const screen = makeScreen(1000)
            tryVerify(() => findChild(screen, "liveThreePanes") !== null)
            const chip = findChild(screen, "liveChip0")
            const railSearch = findChild(findChild(screen, "liveRail"), "liveCatSearch")
            tryVerify(() => railSearch.visible)

            // The rail's leave-up: the playlist switcher, hidden without playlists, so the chip.
            verify(DpadFocus.moveFocus(railSearch.buttonItem))
            keyClick(Qt.Key_Up)
            tryVerify(() => chip.activeFocus)

            // Up from the column's top climbs to the chip of the current mode.
            const column = findChild(screen, "liveColumn")
            verify(DpadFocus.moveFocus(column.searchField.buttonItem))
            keyClick(Qt.Key_Up)
            tryVerify(() => chip.activeFocus)

            // Reminders mode: its chip.
            screen.controller.selectMode(LiveScreenController.Reminders)
            tryVerify(() => findChild(screen, "upcomingRemindersView") !== null)
            verify(DpadFocus.moveFocus(railSearch.buttonItem))
            keyClick(Qt.Key_Up)
            tryVerify(() => findChild(screen, "liveChip4").activeFocus)
        }

        // Each header section stands over its pane: the playlists over the rail, All Channels
        // over the column, the mode chips over the preview.
        function test_theHeaderMirrorsWithThePanesOnARightToLeftPage() {
            const page = createTemporaryObject(mirroredComponent, root)
            const screen = page.screen
            tryCompare(screen.controller, "body", LiveScreenController.Browser)
            tryVerify(() => findChild(screen, "liveThreePanes") !== null)
            const span = (item) => {
                const left = item.mapToItem(screen, 0, 0).x
                return { left: left, right: left + item.width }
            }
            const rail = span(findChild(screen, "liveRail"))
            const column = span(findChild(screen, "liveMiddle"))
            const preview = span(findChild(screen, "livePreview"))
            verify(rail.left > column.left && column.left > preview.left, "the panes run from the right")
            const over = (name, pane) => {
                const item = span(findChild(screen, name))
                verify(item.left >= pane.left - 1 && item.right <= pane.right + 1,
                       name + " spans " + item.left + " to " + item.right + ", its pane " + pane.left + " to " + pane.right)
            }
            over("livePlaylistBox", rail)
            over("liveChip0", column)
            over("liveHeaderChips", preview)
            const chips = findChild(screen, "liveHeaderChips")
            const modes = screen.controller.modeChips
            verify(modes.length >= 2)
            const first = span(findChild(chips, "liveChip" + modes[0].mode))
            const second = span(findChild(chips, "liveChip" + modes[1].mode))
            verify(second.right <= first.left, "the chips run from the right too: " + second.right + " / " + first.left)
        }

        // Each arrow goes to the pane that lies that way on screen: the rail, the column and the
        // preview run from the left, or from the right on a mirrored page.
        function test_theArrowsCrossThePanesTheWayTheyPoint_data() {
            return [
                { tag: "left to right", mirrored: false, toPreview: Qt.Key_Right, toRail: Qt.Key_Left },
                { tag: "right to left", mirrored: true, toPreview: Qt.Key_Left, toRail: Qt.Key_Right },
            ]
        }
        function test_theArrowsCrossThePanesTheWayTheyPoint(data) {
            const screen = data.mirrored ? createTemporaryObject(mirroredComponent, root).screen : makeScreen(1000)
            tryCompare(screen.controller, "body", LiveScreenController.Browser)
            tryVerify(() => findChild(screen, "liveThreePanes") !== null)
            const rail = findChild(screen, "liveRail")
            const column = findChild(screen, "liveColumn")
            const pane = findChild(screen, "livePreview")
            const railSearch = findChild(rail, "liveCatSearch")
            tryVerify(() => column.columnModel.count > 0 && railSearch.visible)
            const inColumn = () => column.listView.activeFocus

            verify(column.focusFirstRow())
            tryVerify(() => pane.fullscreenButton.visible)
            keyClick(data.toPreview)
            tryVerify(() => pane.fullscreenButton.activeFocus, 1000, "the column's arrow towards the preview")
            keyClick(data.toRail)
            tryVerify(inColumn, 1000, "the full-screen button's arrow towards the column")

            verify(DpadFocus.moveFocus(pane.epgPill))
            keyClick(data.toRail)
            tryVerify(inColumn, 1000, "the pill's arrow towards the column")

            keyClick(data.toRail)
            tryVerify(() => rail.activeFocus && !inColumn(), 1000, "the column's arrow towards the rail")
            verify(DpadFocus.moveFocus(railSearch.buttonItem))
            keyClick(data.toRail)
            verify(!inColumn(), "the rail's arrow away from the column stays out of it")
            keyClick(data.toPreview)
            tryVerify(inColumn, 1000, "the rail's arrow towards the column")
        }

        // The arrow from the rail towards the middle enters the reminders and, from there, goes on
        // to the preview; the opposite one gives the rail the focus back, on a mirrored page too.
        function test_theRemindersPaneTakesTheRailsArrowAndGivesItBack_data() {
            return [
                { tag: "left to right", mirrored: false, fromRail: Qt.Key_Right, toRail: Qt.Key_Left },
                { tag: "right to left", mirrored: true, fromRail: Qt.Key_Left, toRail: Qt.Key_Right },
            ]
        }
        function test_theRemindersPaneTakesTheRailsArrowAndGivesItBack(data) {
            ReactiveProbe.setUpcomingReminders([{ title: "Late news", minutesAhead: 30, streamId: "3", name: "Channel 3" }])
            const screen = data.mirrored ? createTemporaryObject(mirroredComponent, root).screen : makeScreen(1000)
            tryCompare(screen.controller, "body", LiveScreenController.Browser)
            screen.controller.selectMode(LiveScreenController.Reminders)
            tryCompare(screen.controller, "middleIsReminders", true)
            const first = findChild(screen, "liveFirstReminder")
            tryVerify(() => first !== null && first.visible)
            const channel = ReactiveProbe.liveChannel("12", "Channel 12", "")
            screen.controller.tapChannel(channel, [channel], 0)
            const fullscreen = findChild(screen, "livePreview").fullscreenButton
            tryVerify(() => fullscreen.visible)
            const railSearch = findChild(findChild(screen, "liveRail"), "liveCatSearch")
            verify(DpadFocus.moveFocus(railSearch.buttonItem))
            keyClick(data.fromRail)
            tryVerify(() => first.activeFocus)
            keyClick(data.toRail)
            tryVerify(() => !first.activeFocus && findChild(screen, "liveRail").activeFocus)
            verify(DpadFocus.moveFocus(first))
            keyClick(data.fromRail)
            tryVerify(() => fullscreen.activeFocus)
            ReactiveProbe.setUpcomingReminders([])
        }
    }
}
