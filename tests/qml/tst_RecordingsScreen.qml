pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The recordings screen over a real recorder and library on a temporary folder, a fake clock
// and free bytes the test sets; bookings and record-nows in the in-memory recorder.
Item {
    id: root
    width: 900
    height: 700

    Component {
        id: pageComponent
        RecordingsScreenPage { width: root.width; height: root.height }
    }
    Component {
        id: embeddedComponent
        RecordingsScreen { width: root.width; height: root.height; embedded: true }
    }
    // A right-to-left page: the root mirrors its layout and every child inherits it.
    Component {
        id: mirroredComponent
        Item {
            width: root.width
            height: root.height
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            property alias page: mirroredPage
            RecordingsScreenPage { id: mirroredPage; anchors.fill: parent }
        }
    }

    readonly property real hourMs: 3600 * 1000
    readonly property real dayMs: 24 * hourMs
    readonly property color amber: "#FFB020"
    readonly property color red: "#E23B3B"

    TestCase {
        name: "RecordingsScreen"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function focused(): Item { return root.Window.window.activeFocusItem }
        function focusedName(): string { return focused() ? focused().objectName : "" }

        function openPage(): RecordingsScreenPage {
            const page = createTemporaryObject(pageComponent, root)
            verify(page)
            page.forceActiveFocus()
            return page
        }
        function rows(screen: Item): ListView { return findChild(screen, "recordingsList") }
        function row(screen: Item, index: int): Item {
            const list = rows(screen)
            return list ? list.itemAtIndex(index) : null
        }
        function waitRows(screen: RecordingsScreen, count: int) {
            tryCompare(screen.controller, "listState", RecordingsScreenController.Rows)
            tryCompare(screen.controller.recordings, "count", count)
            tryVerify(() => row(screen, 0) !== null)
        }
        function text(item: Item, name: string): string { return findChild(item, name).text }

        function test_the_banner_follows_the_free_bytes_data() {
            return [
                { tag: "3 GiB", free: 3221225472, kind: RecordingsScreenController.Room,
                  title: "About 38min of recording left",
                  body: "Recordings are saved on this computer in the ZelvoView folder in your Videos folder" },
                { tag: "one byte less", free: 3221225471, kind: RecordingsScreenController.Low,
                  title: "Storage is filling up", body: "About 38min of recording left (3.0 GB free on this computer)." },
                { tag: "2,000,000,000", free: 2000000000, kind: RecordingsScreenController.Low,
                  title: "Storage is filling up", body: "About 20min of recording left (1.9 GB free on this computer)." },
                { tag: "500,000,000", free: 500000000, kind: RecordingsScreenController.NoSpace, title: "",
                  body: "Not enough space to record on this computer." },
            ]
        }
        function test_the_banner_follows_the_free_bytes(data) {
            RecordingsScene.setUp(data.free)
            const screen = openPage().screen
            const banner = findChild(screen, "storageBanner")
            tryCompare(screen.controller, "bannerKind", data.kind)
            compare(text(banner, "storageTitle"), data.title)
            verify(text(banner, "storageBody").startsWith(data.body), text(banner, "storageBody"))
            compare(findChild(banner, "storageBox").visible, data.kind !== RecordingsScreenController.Room)
            if (data.kind === RecordingsScreenController.Low)
                compare(findChild(banner, "storageTitle").color, Qt.color("#E0A33A"))
            if (data.kind === RecordingsScreenController.NoSpace)
                compare(findChild(banner, "storageBody").color, Qt.color("white"))
            // Nothing recorded: the empty state and the note, the banner still above.
            tryCompare(screen.controller, "listState", RecordingsScreenController.Empty)
            verify(findChild(screen, "recordingsEmpty").visible)
            verify(banner.visible)
        }

        function test_rows_read_kept_until_the_kept_set_is_read_then_count_down() {
            RecordingsScene.setUp(50e9)
            RecordingsScene.holdKept()
            RecordingsScene.addFile("Older_2026-03-01_2100.ts", 8 * root.dayMs + 23 * root.hourMs)
            RecordingsScene.addFile("Newer_2026-03-03_2100.ts", 6 * root.dayMs + 12 * root.hourMs)
            const screen = openPage().screen
            waitRows(screen, 2)
            const newer = row(screen, 0)
            const older = row(screen, 1)
            compare(text(newer, "recordingName"), "Newer_2026-03-03_2100")
            compare(text(newer, "recordingRetention"), "Kept")
            compare(text(older, "recordingRetention"), "Kept")
            compare(findChild(older, "recordingRetention").color, Qt.color("#1DB954"))
            verify(text(newer, "recordingDetails").startsWith("03-03-26 · 21:00 · "), text(newer, "recordingDetails"))

            RecordingsScene.releaseKept()
            tryCompare(findChild(older, "recordingRetention"), "text", "Deletes in 2 days")
            compare(findChild(older, "recordingRetention").color, root.amber)
            compare(text(newer, "recordingRetention"), "Deletes in 4 days")
            compare(findChild(newer, "recordingRetention").color, ZelvoTheme.textTertiary)

            // The padlock keeps the file; the row is the same row, now green.
            findChild(newer, "recordingKeep:0").forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(findChild(newer, "recordingRetention"), "text", "Kept")
            compare(row(screen, 0), newer)
            compare(focused(), findChild(newer, "recordingKeep:0"))
        }

        function test_a_running_booking_reads_recording_now_and_asks_before_it_is_cancelled() {
            RecordingsScene.setUp(50e9)
            RecordingsScene.addBooking("Late film", -10 * 60000, 90 * 60000)
            RecordingsScene.addBooking("Morning news", 2 * root.hourMs, 45 * 60000)
            const screen = openPage().screen
            tryCompare(screen.controller.scheduled, "count", 2)
            const running = findChild(screen, "scheduledRow:0")
            compare(text(running, "scheduledSubLine"), "Recording now · 1h 30m")
            compare(findChild(running, "scheduledSubLine").color, root.red)
            verify(text(findChild(screen, "scheduledRow:1"), "scheduledSubLine").endsWith(" · 45m"))
            verify(findChild(screen, "scheduledHeading").visible)
            // Standalone with bookings, no row takes the focus by itself.
            wait(0)
            verify(!findChild(screen, "scheduledRow:0").activeFocus)

            running.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(root.Window.window, "activeFocusItem", findChild(root.Window.window.contentItem, "dismissButton"))
            compare(focused().label, "Keep")
            keyClick(Qt.Key_Escape)
            tryCompare(root.Window.window, "activeFocusItem", running)
            compare(RecordingsScene.bookingCount(), 2)

            keyClick(Qt.Key_Return)
            tryVerify(() => focusedName() === "dismissButton")
            keyClick(Qt.Key_Right)
            compare(focused().label, "Cancel recording")
            verify(focused().danger)
            keyClick(Qt.Key_Return)
            tryCompare(screen.controller.scheduled, "count", 1)
            compare(RecordingsScene.bookingCount(), 1)
            compare(text(findChild(screen, "scheduledRow:0"), "scheduledTitle"), "Morning news")
        }

        function test_a_booked_record_now_shows_once_and_its_clock_runs_on_the_fake_clock() {
            RecordingsScene.setUp(50e9)
            const path = RecordingsScene.addFile("News 24_2026-03-05_2107.ts", 0)
            RecordingsScene.addBooking("News 24", -3599000, 6 * root.hourMs, 7)
            RecordingsScene.addActive(7, "News 24", 3599, path)
            const screen = createTemporaryObject(embeddedComponent, root)
            waitRows(screen, 1)
            compare(screen.controller.actives.count, 1)
            compare(screen.controller.scheduled.count, 0)
            verify(!findChild(screen, "scheduledHeading").visible)
            const banner = findChild(screen, "activeBanner:0")
            compare(text(banner, "activeSubLine"), "Recording now · 59:59")
            // The file being written shows the same running clock.
            verify(text(row(screen, 0), "recordingDetails").includes(" · 59:59 · "), text(row(screen, 0), "recordingDetails"))
            verify(screen.controller.tickerRunning)
            // Embedded, the running record-now's stop button takes the focus.
            tryCompare(root.Window.window, "activeFocusItem", banner.stopButton)

            const firstRow = row(screen, 0)
            RecordingsScene.advance(6000)
            compare(text(banner, "activeSubLine"), "Recording now · 1:00:05")
            verify(text(firstRow, "recordingDetails").includes(" · 1:00:05 · "))
            // Ticks change texts only: the same delegates, the focus where it was.
            compare(findChild(screen, "activeBanner:0"), banner)
            compare(row(screen, 0), firstRow)
            compare(focused(), banner.stopButton)
        }

        function test_stopping_moves_the_focus_to_the_next_stop_button_then_the_first_row() {
            RecordingsScene.setUp(50e9)
            RecordingsScene.addFiles(20)
            RecordingsScene.addActive(1, "News 24", 120)
            RecordingsScene.addActive(2, "Sport 1", 60)
            RecordingsScene.addBooking("Morning news", 2 * root.hourMs, 45 * 60000, 100)
            const screen = openPage().screen
            waitRows(screen, 20)
            tryCompare(screen.controller.actives, "count", 2)
            tryCompare(screen.controller.scheduled, "count", 1)
            tryVerify(() => focusedName() === "rec-stop-1")
            // The header grew as the bookings came: the focused button is still in view.
            const list = rows(screen)
            tryVerify(() => {
                const y = focused().mapToItem(list, 0, 0).y
                return y >= 0 && y + focused().height <= list.height
            })

            keyClick(Qt.Key_Return)
            tryCompare(screen.controller.actives, "count", 1)
            tryVerify(() => focusedName() === "rec-stop-2")
            compare(RecordingsScene.stopped(), [1])
            compare(RecordingsScene.snacks(), ["Recording stopped · News 24"])

            keyClick(Qt.Key_Return)
            tryCompare(screen.controller.actives, "count", 0)
            tryVerify(() => focusedName() === "recordings-first-row")
            compare(focused(), row(screen, 0).mainArea)
            verify(!screen.controller.tickerRunning)
            compare(RecordingsScene.snacks(), ["Recording stopped · News 24", "Recording stopped · Sport 1"])
        }

        function test_standalone_and_idle_the_first_row_has_the_focus_embedded_nothing() {
            RecordingsScene.setUp(50e9)
            RecordingsScene.addFiles(3)
            const page = openPage()
            waitRows(page.screen, 3)
            tryVerify(() => focusedName() === "recordings-first-row")
            compare(focused(), row(page.screen, 0).mainArea)
            keyClick(Qt.Key_Down)
            compare(focused(), row(page.screen, 1).mainArea)
            keyClick(Qt.Key_Up)
            keyClick(Qt.Key_Up)
            compare(focusedName(), "backButton")
            page.destroy()

            const embedded = createTemporaryObject(embeddedComponent, root)
            root.forceActiveFocus()
            waitRows(embedded, 3)
            wait(0)
            verify(!embedded.activeFocus)
            verify(!row(embedded, 0).mainArea.activeFocus)
            verify(embedded.focusFirst())
            compare(focused(), row(embedded, 0).mainArea)
        }

        function test_a_record_now_that_begins_later_leaves_the_focus_on_its_row() {
            RecordingsScene.setUp(50e9)
            RecordingsScene.addFiles(3)
            const page = openPage()
            waitRows(page.screen, 3)
            tryVerify(() => focusedName() === "recordings-first-row")
            keyClick(Qt.Key_Down)
            const second = row(page.screen, 1).mainArea
            compare(focused(), second)

            // A booking starts while the user reads the list.
            RecordingsScene.addActive(5, "News 24", 10)
            tryVerify(() => findChild(page.screen, "activeBanner:0") !== null)
            wait(0)
            wait(0)
            compare(focused(), second)
        }

        function test_every_opening_lists_the_folder_and_the_free_space_afresh() {
            RecordingsScene.setUp(50e9)
            RecordingsScene.addFile("First_2026-03-01_2100.ts", root.hourMs)
            const first = openPage()
            waitRows(first.screen, 1)
            compare(first.screen.controller.bannerKind, RecordingsScreenController.Room)
            first.destroy()

            RecordingsScene.addFile("Second_2026-03-02_2100.ts", 0)
            RecordingsScene.setFreeBytes(2e9)
            const again = openPage()
            tryCompare(again.screen.controller.recordings, "count", 2)
            tryCompare(again.screen.controller, "bannerKind", RecordingsScreenController.Low)
        }

        function test_delete_asks_with_cancel_focused_then_removes_the_file_and_its_row() {
            RecordingsScene.setUp(50e9)
            const gone = RecordingsScene.addFile("Gone_2026-03-02_2100.ts", root.hourMs)
            const stays = RecordingsScene.addFile("Stays_2026-03-01_2100.ts", 2 * root.hourMs)
            const screen = openPage().screen
            waitRows(screen, 2)
            tryVerify(() => focusedName() === "recordings-first-row")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            compare(focusedName(), "recordingDelete:0")
            keyClick(Qt.Key_Return)
            tryVerify(() => focusedName() === "dismissButton")
            compare(focused().label, "Cancel")
            compare(findChild(root.Window.window.contentItem, "dialogTitle").text, "Delete recording?")
            compare(findChild(root.Window.window.contentItem, "dialogContent").text, "Gone_2026-03-02_2100")
            keyClick(Qt.Key_Return)
            tryVerify(() => focusedName() === "recordingDelete:0")
            verify(RecordingsScene.exists(gone))

            keyClick(Qt.Key_Return)
            tryVerify(() => focusedName() === "dismissButton")
            keyClick(Qt.Key_Right)
            compare(focused().label, "Delete")
            keyClick(Qt.Key_Return)
            tryCompare(screen.controller.recordings, "count", 1)
            verify(!RecordingsScene.exists(gone))
            verify(RecordingsScene.exists(stays))
            tryVerify(() => row(screen, 0) && text(row(screen, 0), "recordingName") === "Stays_2026-03-01_2100")
        }

        function test_mirrored_the_row_buttons_stand_on_the_left_and_keys_follow() {
            RecordingsScene.setUp(50e9)
            RecordingsScene.addFile("Film_2026-03-01_2100.ts", root.hourMs)
            const holder = createTemporaryObject(mirroredComponent, root)
            holder.page.forceActiveFocus()
            const screen = holder.page.screen
            waitRows(screen, 1)
            tryVerify(() => focusedName() === "recordings-first-row")
            const first = row(screen, 0)
            const main = first.mainArea
            const bin = findChild(first, "recordingDelete:0")
            verify(bin.mapToItem(root, 0, 0).x < main.mapToItem(root, 0, 0).x)
            verify(bin.mapToItem(root, 0, 0).x >= 0)
            const title = findChild(holder.page, "pageTitle")
            verify(title.mapToItem(root, 0, 0).x + title.width <= root.width)
            // Left goes towards the buttons, as they stand.
            keyClick(Qt.Key_Left)
            compare(focusedName(), "recordingKeep:0")
        }
    }
}
