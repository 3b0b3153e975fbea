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
        PlayerLineLimitDialog {
            title: "Recording in progress"
            body: "Watching now will stop the recording of \"News\"."
            navigator: nav
        }
    }

    Navigator { id: nav }

    TestCase {
        name: "PlayerLineLimitDialog"
        when: windowShown

        function opened() {
            const dialog = createTemporaryObject(dialogComponent, root)
            answers.clear()
            answers.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_it_shows_its_texts_and_starts_on_continue() {
            const dialog = opened()
            compare(findChild(dialog.contentItem, "lineLimitTitle").text, "Recording in progress")
            compare(findChild(dialog.contentItem, "lineLimitBody").text, "Watching now will stop the recording of \"News\".")
            compare(findChild(dialog.contentItem, "cancelButton").label, "Cancel")
            verify(dialog.continueButton.activeFocus)
        }

        function test_continue_answers_true_once() {
            const dialog = opened()
            keyClick(Qt.Key_Return)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], true)
            tryCompare(dialog, "opened", false)
            compare(answers.count, 1, "closing after the answer answers nothing more")
        }

        function test_every_way_of_dismissing_it_cancels() {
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
    }
}
