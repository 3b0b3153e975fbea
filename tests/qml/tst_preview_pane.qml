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
    // The line of the programme on air on black, in either layout direction.
    Component {
        id: nowLineComponent
        Item {
            property bool mirrored: false
            property alias line: nowLine
            width: 400
            height: 60
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            Rectangle { anchors.fill: parent; color: "black" }
            PreviewNowLine { id: nowLine; width: parent.width }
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

        // The columns of `image` inside `item`'s box with ink in its rows, or null.
        function inkSpan(image, host, item) {
            const at = item.mapToItem(host, 0, 0)
            let first = -1
            let last = -1
            for (let x = Math.max(0, Math.floor(at.x)); x < Math.min(image.width, Math.ceil(at.x + item.width)); ++x) {
                for (let y = Math.max(0, Math.floor(at.y)); y < Math.min(image.height, Math.ceil(at.y + item.height)); ++y) {
                    if (image.red(x, y) + image.green(x, y) + image.blue(x, y) > 150) {
                        if (first < 0)
                            first = x
                        last = x
                        break
                    }
                }
            }
            return first < 0 ? null : [first, last]
        }

        // "Now: …" starts at the layout's start and the time left sits at its end, whatever the
        // title's script.
        function test_the_now_line_reads_from_the_layouts_start_data() {
            const rows = []
            for (const mirrored of [false, true]) {
                for (const title of ["Late news", "نشرة الأخبار"])
                    rows.push({ tag: (mirrored ? "mirrored " : "") + title, mirrored: mirrored, title: title })
            }
            return rows
        }
        function test_the_now_line_reads_from_the_layouts_start(data) {
            const host = createTemporaryObject(nowLineComponent, root, { mirrored: data.mirrored })
            host.line.title = data.title
            host.line.remaining = "29m left"
            waitForRendering(host)
            const image = grabImage(host)
            const now = inkSpan(image, host, findChild(host.line, "nowText"))
            const left = inkSpan(image, host, findChild(host.line, "nowRemaining"))
            verify(now !== null && left !== null)
            if (data.mirrored) {
                verify(now[1] >= 400 - 4, "the now text's ink " + now + " starts at the right")
                verify(left[0] <= 4 && left[1] < now[0], "the time left " + left + " sits at the left of " + now)
            } else {
                verify(now[0] <= 4, "the now text's ink " + now + " starts at the left")
                verify(left[1] >= 400 - 4 && left[0] > now[1], "the time left " + left + " sits at the right of " + now)
            }
        }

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
