pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Every running recording as a red chip with its running time, along the bottom of the shell's
// content on every tab (see RecordingBarController). It takes no room while nothing records.
// OK on a chip opens its watch / stop sheet; the focus comes back to the chip afterwards.
FocusScope {
    id: bar
    objectName: "recordingBar"

    // A zv::Clock for the ticker; the system clock when none is given.
    property QtObject clock: null
    readonly property RecordingBarController controller: barState
    readonly property color red: "#E23B3B"
    // The chips' list, for moving the focus onto it.
    readonly property Item row: chipRow

    // Watching from the bar ends on the Live tab.
    signal liveTabRequested()
    // The bar went away while it held the focus: its owner gives the focus back to the content.
    signal focusReleased()

    function holdsFocus(): bool {
        for (let at = bar.Window.activeFocusItem; at; at = at.parent) {
            if (at === bar)
                return true
        }
        return false
    }

    // Puts the focus on the first chip; false while nothing shows.
    function focusFirstChip(): bool {
        if (!barState.shown || chipRow.count === 0)
            return false
        chipRow.currentIndex = Math.max(0, Math.min(chipRow.currentIndex, chipRow.count - 1))
        chipRow.forceActiveFocus()
        return true
    }

    height: barState.shown ? 44 : 0
    visible: barState.shown
    activeFocusOnTab: false

    RecordingBarController {
        id: barState
        view: bar
        clock: bar.clock
        onLiveTabRequested: bar.liveTabRequested()
        // Hidden with the focus on it, the focus would sit on nothing that shows.
        onShownChanged: if (!shown) Qt.callLater(() => { if (!barState.shown && bar.holdsFocus()) bar.focusReleased() })
    }

    ListView {
        id: chipRow
        objectName: "recordingChips"
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        focus: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        model: barState.chips

        delegate: ZelvoFocusable {
            id: chip
            objectName: "recordingChip"
            required property int index
            required property string title
            required property string elapsed

            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            radius: 4
            focus: ListView.isCurrentItem
            implicitWidth: pill.implicitWidth
            implicitHeight: pill.implicitHeight
            onTap: {
                chipRow.currentIndex = chip.index
                // What the chip read when it was chosen, for the whole-program runs.
                ScreenTrace.shown("recordingChip", chip.elapsed === "" ? chip.title : chip.title + " · " + chip.elapsed)
                barState.openChip(chip.index)
            }
            onFocusedChanged: if (focused) chipRow.currentIndex = chip.index

            Rectangle {
                id: pill
                implicitWidth: content.implicitWidth + 20
                implicitHeight: 30
                radius: 4
                color: "#3A171B"
                border.width: 1
                border.color: Qt.rgba(bar.red.r, bar.red.g, bar.red.b, 0.55)

                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: bar.red
                    }
                    ZelvoText {
                        objectName: "recordingChipTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 260)
                        textStyle: ZelvoTheme.bodyMedium
                        font.weight: Font.DemiBold
                        color: "white"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: chip.title
                    }
                    ZelvoText {
                        objectName: "recordingChipElapsed"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: chip.elapsed !== ""
                        textStyle: ZelvoTheme.bodyMedium
                        font.weight: Font.Bold
                        color: bar.red
                        textFormat: Text.PlainText
                        text: "· " + chip.elapsed
                    }
                }
            }
        }
    }
}
