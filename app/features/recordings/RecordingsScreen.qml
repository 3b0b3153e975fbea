pragma ComponentBehavior: Bound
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
            list.currentIndex = -1
            header[0].forceActiveFocus()
            return true
        }
        return focusRow(0)
    }

    function focusRow(row: int): bool {
        if (state_.listState !== RecordingsScreenController.Rows || row < 0 || row >= list.count)
            return false
        list.currentIndex = row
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
        list.positionViewAtBeginning()
    }

    // A focus node by its name; a node that shows nowhere is left alone.
    function focusNode(node: string) {
        if (node === "recordings-first-row") {
            focusRow(0)
            return
        }
        for (const item of headerFocusables()) {
            if (item.objectName === node) {
                list.currentIndex = -1
                item.forceActiveFocus()
                list.positionViewAtBeginning()
                return
            }
        }
    }

    RecordingsScreenController {
        id: state_
        embedded: screen.embedded
        view: screen
        onFocusRequested: node => Qt.callLater(screen.focusNode, node)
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
            currentIndex: -1
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            model: state_.recordings
            focus: true

            Keys.onUpPressed: event => {
                if (currentIndex > 0) {
                    event.accepted = false
                    return
                }
                const items = screen.headerFocusables()
                if (items.length > 0) {
                    currentIndex = -1
                    items[items.length - 1].forceActiveFocus()
                    positionViewAtBeginning()
                } else {
                    screen.leaveUp()
                }
            }

            header: RecordingsScreenHeader {
                width: ListView.view ? ListView.view.width : 0
                controller: state_
                onMove: (from, step) => screen.moveInHeader(from, step)
                onAutofocus: item => {
                    list.currentIndex = -1
                    item.forceActiveFocus()
                }
            }

            delegate: RecordingsScreenRow {
                id: row
                width: ListView.view.width
                onPlayRequested: state_.play(row.index)
                onKeepToggled: state_.toggleKept(row.index)
                onDeleteRequested: state_.deleteRecording(row.index)
                onActiveFocusChanged: if (activeFocus && list.currentIndex !== row.index) list.currentIndex = row.index
                Component.onCompleted: {
                    if (row.index !== 0 || screen.rowAutofocused || !state_.firstRowAutofocus)
                        return
                    screen.rowAutofocused = true
                    Qt.callLater(screen.focusRow, 0)
                }
            }
        }
    }
}
