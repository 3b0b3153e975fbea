pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The take-over question by keys, by mouse and in a right-to-left language.
Item {
    id: root
    width: 800
    height: 600

    SignalSpy { id: answers; signalName: "answered" }

    Component {
        id: dialogComponent
        TakeOverLineDialog {
            title: "Recording in another room"
            message: "Kitchen <b>%1</b> is recording News on this playlist."
            hint: "Watching it here will stop that recording, and the part not yet written is lost."
            freeNow: "Free right now: Spare, Backup line"
            iconColour: "#FF8E24AA"
            danger: true
            navigator: nav
        }
    }

    Navigator { id: nav }

    TestCase {
        name: "TakeOverLineDialog"
        when: windowShown

        function opened() {
            const dialog = createTemporaryObject(dialogComponent, root)
            answers.clear()
            answers.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }
        function part(dialog, name) {
            return findChild(dialog.contentItem, name)
        }

        function test_it_shows_its_texts_as_plain_text_and_starts_on_choose_another() {
            const dialog = opened()
            const texts = [["takeOverTitle", "Recording in another room"],
                           ["takeOverMessage", "Kitchen <b>%1</b> is recording News on this playlist."],
                           ["takeOverHint", "Watching it here will stop that recording, and the part not yet written is lost."],
                           ["takeOverFreeNow", "Free right now: Spare, Backup line"]]
            for (const [name, text] of texts) {
                compare(part(dialog, name).text, text, name)
                compare(part(dialog, name).textFormat, Text.PlainText, name)
            }
            const icon = part(dialog, "takeOverIcon")
            compare(icon.name, "tv_outlined", "no playlist icon: the outlined TV")
            compare(icon.size, 20)
            compare(icon.color, Qt.color("#FF8E24AA"))
            verify(part(dialog, "chooseAnotherButton").activeFocus)
            compare(part(dialog, "chooseAnotherButton").label, "Choose another")
            compare(part(dialog, "takeOverButton").label, "Take it over")
            verify(part(dialog, "takeOverButton").danger)
            dialog.close()
        }

        function test_without_free_playlists_that_line_is_left_out() {
            const dialog = opened()
            dialog.freeNow = ""
            dialog.icon = "star"
            verify(!part(dialog, "takeOverFreeNow").visible)
            compare(part(dialog, "takeOverIcon").name, "star")
            dialog.close()
        }

        function test_keys_reach_both_buttons_and_take_it_over_answers_true_once() {
            const dialog = opened()
            keyClick(Qt.Key_Right)
            verify(part(dialog, "takeOverButton").activeFocus)
            keyClick(Qt.Key_Left)
            verify(part(dialog, "chooseAnotherButton").activeFocus)
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], true)
            tryCompare(dialog, "opened", false)
            compare(answers.count, 1, "closing after the answer answers nothing more")
        }

        function test_every_other_way_of_closing_it_answers_false() {
            const ways = [
                function(dialog) { keyClick(Qt.Key_Return) },
                function(dialog) { keyClick(Qt.Key_Escape) },
                function(dialog) { nav.maybePop() },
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

        function test_in_arabic_it_is_mirrored_and_nothing_is_clipped() {
            AppStringsX.setLanguage("ar")
            try {
                const dialog = opened()
                const choose = part(dialog, "chooseAnotherButton")
                const take = part(dialog, "takeOverButton")
                verify(choose.mapToItem(null, 0, 0).x > take.mapToItem(null, 0, 0).x, "Choose another stands right of Take it over")
                const icon = part(dialog, "takeOverIcon")
                const title = part(dialog, "takeOverTitle")
                verify(icon.mapToItem(null, 0, 0).x > title.mapToItem(null, 0, 0).x, "the icon leads on the right")
                for (const name of ["takeOverTitle", "takeOverMessage", "takeOverHint", "takeOverFreeNow"]) {
                    const text = part(dialog, name)
                    verify(text.width > 0, name)
                    verify(!text.truncated, name)
                    verify(text.contentWidth <= text.width + 0.5, name + " fits its width")
                    const left = text.mapToItem(dialog.contentItem, 0, 0).x
                    verify(left >= -0.5 && left + text.width <= dialog.contentItem.width + 0.5, name + " lies inside the dialog")
                }
                verify(take.mapToItem(dialog.contentItem, 0, 0).x >= -0.5, "the buttons lie inside the dialog")
                keyClick(Qt.Key_Left)
                verify(take.activeFocus, "Left from Choose another reaches Take it over")
                keyClick(Qt.Key_Right)
                verify(choose.activeFocus, "Right comes back")
                keyClick(Qt.Key_Escape)
                compare(answers.signalArguments[0][0], false)
            } finally {
                AppStringsX.setLanguage("")
            }
        }
    }
}
