// Not "ComponentBehavior: Bound": the list makes its header outside this file's context, which
// Qt refuses for bound components.
import QtQuick
import QtQuick.Controls
import ZelvoView

// The recordings: the storage banner above a list of the running record-nows, the bookings and
// the finished files. `embedded` is the Live tab's form, without a page of its own, where nothing
// takes the focus by itself but a running record-now's stop button.
FocusScope {
    id: screen

    property bool embedded: false
    readonly property RecordingsScreenController controller: state_
    // Set once the first finished row took the focus by itself: it does so once per screen.
    property bool rowAutofocused: false

    // Up from the topmost focusable, for the host to take the focus back.
    signal leaveUp()

    // Focuses the first focusable of the list; false when there is none.
    function focusFirst(): bool {
        const header = headerFocusables()
        if (header.length > 0) {
            header[0].forceActiveFocus()
            return true
        }
        return focusRow(0)
    }

    function focusRow(row: int): bool {
        if (state_.listState !== RecordingsScreenController.Rows || row < 0 || row >= list.count)
            return false
        list.positionViewAtIndex(row, ListView.Contain)
        const item = list.itemAtIndex(row) as RecordingsScreenRow
        if (!item)
            return false
        item.focusMain()
        return true
    }

    // The stop buttons, then the bookings, as they stand in the header.
    function headerFocusables(): list<Item> {
        const items = []
        const header = list.headerItem as RecordingsScreenHeader
        if (!header)
            return items
        for (let i = 0; i < header.activeCount; ++i) {
            const banner = header.activeAt(i)
            if (banner)
                items.push(banner.stopButton)
        }
        for (let i = 0; i < header.scheduledCount; ++i) {
            const row = header.scheduledAt(i)
            if (row)
                items.push(row)
        }
        return items
    }

    function moveInHeader(from: Item, step: int) {
        const items = headerFocusables()
        const at = items.indexOf(from)
        const next = at + step
        if (next < 0)
            screen.leaveUp()
        else if (next < items.length)
            items[next].forceActiveFocus()
        else
            focusRow(0)
        screen.toStart()
    }

    // The top of the list, its inset included.
    function toStart() { list.contentY = list.originY - list.topMargin }

    function keepHeaderInView() {
        for (let i = 0; i < list.count; ++i) {
            const row = list.itemAtIndex(i)
            if (row && row.activeFocus)
                return
        }
        screen.toStart()
    }

    // Up and Down from a finished row: the next row, or from the first the header's last
    // focusable, or the host.
    function stepFromRow(row: int, step: int) {
        if (row + step >= 0) {
            focusRow(row + step)
            return
        }
        const items = headerFocusables()
        if (items.length > 0) {
            items[items.length - 1].forceActiveFocus()
            screen.toStart()
        } else {
            screen.leaveUp()
        }
    }

    // Standalone with nothing running or booked, the first finished row takes the focus once,
    // after the frame that shows it.
    function autofocusFirstRow() {
        if (screen.rowAutofocused || list.count === 0 || !state_.firstRowAutofocus)
            return
        screen.rowAutofocused = true
        Qt.callLater(screen.focusRow, 0)
    }

    // Whether the user's focus already stands on one of the screen's controls: a record-now
    // that begins then (a booking starting) leaves it there.
    function focusOnControl(): bool {
        const focused = screen.Window.activeFocusItem
        if (!focused || focused === list || focused === screen)
            return false
        for (let item = focused; item; item = item.parent) {
            if (item === screen)
                return true
        }
        return false
    }

    // A focus node by its name; a node that shows nowhere is left alone.
    function focusNode(node: string) {
        if (node === "recordings-first-row") {
            focusRow(0)
            return
        }
        for (const item of headerFocusables()) {
            if (item.objectName === node) {
                item.forceActiveFocus()
                screen.toStart()
                return
            }
        }
    }

    RecordingsScreenController {
        id: state_
        embedded: screen.embedded
        view: screen
        onFocusRequested: node => Qt.callLater(screen.focusNode, node)
        onListChanged: screen.autofocusFirstRow()
    }

    RecordingsScreenStorageBanner {
        id: banner
        objectName: "storageBanner"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 16
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        controller: state_
    }

    Item {
        id: listArea
        anchors.top: banner.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "recordingsLoading"
            anchors.centerIn: parent
            running: visible
            visible: state_.listState === RecordingsScreenController.Loading
        }

        EmptyState {
            objectName: "recordingsFailed"
            anchors.fill: parent
            visible: state_.listState === RecordingsScreenController.Failed
            icon: "error_outline"
            title: AppStringsX.tr("recording_failed")
        }

        Column {
            objectName: "recordingsEmpty"
            anchors.centerIn: parent
            width: parent.width
            visible: state_.listState === RecordingsScreenController.Empty
            EmptyState {
                width: parent.width
                icon: "fiber_manual_record"
                title: AppStringsX.tr("no_recordings")
                message: AppStringsX.tr("no_recordings_hint")
            }
            RecordingsScreenNote {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, parent.width - 48)
                text: state_.pcNote
            }
        }

        ListView {
            id: list
            objectName: "recordingsList"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            topMargin: 24
            bottomMargin: 56
            visible: state_.listState === RecordingsScreenController.Rows
            clip: true
            spacing: 8
            // No current row: a current item would take the focus from the header's buttons
            // once the rows are laid out. The rows move the focus themselves.
            currentIndex: -1
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            model: state_.recordings
            focus: true
            onCountChanged: screen.autofocusFirstRow()

            header: RecordingsScreenHeader {
                width: ListView.view ? ListView.view.width : 0
                controller: state_
                onMove: (from, step) => screen.moveInHeader(from, step)
                onAutofocus: item => {
                    if (!screen.focusOnControl())
                        item.forceActiveFocus()
                }
                // A header that grows (a record-now began, the bookings came) pushes itself up
                // out of view: the list keeps its rows where they were.
                onHeightChanged: screen.keepHeaderInView()
            }

            delegate: RecordingsScreenRow {
                id: row
                width: ListView.view.width
                onPlayRequested: state_.play(row.index)
                onKeepToggled: state_.toggleKept(row.index)
                onDeleteRequested: state_.deleteRecording(row.index)
                onStep: step => screen.stepFromRow(row.index, step)
            }
        }
    }
}
