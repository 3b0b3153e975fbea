pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The top of the recordings list: the note, a banner per running record-now, then the
// bookings under their heading. Up and Down between its focusables go through `move`.
Column {
    id: root

    required property RecordingsScreenController controller
    readonly property int activeCount: actives.count
    readonly property int scheduledCount: bookings.count

    // From a focusable, one step up (-1) or down (+1).
    signal move(Item from, int step)
    // The first banner's stop button asks for the focus as it appears.
    signal autofocus(Item item)

    function activeAt(i: int): RecordingsScreenActiveBanner { return actives.itemAt(i) as RecordingsScreenActiveBanner }
    function scheduledAt(i: int): RecordingsScreenScheduledRow { return bookings.itemAt(i) as RecordingsScreenScheduledRow }

    spacing: 12
    bottomPadding: 12

    RecordingsScreenNote {
        width: Math.min(implicitWidth, root.width)
        text: root.controller.pcNote
    }

    Repeater {
        id: actives
        model: root.controller.actives
        delegate: RecordingsScreenActiveBanner {
            id: banner
            width: root.width
            onStopRequested: root.controller.stop(banner.index)
            Keys.onUpPressed: root.move(banner.stopButton, -1)
            Keys.onDownPressed: root.move(banner.stopButton, 1)
            Component.onCompleted: if (banner.index === 0) Qt.callLater(() => { if (banner.stopButton) root.autofocus(banner.stopButton) })
        }
    }

    ZelvoText {
        objectName: "scheduledHeading"
        horizontalAlignment: Text.AlignLeft
        visible: bookings.count > 0
        topPadding: 4
        textStyle: ZelvoTheme.titleMedium
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr("scheduled_recordings")
    }

    Repeater {
        id: bookings
        model: root.controller.scheduled
        delegate: RecordingsScreenScheduledRow {
            id: booking
            width: root.width
            onCancelRequested: root.controller.cancelScheduled(booking.index)
            Keys.onUpPressed: root.move(booking, -1)
            Keys.onDownPressed: root.move(booking, 1)
        }
    }
}
