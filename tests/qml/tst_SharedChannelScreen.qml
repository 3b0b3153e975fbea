pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The shared channel page by keys: Watch has the focus when it opens, the arrows reach the
// heart and the back button, the heart is stored under the channel's own playlist, and the
// programme line reads the scene's clock. In Arabic the page mirrors and nothing is cut.
Item {
    id: root
    width: 1280
    height: 720

    Component {
        id: pageComponent
        SharedChannelScreen {
            width: root.width
            height: root.height
        }
    }

    TestCase {
        name: "SharedChannelScreen"
        when: windowShown

        function init() {
            failOnWarning(/.*/)
            SharedChannelScene.setUp()
        }
        function cleanup() {
            AppStringsX.setLanguage("")
        }

        function focusedName(): string {
            for (let at = root.Window.window.activeFocusItem; at; at = at.parent) {
                if (at.objectName !== "")
                    return at.objectName
            }
            return ""
        }
        function open(playlistId: string, sharedBy: string, title: string, start: real, end: real): Item {
            const launch = SharedChannelScene.launch("Alpha News One HD", playlistId, sharedBy, title, start, end)
            const page = createTemporaryObject(pageComponent, root, { launch: launch })
            verify(page)
            page.forceActiveFocus()
            tryCompare(page.Window.window, "activeFocusItem", findChild(page, "sharedChannelWatch"))
            return page
        }
        // The item lies wholly inside the page.
        function inside(page: Item, item: Item): bool {
            const at = item.mapToItem(page, 0, 0)
            return at.x >= -0.5 && at.y >= -0.5 && at.x + item.width <= page.width + 0.5 && at.y + item.height <= page.height + 0.5
        }

        function test_watch_takes_the_focus_and_the_keys_reach_every_control() {
            open("b", "A", "News", -600, 3000)
            compare(focusedName(), "sharedChannelWatch")
            keyClick(Qt.Key_Right)
            compare(focusedName(), "sharedChannelFavourite")
            keyClick(Qt.Key_Up)
            compare(focusedName(), "sharedChannelBack")
            keyClick(Qt.Key_Down)
            compare(focusedName(), "sharedChannelWatch")
        }

        function test_the_heart_is_stored_under_the_channels_playlist_data() {
            return [
                { tag: "its own playlist", playlist: "b", stored: "b" },
                { tag: "none: the active one", playlist: "", stored: "p" },
            ]
        }
        function test_the_heart_is_stored_under_the_channels_playlist(data) {
            const page = open(data.playlist, "A", "", 0, 0)
            const heart = findChild(page, "sharedChannelFavourite")
            compare(heart.icon, "favorite_border")
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            tryCompare(heart, "icon", "favorite")
            compare(SharedChannelScene.favouritePlaylists(), [data.stored])
            keyClick(Qt.Key_Return)
            tryCompare(heart, "icon", "favorite_border")
            compare(SharedChannelScene.favouritePlaylists(), [])
        }

        function test_the_programme_line_data() {
            return [
                // No programme: the live channel line.
                { tag: "none", title: "", start: 0, end: 0, live: true },
                { tag: "not started", title: "Later", start: 600, end: 600 + 5400, live: false, times: "1h 30m left", bar: false },
                { tag: "running", title: "Now", start: -1800, end: 7200, live: false, times: "2h left", bar: true },
                { tag: "ended", title: "Before", start: -7200, end: -60, live: false, times: "Ended", bar: false },
            ]
        }
        function test_the_programme_line(data) {
            const page = open("", "", data.title, data.start, data.end)
            const live = findChild(page, "sharedChannelLive")
            const line = findChild(page, "sharedProgrammeLine")
            compare(live.visible, data.live)
            compare(line.visible, !data.live)
            if (data.live) {
                compare(live.text, "Live channel")
                return
            }
            compare(findChild(page, "sharedProgrammeTitle").text, data.title)
            const times = findChild(page, "sharedProgrammeTimes").text
            verify(times.endsWith("  \u00B7  " + data.times), times)
            compare(findChild(page, "sharedProgrammeBar").visible, data.bar)
        }

        function test_the_banner_names_the_friend_only_when_there_is_one_data() {
            return [
                { tag: "named", sharedBy: "Sam", shown: true },
                { tag: "blank", sharedBy: "  ", shown: false },
                { tag: "sent share", sharedBy: "", shown: false },
            ]
        }
        function test_the_banner_names_the_friend_only_when_there_is_one(data) {
            const page = open("", data.sharedBy, "", 0, 0)
            const banner = findChild(page, "sharedChannelBanner")
            compare(banner.visible, data.shown)
            if (data.shown)
                compare(findChild(banner, "sharedByText").text, "Shared by Sam")
        }

        function test_in_arabic_the_page_mirrors_and_nothing_is_cut() {
            AppStringsX.setLanguage("ar")
            const page = open("b", "A friend with a rather long name", "A programme", -600, 3000)
            const watch = findChild(page, "sharedChannelWatch")
            const heart = findChild(page, "sharedChannelFavourite")
            verify(page.LayoutMirroring.enabled)
            // The row reads from the right: Watch first, the heart on its left.
            verify(heart.mapToItem(page, 0, 0).x < watch.mapToItem(page, 0, 0).x)
            keyClick(Qt.Key_Left)
            compare(focusedName(), "sharedChannelFavourite")
            keyClick(Qt.Key_Right)
            compare(focusedName(), "sharedChannelWatch")
            const back = findChild(page, "sharedChannelBack")
            verify(back.mapToItem(page, 0, 0).x > page.width / 2, "back sits at the reading start")
            for (const name of ["sharedChannelWatch", "sharedChannelFavourite", "sharedChannelBack", "sharedChannelBanner",
                                "sharedChannelName", "sharedProgrammeTimes", "sharedChannelTile"])
                verify(inside(page, findChild(page, name)), name)
            // The focus shows: the focused button's ring is drawn in white.
            const ring = findChild(watch, "focusRing")
            compare(ring.border.width, 3)
            tryVerify(() => Qt.colorEqual(ring.border.color, "white"))
            keyClick(Qt.Key_Up)
            compare(focusedName(), "sharedChannelBack")
        }
    }
}
