pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The trending shorts belt on a root navigator under the desktop shell's keys, over a feed the
// test sets and embedded players that only record: no room while there is nothing to show,
// the cards and their size, OK into the player at the card's clip, its position and hints,
// the keys, and Escape back to the card with the player closed once. Mirrored too.
Item {
    id: root
    width: 1280
    height: 800

    TestClock { id: testClock }

    Component {
        id: beltPage
        FocusScope {
            property alias belt: belt
            Column {
                width: root.width
                Item { width: 1; height: 20 }
                ShortsBelt {
                    id: belt
                    width: root.width
                    cardWidth: 180
                    focus: true
                }
            }
        }
    }

    Component {
        id: literalScreen
        ShortsPlayerScreen {
            anchors.fill: parent
            clips: [{ id: "a", title: "Morning surf #waves #sea", channel: "Coast Cams" }, { id: "b", title: "#fyp", channel: "" }]
            startIndex: 1
        }
    }

    Component {
        id: host
        PcShellInput {
            property alias nav: nav
            anchors.fill: parent
            navigator: nav.navigator
            ZelvoNavigator {
                id: nav
                anchors.fill: parent
                root: true
                focus: true
                initialPage: beltPage
            }
        }
    }

    TestCase {
        id: test
        name: "Shorts"
        when: windowShown

        function init() { ReactiveProbe.useFakeYoutubePlayer(true) }
        function cleanup() {
            ReactiveProbe.setShorts("loading")
            ReactiveProbe.useFakeYoutubePlayer(false)
        }

        function make(mirrored: bool) {
            const shell = createTemporaryObject(host, root)
            shell.LayoutMirroring.childrenInherit = true
            shell.LayoutMirroring.enabled = mirrored
            const page = shell.nav.navigator.currentRoute.item
            return { shell: shell, nav: shell.nav, belt: page.belt }
        }
        function focused() { return root.Window.activeFocusItem }
        function card(belt, i) { return findChild(belt, "shortCard" + i) }
        function screen(nav) {
            const item = nav.navigator.currentRoute.item
            return item && item.objectName === "shortsPlayerScreen" ? item : null
        }

        function test_nothing_to_show_takes_no_room_and_five_clips_make_five_cards() {
            const s = make(false)
            for (const state of ["loading", "failed", 0]) {
                ReactiveProbe.setShorts(state)
                wait(0)
                compare(s.belt.hasContent, false, String(state))
                compare(s.belt.height, 0, String(state))
            }
            ReactiveProbe.useFakeYoutubePlayer(false)
            ReactiveProbe.setShorts(3)
            wait(0)
            compare(s.belt.hasContent, false, "no player, no belt")

            ReactiveProbe.useFakeYoutubePlayer(true)
            ReactiveProbe.setShorts(5)
            tryVerify(() => card(s.belt, 4) !== null)
            compare(s.belt.beltState.cards.length, 5)
            const first = card(s.belt, 0)
            compare(first.width, 180)
            fuzzyCompare(first.height, 180 * 16 / 9 + 40, 0.01)
            compare(findChild(first, "shortThumbBox").height, 320)
            compare(findChild(s.belt, "beltTitle").text, "Trending Shorts")
            compare(findChild(first, "shortLabel").text, "Clip 1")
            // The still cannot load: the play-circle icon stands in.
            tryVerify(() => findChild(first, "fallbackIcon") !== null, 5000)
            compare(findChild(first, "fallbackIcon").name, "play_circle_outline")
        }

        function test_ok_on_the_third_card_opens_the_player_there_and_escape_comes_back() {
            ReactiveProbe.setShorts(5)
            const s = make(false)
            tryVerify(() => card(s.belt, 2) !== null)
            const third = card(s.belt, 2)
            third.forceActiveFocus()
            verify(findChild(third, "shortMarquee").visible, "the focused card's label scrolls")
            keyClick(Qt.Key_Return)
            tryVerify(() => screen(s.nav) !== null)
            const player = screen(s.nav)
            player.controller.clock = testClock.clock
            tryVerify(() => findChild(player, "shortsReel").activeFocus)
            compare(findChild(player, "shortsPosition").text, "3 / 5")
            compare(findChild(player, "shortsHint").text, "OK to pause  ·  UP / DOWN to change clip")
            compare(findChild(player, "shortsTitle").text, "Clip 3")
            compare(findChild(player, "shortsChannel").text, "Channel 3")
            compare(ReactiveProbe.youtubeCalls()[0], "made clip3")

            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(findChild(player, "shortsPosition").text, "5 / 5", "Down stops at the last clip")
            compare(findChild(player, "shortsHint").text, "OK to pause  ·  UP for previous")
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Right)
            verify(findChild(player, "shortsReel").activeFocus, "the sides are swallowed")
            keyClick(Qt.Key_Space)
            verify(findChild(player, "shortsPausedVeil").visible, "paused")
            keyClick(Qt.Key_Space)
            verify(!findChild(player, "shortsPausedVeil").visible)
            compare(ReactiveProbe.youtubeCalls().filter(c => c.startsWith("loadVideoById")),
                    ["loadVideoById clip4 -", "loadVideoById clip5 -"])

            keyClick(Qt.Key_Escape)
            tryVerify(() => screen(s.nav) === null)
            tryCompare(test, "focusedCard", third)
            tryVerify(() => ReactiveProbe.youtubeCloses() === 1)
        }

        property Item focusedCard: {
            for (let at = root.Window.activeFocusItem; at; at = at.parent)
                if (String(at.objectName).startsWith("shortCard"))
                    return at
            return null
        }

        function test_clips_written_in_qml_fill_the_caption() {
            const player = createTemporaryObject(literalScreen, root)
            compare(findChild(player, "shortsPosition").text, "2 / 2")
            compare(findChild(player, "shortsHint").text, "OK to pause  ·  UP for previous")
            compare(findChild(player, "shortsTitle").visible, false, "a hashtag-only title shows no title line")
            compare(findChild(player, "shortsChannel").visible, false)
            keyClick(Qt.Key_Up)
            compare(findChild(player, "shortsTitle").text, "Morning surf")
            compare(findChild(player, "shortsChannel").text, "Coast Cams")
        }

        function test_mirrored_the_title_starts_at_the_right_and_the_position_ends_at_the_left() {
            ReactiveProbe.setShorts(2)
            const s = make(true)
            tryVerify(() => card(s.belt, 1) !== null)
            verify(card(s.belt, 0).mapToItem(s.belt, 0, 0).x > card(s.belt, 1).mapToItem(s.belt, 0, 0).x,
                   "the first card at the right")
            card(s.belt, 1).forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryVerify(() => screen(s.nav) !== null)
            const player = screen(s.nav)
            const heading = findChild(player, "shortsHeading")
            verify(heading.mapToItem(player, 0, 0).x > player.width / 2, "the title at the right")
            verify(findChild(player, "shortsPosition").mapToItem(player, 0, 0).x < player.width / 2, "the position at the left")
            compare(findChild(player, "shortsPosition").text, "2 / 2")
            keyClick(Qt.Key_Up)
            compare(findChild(player, "shortsPosition").text, "1 / 2")
            const box = findChild(player, "shortsVideoBox")
            compare(box.height, 800 - 150)
            fuzzyCompare(box.width, (800 - 150) * 9 / 16, 0.01)
            keyClick(Qt.Key_Escape)
            tryVerify(() => screen(s.nav) === null)
        }
    }
}
