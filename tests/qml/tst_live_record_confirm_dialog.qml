pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 800
    height: 600

    SignalSpy { id: answers; signalName: "answered" }

    Component {
        id: dialogComponent
        LiveRecordConfirmDialog {
            title: "Record “100%s %1 <b>”?"
            body: "Start recording this channel now?"
            actionLabel: "Record"
            navigator: nav
        }
    }

    Navigator { id: nav }

    TestCase {
        name: "LiveRecordConfirmDialog"
        when: windowShown

        function opened() {
            const dialog = createTemporaryObject(dialogComponent, root)
            answers.clear()
            answers.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_it_shows_its_texts_as_written_and_starts_on_the_action() {
            const dialog = opened()
            const title = findChild(dialog.contentItem, "liveRecordTitle")
            compare(title.text, "Record “100%s %1 <b>”?")
            compare(title.textFormat, Text.PlainText)
            compare(findChild(dialog.contentItem, "liveRecordBody").text, "Start recording this channel now?")
            compare(findChild(dialog.contentItem, "cancelButton").label, "Cancel")
            const action = findChild(dialog.contentItem, "actionButton")
            compare(action.label, "Record")
            verify(action.activeFocus)
        }

        function test_the_action_answers_true_once() {
            const dialog = opened()
            keyClick(Qt.Key_Return)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], true)
            tryCompare(dialog, "opened", false)
            compare(answers.count, 1, "closing after the answer answers nothing more")
        }

        function test_every_other_way_of_closing_it_answers_false() {
            const ways = [
                function(dialog) { keyClick(Qt.Key_Escape) },
                function(dialog) { nav.maybePop() },
                function(dialog) { keyClick(Qt.Key_Left); keyClick(Qt.Key_Return) },
                function(dialog) { mouseClick(root, 4, 4) },
            ]
            for (let i = 0; i < ways.length; ++i) {
                const dialog = opened()
                ways[i](dialog)
                compare(answers.count, 1, "way " + i)
                compare(answers.signalArguments[0][0], false, "way " + i)
                tryCompare(dialog, "opened", false)
                compare(answers.count, 1, "way " + i)
            }
        }

        function test_keys_move_the_way_the_buttons_read_in_right_to_left() {
            AppStringsX.setLanguage("ar")
            try {
                const dialog = opened()
                const cancel = findChild(dialog.contentItem, "cancelButton")
                const action = findChild(dialog.contentItem, "actionButton")
                verify(cancel.mapToItem(null, 0, 0).x > action.mapToItem(null, 0, 0).x, "Cancel stands right of the action")
                keyClick(Qt.Key_Left)
                verify(action.activeFocus, "Left from the action leads nowhere")
                keyClick(Qt.Key_Right)
                verify(cancel.activeFocus, "Right from the action reaches Cancel")
                dialog.close()
            } finally {
                AppStringsX.setLanguage("")
            }
        }
}
}
