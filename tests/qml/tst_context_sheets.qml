pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 800
    height: 600

    Item {
        id: shortStage
        width: 400
        height: 200
    }
    Navigator {
        id: navigator
    }
    Item {
        id: channelRow
        width: 100
        height: 40
        focus: true
    }
    Component {
        id: sheetComponent
        ChannelContextSheet {}
    }

    TestCase {
        name: "ContextSheets"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function openSheet(parentItem, channel) {
            const sheet = createTemporaryObject(sheetComponent, parentItem, { channel: channel, navigator: navigator })
            sheet.open()
            tryVerify(() => sheet.opened)
            return sheet
        }
        function row(sheet, key) { return findChild(sheet.contentItem, "sheetRow:" + key) }

        function test_the_favourite_row_has_the_focus_and_back_closes_the_sheet() {
            channelRow.forceActiveFocus()
            const sheet = openSheet(root, ReactiveProbe.liveChannel("77", "<b>Seventy</b>", "p"))
            const answers = []
            sheet.answered.connect(done => answers.push(done))
            compare(findChild(sheet.contentItem, "sheetTitle").text, "<b>Seventy</b>")
            compare(findChild(sheet.contentItem, "sheetTitle").textFormat, Text.PlainText)
            tryVerify(() => row(sheet, "favourite").activeFocus)
            verify(row(sheet, "favourite").enabled)
            compare(sheet.y + sheet.height, root.height, "at the bottom of its stage")

            keyClick(Qt.Key_Down)
            verify(row(sheet, "addToGroup").activeFocus)
            keyClick(Qt.Key_Up)
            verify(row(sheet, "favourite").activeFocus)

            verify(navigator.maybePop(), "Back goes to the sheet first")
            tryVerify(() => !sheet.visible)
            compare(answers, [true])
            verify(channelRow.activeFocus, "the focus goes back where it was")
        }

        function test_without_a_playlist_the_first_row_that_can_act_takes_the_focus() {
            const sheet = openSheet(root, ReactiveProbe.liveChannel("9", "Loose", ""))
            verify(!row(sheet, "favourite").enabled)
            verify(row(sheet, "addToGroup") === null)
            verify(row(sheet, "schedule") === null, "nothing records yet")
            tryVerify(() => row(sheet, "share").activeFocus)
            verify(row(sheet, "guide") !== null)
            compare(findChild(row(sheet, "hide"), "rowText").text, "Hide channel")
        }

        function test_a_short_window_caps_the_sheet_and_scrolls_to_the_focused_row() {
            const sheet = openSheet(shortStage, ReactiveProbe.liveChannel("9", "Loose", ""))
            const body = findChild(sheet.contentItem, "sheetBody")
            compare(sheet.height, shortStage.height * 0.85)
            verify(body.contentHeight > body.height)
            tryVerify(() => row(sheet, "share").activeFocus)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            verify(row(sheet, "hide").activeFocus)
            tryVerify(() => body.contentY > 0)
            sheet.close()
        }
    }
}
