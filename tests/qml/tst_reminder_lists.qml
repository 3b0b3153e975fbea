pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 800
    height: 600

    Component {
        id: sectionPage
        Column {
            width: 600
            readonly property Item section: block
            readonly property Item after: below
            RemindersSection { id: block }
            Rectangle { id: below; width: 600; height: 40 }
        }
    }
    Component {
        id: viewComponent
        UpcomingRemindersView { width: 600; height: 500 }
    }
    Component {
        id: mirroredViewComponent
        Item {
            property alias view: mirroredView
            width: 600
            height: 500
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            UpcomingRemindersView { id: mirroredView; anchors.fill: parent }
        }
    }
    Component {
        id: dialogComponent
        ReminderDialog {
            title: "Late news"
            content: "Channel 7 · Today · 21:00 · in 26m"
        }
    }
    QtObject {
        id: choice
        property string chosen
        function choose(value) { chosen = value }
    }

    readonly property var twoReminders: [
        { title: "Match of the day", minutesAhead: 26, streamId: "7", name: "<b>Seven</b>", categoryId: "sport" },
        { title: "Night film", minutesAhead: 125, streamId: "8" },
    ]

    TestCase {
        name: "ReminderLists"
        when: windowShown

        function init() { failOnWarning(/.*/) }
        function cleanup() { ReactiveProbe.setUpcomingReminders([]) }

        function row(view, index) { return findChild(view, "reminderRow:" + index) }

        function test_an_empty_section_takes_no_space_until_reminders_arrive() {
            ReactiveProbe.setUpcomingReminders([])
            const page = createTemporaryObject(sectionPage, root)
            tryCompare(page.section.state, "status", ReminderListState.Empty)
            compare(page.section.height, 0)
            compare(page.section.width, 0)
            verify(!page.section.visible)
            compare(page.after.y, 0)

            ReactiveProbe.setUpcomingReminders(root.twoReminders)
            tryCompare(page.section.state, "count", 2)
            verify(page.section.visible)
            // The heading and two rows, and the next block right under them.
            tryVerify(() => page.section.height > 2 * 40 && page.after.y === page.section.height)
            verify(findChild(page.section, "remindersHeading").visible)
            compare(findChild(row(page.section, 0), "reminderTitle").text, "Match of the day")
        }

        function test_the_view_says_when_no_reminder_is_set() {
            ReactiveProbe.setUpcomingReminders([])
            const view = createTemporaryObject(viewComponent, root)
            const empty = findChild(view, "remindersEmpty")
            tryVerify(() => empty.visible)
            compare(empty.title, "No reminders set")
            compare(empty.message, "Open a channel’s guide and choose Remind on an upcoming show to be reminded here.")
            verify(!findChild(view, "remindersList").visible)
            verify(!view.focusFirstRow())
        }

        function test_rows_show_their_texts_and_leave_through_the_hosts_actions() {
            ReactiveProbe.setUpcomingReminders(root.twoReminders)
            const moves = []
            let mayRight = false
            const view = createTemporaryObject(viewComponent, root, {
                firstRowName: "liveFirstReminder",
                moveBackAction: () => moves.push("left"),
                moveOnAction: () => moves.push("right"),
                mayMoveOn: () => mayRight
            })
            tryCompare(view.state, "count", 2)
            const first = findChild(view, "liveFirstReminder")
            tryVerify(() => first !== null && row(view, 1) !== null)
            compare(findChild(first, "reminderTitle").text, "Match of the day")
            verify(findChild(first, "reminderWhen").text.endsWith("\nin 26m"), findChild(first, "reminderWhen").text)
            const channel = findChild(first, "reminderChannel")
            verify(channel.visible)
            compare(channel.text, "<b>Seven</b>")
            compare(channel.textFormat, Text.PlainText)
            verify(findChild(row(view, 1), "reminderWhen").text.endsWith("\nin 2h 5m"))
            verify(!findChild(row(view, 1), "reminderChannel").visible, "no channel line without a channel")
            verify(findChild(first, "reminderCancel").visible, "off TV a row has its cancel button")
            verify(!first.activeFocus, "no row takes the focus by itself")

            verify(view.focusFirstRow())
            verify(first.activeFocus)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Right)
            compare(moves, ["left"], "Right waits for the host's test")
            mayRight = true
            keyClick(Qt.Key_Right)
            compare(moves, ["left", "right"])
            keyClick(Qt.Key_Down)
            verify(row(view, 1).activeFocus)
        }

        // The arrow pointing before the list in the layout's direction leaves through the back
        // action, the other through the onward one: Left and Right swap on a mirrored page.
        function test_the_arrows_leave_the_way_they_point_data() {
            return [
                { tag: "left to right", mirrored: false, back: Qt.Key_Left, on: Qt.Key_Right },
                { tag: "right to left", mirrored: true, back: Qt.Key_Right, on: Qt.Key_Left },
            ]
        }
        function test_the_arrows_leave_the_way_they_point(data) {
            ReactiveProbe.setUpcomingReminders(root.twoReminders)
            const moves = []
            const actions = {
                firstRowName: "liveFirstReminder",
                moveBackAction: () => moves.push("back"),
                moveOnAction: () => moves.push("on")
            }
            let view
            if (data.mirrored) {
                view = createTemporaryObject(mirroredViewComponent, root).view
                for (const name in actions)
                    view[name] = actions[name]
            } else {
                view = createTemporaryObject(viewComponent, root, actions)
            }
            tryCompare(view.state, "count", 2)
            const first = findChild(view, "liveFirstReminder")
            tryVerify(() => first !== null)
            verify(view.focusFirstRow())
            keyClick(data.back)
            keyClick(data.on)
            const cancel = findChild(first, "reminderCancel")
            verify(DpadFocus.moveFocus(cancel))
            keyClick(data.back)
            keyClick(data.on)
            compare(moves, ["back", "on", "back", "on"])

            // The bell starts the row on its leading side, the cancel button ends it.
            const bell = findChild(first, "reminderBell")
            const bellX = bell.mapToItem(first, 0, 0).x
            const cancelX = cancel.mapToItem(first, 0, 0).x
            if (data.mirrored)
                verify(bellX > cancelX && bellX + bell.width > first.width - 20, "the bell sits at x " + bellX)
            else
                verify(bellX < cancelX && bellX < 20, "the bell sits at x " + bellX)
        }

        function test_the_dialog_offers_cancel_first_and_the_guide_only_with_a_channel() {
            const cases = [
                { actions: ["cancel_reminder", "open_guide", "close"], next: "reminderDialogOpenGuide", chosen: "open_guide" },
                { actions: ["cancel_reminder", "close"], next: "reminderDialogClose", chosen: "" },
            ]
            for (const c of cases) {
                choice.chosen = ""
                const dialog = createTemporaryObject(dialogComponent, root, { actions: c.actions, choice: choice })
                const answers = []
                dialog.answered.connect(chose => answers.push(chose))
                dialog.open()
                tryVerify(() => dialog.opened)
                const cancel = findChild(dialog.contentItem, "reminderDialogCancel")
                tryVerify(() => cancel.activeFocus)
                verify(cancel.danger)
                compare(cancel.label, "Cancel reminder")
                compare(findChild(dialog.contentItem, "reminderDialogOpenGuide").visible, c.chosen !== "")
                verify(!findChild(dialog.contentItem, "reminderDialogShare").visible, "sharing is not available")
                compare(findChild(dialog.contentItem, "reminderDialogContent").textFormat, Text.PlainText)
                keyClick(Qt.Key_Right)
                verify(findChild(dialog.contentItem, c.next).activeFocus, c.next)
                keyClick(Qt.Key_Return)
                compare(answers, [c.chosen !== ""])
                compare(choice.chosen, c.chosen)
                tryVerify(() => !dialog.visible)
            }
        }
    }
}
