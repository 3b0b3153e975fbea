pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The recording bar over the real recorder on a temporary folder, the real relay and paced
// stand-in channels on loopback, on a fake clock: its room, its ticker, its chips and their
// sheet, and the player it closes when a recording takes the line. The page stands in for a
// shell tab: a content row above, the bar below, Down and Up between them.
Item {
    id: root
    width: 900
    height: 600

    property int liveTabRequests: 0

    Component {
        id: playerStub
        FocusScope {
            objectName: "playerStub"
            property QtObject launch
            focus: true
        }
    }

    Component {
        id: tabPage
        FocusScope {
            id: page
            property alias bar: recordingBar
            property alias content: contentRow
            focus: true
            Column {
                anchors.fill: parent
                FocusScope {
                    id: tab
                    width: parent ? parent.width : 0
                    height: parent ? parent.height - recordingBar.height : 0
                    focus: true
                    Keys.onDownPressed: (event) => event.accepted = recordingBar.focusFirstChip()
                    ZelvoFocusable {
                        id: contentRow
                        objectName: "contentRow"
                        focus: true
                        width: 200
                        height: 40
                    }
                }
                RecordingBar {
                    id: recordingBar
                    width: parent ? parent.width : 0
                    clock: RecordingBarScene.clock
                    onLiveTabRequested: root.liveTabRequests++
                    onFocusReleased: tab.forceActiveFocus()
                    Keys.onUpPressed: (event) => {
                        tab.forceActiveFocus()
                        event.accepted = true
                    }
                }
            }
        }
    }

    Component {
        id: host
        ZelvoNavigator {
            property bool mirrored: false
            anchors.fill: parent
            root: true
            focus: true
            initialPage: tabPage
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
        }
    }

    TestCase {
        id: test
        name: "RecordingBar"
        when: windowShown

        property ZelvoNavigator view

        function make(mirrored: bool): Item {
            verify(RecordingBarScene.setUp(playerStub), "ffmpeg could not make the stand-in stream")
            root.liveTabRequests = 0
            view = createTemporaryObject(host, root, { mirrored: mirrored })
            const page = view.navigator.currentRoute.item
            page.content.forceActiveFocus()
            waitForRendering(page)
            return page
        }
        function focused(): Item { return root.Window.activeFocusItem }
        function chips(page: Item): ListView { return findChild(page.bar, "recordingChips") }
        function chip(page: Item, index: int): Item {
            const list = chips(page)
            list.forceLayout()
            return list.itemAtIndex(index)
        }
        function text(item: QtObject, name: string): string { return named(item, name).text }
        // `name` in an item, or in a popup's content.
        function named(item: QtObject, name: string): Item {
            return findChild(item.contentItem !== undefined && !(item instanceof Item) ? item.contentItem : item, name)
        }
        function popup(name: string): QtObject { return RecordingBarScene.popup(root, name) }
        function openedPopup(name: string): QtObject {
            tryVerify(() => popup(name) !== null && popup(name).opened, 3000, name + " opens")
            return popup(name)
        }
        // Moves the clock a second at a time, as the ticker's period.
        function seconds(n: int) {
            for (let i = 0; i < n; ++i)
                RecordingBarScene.advance(1000)
        }
        function recordNow(id: string, title: string) {
            verify(RecordingBarScene.recordNow(id, title), "the record-now of " + title + " started")
        }
        // A booking that starts after `lead` seconds, its capture written, then re-attached on
        // the next tick.
        function bookAndAdopt(title: string, id: string, lead: int) {
            verify(RecordingBarScene.book(title, id, lead * 1000, 600000))
            seconds(lead)
            verify(RecordingBarScene.waitForCaptures(1))
            seconds(1)
            tryVerify(() => RecordingBarScene.activeCount() === 1, 5000, "the booking was re-attached")
        }

        function cleanup() {
            const sheet = popup("recordingBarSheet")
            if (sheet && sheet.opened)
                sheet.close()
            const dialog = popup("recordingTookLineDialog")
            if (dialog && dialog.opened)
                dialog.close()
        }

        function test_nothing_recorded_or_booked_takes_no_room_and_runs_no_ticker() {
            const page = make(false)
            compare(page.bar.height, 0)
            verify(!page.bar.visible)
            verify(!page.bar.controller.tickerRunning)
            keyClick(Qt.Key_Down)
            verify(page.content.activeFocus, "Down from the content finds no bar")
        }

        // Booked for later: nothing shows, the ticker runs, and the chip is there within a
        // second of the start. Its sheet offers no Watch, Stop has the focus; stopping says so
        // once the stop is done and the bar goes.
        function test_a_booking_shows_at_its_start_and_its_sheet_stops_it() {
            const page = make(false)
            verify(RecordingBarScene.book("Late Film", "silent", 3000, 600000))
            tryVerify(() => page.bar.controller.tickerRunning, 2000, "a booking arms the ticker")
            compare(page.bar.height, 0)
            seconds(2)
            compare(page.bar.controller.chips.count, 0, "not before its start")
            seconds(1)
            tryCompare(page.bar.controller.chips, "count", 1)
            compare(page.bar.height, 44)
            const first = chip(page, 0)
            compare(text(first, "recordingChipTitle"), "Late Film")
            compare(text(first, "recordingChipElapsed"), "· 00:00")

            keyClick(Qt.Key_Down)
            verify(first.activeFocus, "Down from the content's last row lands on the chip")
            keyClick(Qt.Key_Return)
            const sheet = openedPopup("recordingBarSheet")
            compare(text(sheet, "recordingSheetHeading"), "Recording now · Late Film")
            verify(!named(sheet, "recordingSheetWatch").visible, "a booking has no relay to watch")
            const stop = named(sheet, "recordingSheetStop")
            verify(stop.activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => RecordingBarScene.snacks().indexOf("Recording stopped · Late Film") >= 0, 5000,
                      "the notice follows the stop: " + RecordingBarScene.snacks())
            tryCompare(page.bar.controller.chips, "count", 0)
            compare(page.bar.height, 0)
        }

        // A record-now is also listed among the running bookings: one chip. The ticker moves
        // its clock text without taking the focus off it; Up goes back to the content.
        function test_a_record_now_shows_once_and_keeps_the_focus_while_its_clock_runs() {
            const page = make(false)
            recordNow("1", "Channel One")
            tryCompare(page.bar.controller.chips, "count", 1)
            seconds(2)
            compare(page.bar.controller.chips.count, 1, "not again as a running booking")
            keyClick(Qt.Key_Down)
            const held = chip(page, 0)
            verify(held.activeFocus)
            const before = text(held, "recordingChipElapsed")
            seconds(3)
            tryVerify(() => text(held, "recordingChipElapsed") !== before, 2000, "the clock moved on from " + before)
            verify(held.activeFocus, "the same chip still has the focus")
            compare(chip(page, 0), held)
            keyClick(Qt.Key_Up)
            verify(page.content.activeFocus, "Up returns to the content")
        }

        // Watch is focused first and opens the relay; leaving the player lands on the Live tab's
        // channel. The focus is back on the chip while the sheet is gone.
        function test_a_record_nows_sheet_watches_the_relay() {
            const page = make(false)
            recordNow("1", "Channel One")
            tryCompare(page.bar.controller.chips, "count", 1)
            const relay = RecordingBarScene.activeRelay(0)
            verify(relay !== "", "the record-now has a relay")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            let sheet = openedPopup("recordingBarSheet")
            verify(named(sheet, "recordingSheetWatch").activeFocus, "Watch first")
            keyClick(Qt.Key_Escape)
            tryVerify(() => !sheet.opened)
            tryVerify(() => chip(page, 0).activeFocus, 2000, "back on the chip after the sheet")

            keyClick(Qt.Key_Return)
            sheet = openedPopup("recordingBarSheet")
            keyClick(Qt.Key_Return)
            tryVerify(() => RecordingBarScene.playerUrl() === relay, 5000, "the player plays the relay")
            compare(RecordingBarScene.previewRequest(), "<none>", "the Live tab is asked only after the player")
            view.navigator.pop()
            tryCompare(root, "liveTabRequests", 1)
            compare(RecordingBarScene.previewRequest(), "1")
        }

        function test_stopping_a_record_now_says_so_and_the_bar_goes() {
            const page = make(false)
            recordNow("1", "Channel One")
            tryCompare(page.bar.controller.chips, "count", 1)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            const sheet = openedPopup("recordingBarSheet")
            keyClick(Qt.Key_Down)
            verify(named(sheet, "recordingSheetStop").activeFocus)
            keyClick(Qt.Key_Return)
            tryVerify(() => RecordingBarScene.snacks().indexOf("Recording stopped · Channel One") >= 0, 5000,
                      "notice: " + RecordingBarScene.snacks())
            tryCompare(page.bar, "height", 0)
            // The stop is asked for at once; the capture ends on its own after that.
            tryVerify(() => RecordingBarScene.capturing() === 0, 5000, "the capture ends after the stop")
            tryVerify(() => page.content.activeFocus, 2000, "the focus goes back to the content once the bar has gone")
        }

        // A booking that starts while the player shows another channel of the one-stream line
        // takes the line: the player closes and the dialog says why; its Watch, focused first,
        // plays the recording.
        function test_a_booking_that_takes_the_players_line_closes_the_player() {
            const page = make(false)
            RecordingBarScene.showPlayer(page.bar, "3", "Channel Three")
            tryVerify(() => RecordingBarScene.playerOnScreen(), 3000, "the player is on screen")
            bookAndAdopt("Film Two", "2", 2)
            const dialog = openedPopup("recordingTookLineDialog")
            verify(!RecordingBarScene.playerOnScreen(), "the player was closed")
            compare(text(dialog, "tookLineTitle"), "Recording has started")
            compare(text(dialog, "tookLineBody"),
                    "Film Two is recording and your line allows one stream at a time, so live TV has stopped. "
                    + "You can watch the recording as it records, or use News Hub, Sports Hub, Radio, Podcasts and Audiobooks.")
            verify(named(dialog, "watchButton").activeFocus, "Watch first: the recording has a relay")
            keyClick(Qt.Key_Return)
            const relay = RecordingBarScene.activeRelay(0)
            tryVerify(() => RecordingBarScene.playerUrl() === relay, 5000, "Watch plays the recording's relay")
        }

        // The same channel: the recording's relay carries it, so the line is not taken.
        function test_a_booking_of_the_channel_on_screen_leaves_the_player() {
            const page = make(false)
            RecordingBarScene.showPlayer(page.bar, "2", "Channel Two")
            tryVerify(() => RecordingBarScene.playerOnScreen(), 3000, "the player is on screen")
            bookAndAdopt("Channel Two", "2", 2)
            seconds(1)
            verify(RecordingBarScene.playerOnScreen(), "the player stays")
            verify(popup("recordingTookLineDialog") === null)
        }

        // Right to left: the chips start at the right edge, and the sheet's texts and rows
        // start at the right too.
        function test_right_to_left_mirrors_the_bar_and_its_sheet() {
            AppStringsX.setLanguage("ar")
            try {
                const page = make(true)
                recordNow("1", "Channel One")
                tryCompare(page.bar.controller.chips, "count", 1)
                const first = chip(page, 0)
                const x = first.mapToItem(page.bar, 0, 0).x
                verify(x + first.width > page.bar.width - 24, "the chip starts at the right: x " + x)
                first.forceActiveFocus()
                keyClick(Qt.Key_Return)
                const sheet = openedPopup("recordingBarSheet")
                const heading = named(sheet, "recordingSheetHeading")
                compare(heading.effectiveHorizontalAlignment, Text.AlignRight)
                const watch = named(sheet, "recordingSheetWatch")
                const label = findChild(watch, "entryLabel")
                verify(label.mapToItem(watch, 0, 0).x > watch.width / 2, "the row starts at the right")
            } finally {
                AppStringsX.setLanguage("")
            }
        }
    }
}
