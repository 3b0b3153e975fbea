pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: catchupComponent
        CatchupScreen { anchors.fill: parent }
    }
    Component {
        id: scheduleComponent
        ChannelEpgScreen { anchors.fill: parent }
    }

    TestCase {
        name: "GuidePages"
        when: windowShown

        function init() { failOnWarning(/.*/) }
        function cleanup() { ReactiveProbe.setGuideDays(0) }

        function test_a_catch_up_page_without_programmes_says_so_under_the_channel_name() {
            const page = createTemporaryObject(catchupComponent, root, {
                channel: ReactiveProbe.liveChannel("7", "<i>Seven</i>", "")
            })
            tryVerify(() => findChild(page, "catchupEmpty").visible)
            compare(findChild(page, "catchupEmpty").title, "Nothing to catch up on yet")
            const name = findChild(page, "catchupChannelName")
            compare(name.text, "<i>Seven</i>")
            compare(name.textFormat, Text.PlainText)
            verify(!findChild(page, "catchupList").visible)
        }

        function test_catch_up_programmes_show_under_their_day_headings() {
            ReactiveProbe.setGuideDays(1)
            const page = createTemporaryObject(catchupComponent, root, {
                channel: ReactiveProbe.liveChannel("7", "Seven", "")
            })
            tryVerify(() => findChild(page, "catchupList").visible)
            const list = findChild(page, "catchupList")
            const items = list.contentItem.children
            let headings = []
            for (let i = 0; i < items.length; ++i)
                if (items[i].objectName === "catchupDayHeading")
                    headings.push(items[i].text)
            // Newest first: today's finished programmes, or yesterday's just after midnight.
            verify(headings.length > 0, "no day heading is shown")
            verify(headings[0] === "Today" || headings[0] === "Yesterday", headings[0])
        }

        function test_the_schedule_page_keeps_the_keys_on_its_one_focus_item() {
            const page = createTemporaryObject(scheduleComponent, root, {
                channel: ReactiveProbe.liveChannel("7", "Seven", "")
            })
            page.forceActiveFocus()
            const sink = findChild(page, "channelEpgFocus")
            tryVerify(() => sink.activeFocus)
            compare(findChild(page, "channelEpgName").text, "SEVEN")
            tryVerify(() => findChild(page, "channelEpgEmpty").visible)
            compare(findChild(page, "channelEpgEmpty").text, "No guide data for this channel")
            // The day tabs are a list's delegates, made when it is first laid out.
            tryVerify(() => findChild(page, "channelEpgDay:1") !== null)

            keyClick(Qt.Key_Up)
            compare(page.controller.pane, "days")
            keyClick(Qt.Key_Right)
            compare(page.controller.day, 1)
            compare(findChild(page, "channelEpgDay:1").border.width, 2)
            compare(findChild(page, "channelEpgEmpty").text, "Nothing listed for this day")
            keyClick(Qt.Key_Tab)
            verify(sink.activeFocus, "every other key is consumed")
            keyClick(Qt.Key_Down)
            compare(page.controller.pane, "programmes")
            compare(findChild(page, "channelEpgDay:1").border.width, 0)
        }
    }
}
