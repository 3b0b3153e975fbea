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
        MultiViewConnectionDialog { navigator: nav }
    }

    Navigator { id: nav }

    TestCase {
        name: "MultiViewConnectionDialog"
        when: windowShown

        function opened() {
            const dialog = createTemporaryObject(dialogComponent, root)
            answers.clear()
            answers.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }
        function named(dialog, name) {
            const found = findChild(dialog.contentItem, name)
            verify(found, "no " + name)
            return found
        }

        function test_it_warns_and_starts_on_cancel() {
            const dialog = opened()
            compare(named(dialog, "dialogTitle").text, "Watch 2 channels")
            verify(named(dialog, "dialogContent").text.length > 0)
            compare(named(dialog, "cancelButton").label, "Cancel")
            compare(named(dialog, "tryAnywayButton").label, "Try anyway")
            verify(named(dialog, "cancelButton").activeFocus)
        }

        function test_try_anyway_answers_yes_once() {
            opened()
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], true)
        }

        function test_every_way_of_dismissing_it_answers_no() {
            const ways = [
                function() { keyClick(Qt.Key_Return) },
                function() { keyClick(Qt.Key_Escape) },
                function() { nav.maybePop() },
                function() { mouseClick(root, 4, 4) },
            ]
            for (let i = 0; i < ways.length; ++i) {
                const dialog = opened()
                ways[i]()
                compare(answers.count, 1, "way " + i)
                compare(answers.signalArguments[0][0], false, "way " + i)
                tryCompare(dialog, "opened", false)
                compare(answers.count, 1, "way " + i)
            }
        }

        function test_right_to_left_puts_cancel_on_the_right_and_swaps_the_keys() {
            AppStringsX.setLanguage("ar")
            try {
                const dialog = opened()
                const cancel = named(dialog, "cancelButton")
                const tryAnyway = named(dialog, "tryAnywayButton")
                tryVerify(() => cancel.mapToItem(dialog.contentItem, 0, 0).x > tryAnyway.mapToItem(dialog.contentItem, 0, 0).x)
                verify(tryAnyway.mapToItem(dialog.contentItem, 0, 0).x >= 0, "nothing is cut at the start")
                keyClick(Qt.Key_Left)
                verify(tryAnyway.activeFocus)
            } finally {
                AppStringsX.setLanguage("")
            }
        }
    }
}
