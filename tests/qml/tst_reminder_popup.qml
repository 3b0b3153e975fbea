pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1000
    height: 600

    SignalSpy { id: choices; signalName: "chosen" }
    SignalSpy { id: answers; signalName: "answered" }

    Navigator { id: nav }

    Component {
        id: popupComponent
        ReminderPopup {
            title: "Evening news"
            navigator: nav
        }
    }

    TestCase {
        name: "ReminderPopup"
        when: windowShown

        function opened(properties) {
            const popup = createTemporaryObject(popupComponent, root, properties)
            choices.clear()
            answers.clear()
            choices.target = popup
            answers.target = popup
            popup.open()
            tryCompare(popup, "opened", true)
            return popup
        }
        function button(popup, name) {
            return findChild(popup.contentItem, name)
        }

        function test_buttons_and_first_focus_data() {
            return [
                { tag: "channel, recording offered", channelName: "Arte", showRecord: true,
                  buttons: [true, true, true], focused: "watchButton", line: "Starting now · Arte" },
                { tag: "channel, no recording", channelName: "Arte", showRecord: false,
                  buttons: [true, false, true], focused: "watchButton", line: "Starting now · Arte" },
                { tag: "no channel", channelName: "", showRecord: true,
                  buttons: [false, false, true], focused: "dismissButton", line: "" },
            ]
        }
        function test_buttons_and_first_focus(data) {
            const popup = opened({ channelName: data.channelName, showRecord: data.showRecord })
            compare(button(popup, "reminderTitle").text, "Evening news")
            const line = button(popup, "reminderChannel")
            compare(line.visible, data.line !== "")
            if (data.line !== "")
                compare(line.text, data.line)
            const names = ["watchButton", "recordButton", "dismissButton"]
            for (let i = 0; i < names.length; ++i)
                compare(button(popup, names[i]).visible, data.buttons[i], names[i])
            verify(button(popup, data.focused).activeFocus, data.focused)
        }

        function test_a_button_chooses_once_and_closes() {
            const popup = opened({ channelName: "Arte", showRecord: true })
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(popup, "opened", false)
            compare(choices.count, 1)
            compare(choices.signalArguments[0][0], "record")
            compare(answers.count, 1)
        }

        function test_back_escape_and_a_press_outside_dismiss() {
            const ways = [
                function() { nav.maybePop() },
                function() { keyClick(Qt.Key_Escape) },
                function() { mouseClick(root, 4, 4) },
            ]
            for (let i = 0; i < ways.length; ++i) {
                const popup = opened({ channelName: "Arte", showRecord: true })
                ways[i]()
                tryCompare(popup, "opened", false)
                compare(choices.count, 1, "way " + i)
                compare(choices.signalArguments[0][0], "dismiss", "way " + i)
            }
        }
    }
}
