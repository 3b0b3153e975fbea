pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The upcoming reminders as a pane of their own (the Live tab's reminders mode): a spinner while
// the first list loads, an empty state when there is none or it failed, else one row per
// reminder, 8 px apart. The host may name the first row's focus node and give the actions that
// leave the list; when the Live tab asks for its channel focus back, the first row takes it, or
// the list is left backwards (towards the Live tab's rail).
FocusScope {
    id: root
    objectName: "upcomingRemindersView"

    // The first row's objectName; empty: the host names no first-row node.
    property string firstRowName
    // Functions from the host, or null: the arrows that leave before and after the list in the
    // layout's direction, and whether the one after may leave now.
    property var moveBackAction: null
    property var moveOnAction: null
    property var mayMoveOn: null

    readonly property ReminderListState state: reminders

    function focusFirstRow(): bool {
        if (reminders.status !== ReminderListState.Rows || reminders.count === 0)
            return false
        list.positionViewAtBeginning()
        list.currentIndex = 0
        const first = list.itemAtIndex(0)
        return first !== null && DpadFocus.moveFocus(first)
    }

    ReminderListState {
        id: reminders
        view: root
        onRestoreFocusRequested: {
            if (root.firstRowName === "")
                return
            if (!root.focusFirstRow() && root.moveBackAction)
                root.moveBackAction()
        }
    }

    BusyIndicator {
        objectName: "remindersLoading"
        anchors.centerIn: parent
        visible: running
        running: reminders.status === ReminderListState.Loading
    }

    EmptyState {
        objectName: "remindersFailed"
        anchors.fill: parent
        visible: reminders.status === ReminderListState.Failed
        icon: "error_outline"
        title: AppStringsX.tr("something_went_wrong")
    }

    EmptyState {
        objectName: "remindersEmpty"
        anchors.fill: parent
        visible: reminders.status === ReminderListState.Empty
        icon: "notifications_none"
        title: AppStringsX.tr("no_reminders")
        message: AppStringsX.tr("no_reminders_hint")
    }

    ListView {
        id: list
        objectName: "remindersList"
        anchors.fill: parent
        anchors.margins: 12
        visible: reminders.status === ReminderListState.Rows
        clip: true
        spacing: 8
        model: reminders.rows
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        currentIndex: -1

        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Down && list.currentIndex < list.count - 1) {
                list.incrementCurrentIndex()
                list.currentItem.forceActiveFocus()
                event.accepted = true
            } else if (event.key === Qt.Key_Up && list.currentIndex > 0) {
                list.decrementCurrentIndex()
                list.currentItem.forceActiveFocus()
                event.accepted = true
            }
        }

        delegate: ReminderRow {
            id: reminderRow
            width: ListView.view.width
            tvMode: reminders.tvMode
            moveBackAction: root.moveBackAction
            moveOnAction: root.moveOnAction
            mayMoveOn: root.mayMoveOn
            objectName: index === 0 && root.firstRowName !== "" ? root.firstRowName : "reminderRow:" + index
            onFocusChange: (on) => { if (on) list.currentIndex = reminderRow.index }
            onCancelRequested: reminders.cancel(reminderRow.index)
            onDialogRequested: reminders.openDialog(reminderRow.index)
        }
    }
}
