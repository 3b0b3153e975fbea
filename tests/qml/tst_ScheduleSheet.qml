pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The schedule sheet by keys and clicks over an in-memory recorder on a fake clock.
Item {
    id: root
    width: 1000
    height: 720

    Component {
        id: sheetComponent
        ScheduleSheet {}
    }
    SignalSpy {
        id: answers
        signalName: "answered"
    }

    TestCase {
        name: "ScheduleSheet"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function open(openedAt: string, room: real): var {
            const controller = ScheduleSheetProbe.controller(openedAt, room)
            const sheet = createTemporaryObject(sheetComponent, root, { controller: controller })
            answers.clear()
            answers.target = sheet
            sheet.open()
            tryVerify(() => sheet.opened)
            return sheet
        }
        function named(sheet, name: string): Item {
            const found = findChild(sheet.contentItem, name)
            verify(found, name)
            return found
        }
        function looksInactive(sheet): bool {
            const face = named(sheet, "scheduleButtonFace")
            const label = named(sheet, "scheduleButtonLabel")
            return Qt.colorEqual(face.color, ZelvoTheme.bgTertiary) && Qt.colorEqual(label.color, ZelvoTheme.textTertiary)
        }
        function looksActive(sheet): bool {
            const face = named(sheet, "scheduleButtonFace")
            const label = named(sheet, "scheduleButtonLabel")
            return Qt.colorEqual(face.color, ZelvoTheme.accent) && Qt.colorEqual(label.color, "white")
        }

        function test_the_start_plus_has_the_focus_and_a_past_start_looks_off() {
            const sheet = open("2026-03-05 14:37:50", 24 * 3600)
            const plus = named(sheet, "startStepperPlus")
            tryVerify(() => plus.activeFocus)
            compare(named(sheet, "startStepperLabel").text, "14:40")
            verify(looksActive(sheet))

            keyClick(Qt.Key_Return)
            compare(named(sheet, "startStepperLabel").text, "14:45")
            keyClick(Qt.Key_Left)
            verify(named(sheet, "startStepperMinus").activeFocus, "left of plus is minus")
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Return)
            compare(named(sheet, "startStepperLabel").text, "14:25")
            verify(named(sheet, "pastText").visible)
            verify(looksInactive(sheet))

            mouseClick(named(sheet, "scheduleButton"))
            compare(ScheduleSheetProbe.asked(), 0, "an inactive Schedule books nothing")
            verify(sheet.opened)
        }

        function test_custom_opens_the_end_stepper_below_it() {
            const sheet = open("2026-03-05 14:37:50", 40 * 60 + 30)
            const custom = named(sheet, "customChip")
            custom.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(named(sheet, "customRow").visible)
            keyClick(Qt.Key_Down)
            verify(named(sheet, "endStepperMinus").activeFocus, "Down from Custom reaches the end's stepper")
            keyClick(Qt.Key_Right)
            verify(named(sheet, "endStepperPlus").activeFocus)
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Return)
            compare(named(sheet, "endStepperLabel").text, "15:20", "stops at the 40 minutes of room")
            compare(named(sheet, "customLength").text, "40m")
        }

        function test_no_room_explains_and_looks_off() {
            const sheet = open("2026-03-05 14:37:50", 4 * 60 + 59)
            compare(named(sheet, "storageNoteText").text, AppStringsX.tr("recording_space_none"))
            verify(looksInactive(sheet))
            mouseClick(named(sheet, "scheduleButton"))
            compare(ScheduleSheetProbe.asked(), 0)
        }

        function test_a_shrinking_room_trims_the_length_after_a_frame() {
            const sheet = open("2026-03-05 14:37:50", 24 * 3600)
            mouseClick(named(sheet, "lengthChip:60"))
            compare(sheet.controller.durationMinutes, 60)
            ScheduleSheetProbe.setRoom(50 * 60)
            tryVerify(() => findChild(sheet.contentItem, "lengthChip:60") === null, 2000, "1h and longer go")
            tryCompare(sheet.controller, "durationMinutes", 50)
            compare(named(sheet, "storageNoteText").text, "Internal storage · ~50min free")
        }

        function test_two_quick_presses_book_once() {
            const sheet = open("2026-03-05 14:37:50", 24 * 3600)
            ScheduleSheetProbe.hold()
            const button = named(sheet, "scheduleButton")
            button.forceActiveFocus()
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            compare(ScheduleSheetProbe.asked(), 1)
            verify(sheet.controller.busy)
            verify(looksActive(sheet), "busy keeps the look")
            ScheduleSheetProbe.release()
            tryCompare(answers, "count", 1)
            compare(ScheduleSheetProbe.booked(), 1)
            compare(ScheduleSheetProbe.snacks(), ["Scheduled · News 24"])
            verify(!sheet.opened)
        }
    }
}
