pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 900
    height: 700

    Component {
        id: paneComponent
        PreviewPane { anchors.fill: parent }
    }
    Component {
        id: editPageComponent
        RecentChannelsEditPage { anchors.fill: parent }
    }
    Component {
        id: dialogComponent
        PreviewProgrammeDialog {
            title: "Late news"
            content: "Seventy · 21:00"
            remindLabel: "Cancel reminder"
        }
    }
    QtObject {
        id: choice
        property string chosen
        function choose(value) { chosen = value }
    }

    TestCase {
        name: "PreviewPane"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function test_without_a_channel_it_asks_for_one() {
            const pane = createTemporaryObject(paneComponent, root)
            waitForRendering(pane)
            const empty = findChild(pane, "previewEmpty")
            verify(empty.visible)
            compare(empty.title, "Select a channel")
            verify(!findChild(pane, "previewScroller").visible)
        }

        function test_a_previewed_channel_plays_in_the_frame_and_opens_full_screen() {
            ReactiveProbe.setLiveTabActive(true)
            const pane = createTemporaryObject(paneComponent, root, {
                channel: ReactiveProbe.liveChannel("77", "Seventy", ""),
                previewId: "|77",
                previewUrl: "http://127.0.0.1:9/live.ts"
            })
            const requests = []
            pane.fullscreenRequested.connect((channels, index) => requests.push(index))
            waitForRendering(pane)
            verify(!findChild(pane, "previewEmpty").visible)
            const player = findChild(pane, "previewPlayer")
            tryVerify(() => player.item !== null)
            compare(player.item.streamUrl, "http://127.0.0.1:9/live.ts")
            compare(player.item.channelName, "Seventy")
            verify(findChild(pane, "namePill").visible)
            verify(!findChild(pane, "recordingBadge").visible)
            // Without a playlist: no favourite, no leaving a group.
            verify(!findChild(pane, "favouriteAction").enabled)
            verify(!findChild(pane, "leaveGroupAction").visible)
            mouseClick(findChild(pane, "watchFullscreen"))
            compare(requests, [0])

            // Down from the action row reaches the info pill, and Down there stays put without a schedule.
            findChild(pane, "muteAction").forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(pane.epgPill.activeFocus)
            keyClick(Qt.Key_Down)
            verify(pane.epgPill.activeFocus)
            // The portrait pane has no such route.
            pane.compact = true
            findChild(pane, "muteAction").forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(!pane.epgPill.activeFocus)

            ReactiveProbe.setLiveTabActive(false)
            tryVerify(() => player.item === null)
        }

        function test_the_edit_page_without_history_says_so() {
            const page = createTemporaryObject(editPageComponent, root)
            tryVerify(() => findChild(page, "recentsEmpty").visible)
            compare(findChild(page, "recentsEmpty").text, "Nothing in Recently Watched.")
        }

        function test_the_programme_dialog_offers_close_first_and_hands_the_choice_on() {
            choice.chosen = ""
            const dialog = createTemporaryObject(dialogComponent, root, { choice: choice })
            const answers = []
            dialog.answered.connect(chose => answers.push(chose))
            dialog.open()
            tryVerify(() => dialog.opened)
            verify(!findChild(dialog.contentItem, "recordButton").visible, "no recording offered")
            tryVerify(() => findChild(dialog.contentItem, "closeButton").activeFocus)
            compare(findChild(dialog.contentItem, "remindButton").label, "Cancel reminder")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(answers, [true])
            compare(choice.chosen, "remind")
        }
    }
}
