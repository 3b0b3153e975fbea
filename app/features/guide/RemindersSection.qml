pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The upcoming reminders as a block of a longer page: a "Reminders" heading over one row per
// reminder, 8 px apart. While no list is at hand (first load, failure) and for an empty list it
// takes no space at all. Its rows take no focus node and no leave actions.
Item {
    id: root
    objectName: "remindersSection"

    readonly property ReminderListState state: reminders
    readonly property bool shown: reminders.status === ReminderListState.Rows

    visible: shown
    // A page's block: as wide as the page while it shows.
    width: shown && parent ? parent.width : 0
    height: shown ? column.implicitHeight : 0

    ReminderListState {
        id: reminders
        view: root
    }

    Column {
        id: column
        width: root.width
        spacing: 8

        Row {
            objectName: "remindersHeading"
            spacing: 8
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "notifications_none"
                size: 22
                color: ZelvoTheme.accent
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.titleLarge
                text: AppStringsX.tr("reminders")
            }
        }

        Repeater {
            model: reminders.rows
            delegate: ReminderRow {
                id: sectionRow
                width: column.width
                tvMode: reminders.tvMode
                onCancelRequested: reminders.cancel(sectionRow.index)
                onDialogRequested: reminders.openDialog(sectionRow.index)
            }
        }
    }
}
