pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The player's programme strip and its action dialog, built from plain inputs.
Item {
    id: root
    width: 1280
    height: 720

    Navigator { id: nav }

    // Stands for the strip's state: what it shows, and the keys it is handed.
    QtObject {
        id: state
        property bool onAir: true
        property bool future: false
        property string title: "Quiz hour"
        property string timesText: "09:00 – 10:30"
        property bool progressShown: true
        property real progress: 0.5
        property string secondLine: "Next up: Late film"
        property bool secondLineAccent: false
        property bool previousDimmed: false
        property bool nextDimmed: true
        property var focusCalls: []
        property var keys: []
        property bool handles: true
        function setFocused(on) { focusCalls = focusCalls.concat([on]) }
        function onKey(key, repeat) { keys = keys.concat([key]); return handles }
    }

    QtObject {
        id: picked
        property var value: undefined
        function choose(v) { value = v }
    }
    SignalSpy { id: answers; signalName: "answered" }

    // The player's handler behind the strip: what the strip leaves arrives here.
    Item {
        id: behind
        property int passed: 0
        width: root.width
        height: 120
        Keys.onPressed: (event) => { passed += 1; event.accepted = true }

        LiveEpgStrip {
            id: strip
            width: parent.width
            strip: state
        }
        Item {
            id: elsewhere
            activeFocusOnTab: true
            width: 10
            height: 10
        }
    }

    Component {
        id: dialogComponent
        LiveEpgStripActionDialog {
            title: "Late film"
            content: "Tomorrow 20:00"
            navigator: nav
            choice: picked
        }
    }

    TestCase {
        name: "LiveEpgStrip"
        when: windowShown

        function init() {
            elsewhere.forceActiveFocus()
            state.onAir = true
            state.progressShown = true
            state.secondLineAccent = false
            state.keys = []
            state.focusCalls = []
            state.handles = true
            behind.passed = 0
            picked.value = undefined
            answers.clear()
        }

        function test_unfocused_on_air_shows_the_badge_progress_and_next_up() {
            verify(findChild(strip, "stripLiveBadge").visible)
            verify(!findChild(strip, "stripClockIcon").visible)
            const bar = findChild(strip, "stripProgress")
            verify(bar.visible)
            compare(bar.height, 3)
            compare(bar.children[0].width, bar.width * 0.5)
            compare(findChild(strip, "stripSecondLine").color, ZelvoTheme.textSecondary)
            verify(!findChild(strip, "stripPrevious").visible)
            verify(!findChild(strip, "stripNext").visible)
            tryCompare(findChild(strip, "stripFocusFrame").border, "color", Qt.rgba(0, 0, 0, 0), 1000)

            state.onAir = false
            state.progressShown = false
            verify(!findChild(strip, "stripLiveBadge").visible)
            verify(findChild(strip, "stripClockIcon").visible)
            verify(!bar.visible)
        }

        function test_focus_shows_the_frame_and_dimmed_chevrons_and_hands_over_keys() {
            strip.forceActiveFocus()
            compare(state.focusCalls, [true])
            verify(findChild(strip, "stripPrevious").visible)
            compare(findChild(strip, "stripPrevious").opacity, 1)
            compare(findChild(strip, "stripNext").opacity, 0.3)
            tryCompare(findChild(strip, "stripFocusFrame").border, "color", ZelvoTheme.accent, 1000)

            keyClick(Qt.Key_Right)
            compare(state.keys, [Qt.Key_Right])
            compare(behind.passed, 0)
            // A key the strip leaves goes on to the player.
            state.handles = false
            keyClick(Qt.Key_Right)
            compare(behind.passed, 1)

            state.secondLineAccent = true
            compare(findChild(strip, "stripSecondLine").color, ZelvoTheme.accent)
            elsewhere.forceActiveFocus()
            compare(state.focusCalls, [true, false])
        }

        function test_dialog_buttons_answer_with_their_choice_data() {
            return [
                { tag: "record", button: "scheduleRecordingButton", share: false, value: "record", chose: true },
                { tag: "remind", button: "remindButton", share: false, value: "remind", chose: true },
                { tag: "share", button: "shareButton", share: true, value: "share", chose: true },
                { tag: "cancel", button: "cancelButton", share: true, value: undefined, chose: false },
            ]
        }
        function test_dialog_buttons_answer_with_their_choice(data) {
            const dialog = createTemporaryObject(dialogComponent, root, { shareShown: data.share })
            answers.target = dialog
            dialog.open()
            tryVerify(() => dialog.opened, 1000)
            verify(findChild(dialog.contentItem, "scheduleRecordingButton").activeFocus)
            compare(findChild(dialog.contentItem, "shareButton").visible, data.share)
            compare(findChild(dialog.contentItem, "stripDialogTitle").maximumLineCount, 2)
            mouseClick(findChild(dialog.contentItem, data.button))
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], data.chose)
            compare(picked.value, data.value)
            tryVerify(() => !dialog.visible, 1000)
        }
    }
}
