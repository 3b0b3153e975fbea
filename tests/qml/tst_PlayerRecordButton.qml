pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The control bar's record button: when it shows, its stop form, its place in the key order
// and in a mirrored layout; and the switch-and-record question.
Item {
    id: root
    width: 1280
    height: 720

    property bool mirrored: false

    SignalSpy { id: requests; signalName: "recordRequested" }

    Item {
        id: stage
        anchors.fill: parent
        LayoutMirroring.enabled: root.mirrored
        LayoutMirroring.childrenInherit: true
    }

    Component {
        id: overlayComponent
        PlayerOverlay {
            width: root.width
            height: root.height
            title: "News 24"
            subtitle: ""
            clockText: "20:15"
            dateText: "Wed, 16 Dec"
            isLive: true
            isPlaying: true
            tvMode: false
            positionText: "00:00"
            durationText: "--:--"
            positionSeconds: 0
            durationSeconds: 0
            seekEnabled: false
            channelButtonsShown: true
            previousEnabled: true
            nextEnabled: true
            aspectLabel: "Fit"
        }
    }

    Navigator { id: nav }
    SignalSpy { id: answers; signalName: "answered" }

    Component {
        id: switchDialogComponent
        PlayerSwitchRecordDialog {
            title: "Change channel and record?"
            body: "This is on now, so recording it means watching it. News %s <b> will start playing and recording."
            navigator: nav
        }
    }

    TestCase {
        name: "PlayerSwitchRecordDialog"
        when: windowShown

        function cleanup() {
            AppStringsX.setLanguage("")
        }

        function opened() {
            const dialog = createTemporaryObject(switchDialogComponent, root)
            answers.clear()
            answers.target = dialog
            dialog.open()
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function test_change_and_record_has_the_focus_and_answers_yes() {
            const dialog = opened()
            const body = findChild(dialog.contentItem, "switchRecordBody")
            compare(body.textFormat, Text.PlainText)
            compare(body.text, "This is on now, so recording it means watching it. News %s <b> will start playing and recording.")
            const action = findChild(dialog.contentItem, "actionButton")
            compare(action.label, "Change & record")
            verify(action.activeFocus)
            keyClick(Qt.Key_Return)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], true)
        }

        function test_cancel_answers_no_and_sits_before_the_action_in_either_direction_data() {
            return [ { tag: "left to right", language: "", toCancel: Qt.Key_Left },
                     { tag: "right to left", language: "ar", toCancel: Qt.Key_Right } ]
        }
        function test_cancel_answers_no_and_sits_before_the_action_in_either_direction(data) {
            AppStringsX.setLanguage(data.language)
            const dialog = opened()
            const cancel = findChild(dialog.contentItem, "cancelButton")
            const action = findChild(dialog.contentItem, "actionButton")
            const cancelX = cancel.mapToItem(null, 0, 0).x
            const actionX = action.mapToItem(null, 0, 0).x
            verify(data.language === "" ? cancelX < actionX : cancelX > actionX, "Cancel comes first in reading order")
            keyClick(data.toCancel)
            verify(cancel.activeFocus)
            keyClick(Qt.Key_Return)
            compare(answers.count, 1)
            compare(answers.signalArguments[0][0], false)
            tryCompare(dialog, "opened", false)
        }
    }

    TestCase {
        name: "PlayerRecordButton"
        when: windowShown

        function cleanup() {
            root.mirrored = false
        }

        function visibleNamed(parent, name) {
            const item = findChild(parent, name)
            verify(item, name)
            return item.visible
        }

        function icon(button) { return findChild(button, "iconButtonIcon") }

        function centreX(item) { return item.mapToItem(root, item.width / 2, 0).x }

        function test_shownRecordAndStopForms_data() {
            return [
                { tag: "not offered", shown: false, recording: false, visible: false },
                { tag: "offered", shown: true, recording: false, visible: true, icon: "fiber_manual_record", tip: "Record", colour: "#ffffff" },
                { tag: "recording", shown: true, recording: true, visible: true, icon: "stop_circle", tip: "Stop recording", colour: "#e53935" },
            ]
        }
        function test_shownRecordAndStopForms(data) {
            const overlay = createTemporaryObject(overlayComponent, stage, { recordShown: data.shown, recording: data.recording })
            const button = findChild(overlay, "recordButton")
            compare(button.visible, data.visible)
            if (!data.visible)
                return
            compare(button.icon, data.icon)
            compare(button.tooltip, data.tip)
            compare(String(icon(button).color), data.colour)
            requests.clear()
            requests.target = overlay
            mouseClick(button)
            compare(requests.count, 1)
        }

        // The controller hides the channel buttons while the channel records; the bar keeps
        // the record button's stop form and its place.
        function test_recordingHidesTheChannelButtons() {
            const overlay = createTemporaryObject(overlayComponent, stage, {
                recordShown: true, recording: true, channelButtonsShown: false })
            for (const name of ["previousButton", "nextButton", "channelListButton"])
                verify(!visibleNamed(overlay, name), name)
            verify(visibleNamed(overlay, "recordButton"))
            verify(visibleNamed(overlay, "aspectButton"))
        }

        function test_keysReachRecordBetweenTracksAndAspect_data() {
            return [
                { tag: "left to right", mirrored: false, onward: DpadFocus.Right, back: DpadFocus.Left },
                { tag: "right to left", mirrored: true, onward: DpadFocus.Left, back: DpadFocus.Right },
            ]
        }
        function test_keysReachRecordBetweenTracksAndAspect(data) {
            root.mirrored = data.mirrored
            const overlay = createTemporaryObject(overlayComponent, stage, { recordShown: true })
            const tracks = findChild(overlay, "tracksButton")
            const record = findChild(overlay, "recordButton")
            const aspect = findChild(overlay, "aspectButton")
            waitForRendering(overlay)

            // The record button sits by the aspect button, at the far end from the others.
            if (data.mirrored) {
                verify(centreX(aspect) < centreX(record), "aspect outermost on the left")
                verify(centreX(record) < centreX(tracks))
                verify(centreX(record) < root.width / 2)
            } else {
                verify(centreX(aspect) > centreX(record), "aspect outermost on the right")
                verify(centreX(record) > centreX(tracks))
                verify(centreX(record) > root.width / 2)
            }

            tracks.forceActiveFocus()
            verify(DpadFocus.moveFocusDirectionally(root.Window.window, data.onward))
            verify(record.activeFocus, "tracks → record")
            verify(DpadFocus.moveFocusDirectionally(root.Window.window, data.onward))
            verify(aspect.activeFocus, "record → aspect")
            verify(DpadFocus.moveFocusDirectionally(root.Window.window, data.back))
            verify(record.activeFocus, "back to record")
            verify(DpadFocus.moveFocusDirectionally(root.Window.window, data.back))
            verify(tracks.activeFocus, "back to tracks")
        }

        // Turning into the stop form keeps the focus on the button.
        function test_focusStaysWhenTheRecordingStarts() {
            const overlay = createTemporaryObject(overlayComponent, stage, { recordShown: true })
            const record = findChild(overlay, "recordButton")
            record.forceActiveFocus()
            overlay.recording = true
            overlay.channelButtonsShown = false
            verify(record.activeFocus)
            compare(record.icon, "stop_circle")
        }
    }
}
