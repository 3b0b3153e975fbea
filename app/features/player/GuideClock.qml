pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The time over today's date, right-aligned, at the end of the full guide page's bar.
Column {
    id: clock

    GuideClockController {
        id: state
    }

    ZelvoText {
        objectName: "guideClockTime"
        anchors.right: parent.right
        textStyle: ZelvoTheme.titleMedium
        color: "white"
        text: state.timeText
    }
    ZelvoText {
        objectName: "guideClockDate"
        anchors.right: parent.right
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textSecondary
        text: state.dateText
    }
}
