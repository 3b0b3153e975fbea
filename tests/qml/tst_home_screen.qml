pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The home list without a playlist (the test engine knows none): the hero, the discover belt and
// the free-hub rails, which draw nothing. Up and Down go from row to row and stop at the last
// row that shows something.
Item {
    id: root
    width: 1280
    height: 720

    TestCase {
        name: "HomeScreen"
        when: windowShown

        Component {
            id: host
            ZelvoNavigator {
                anchors.fill: parent
                root: true
                focus: true
                initialPage: Component { HomeScreen {} }
            }
        }

        // The home as the shell lays it out: a bar above, the tab below it.
        Component {
            id: underBar
            Item {
                anchors.fill: parent
                readonly property Item home: nav.navigator.currentRoute ? nav.navigator.currentRoute.item : null
                ZelvoNavigator {
                    id: nav
                    y: 60
                    width: parent.width
                    height: parent.height - 60
                    root: true
                    initialPage: Component { HomeScreen {} }
                }
                // Drawn first, as the shell's bar is, so the tab lies over it.
                Rectangle {
                    objectName: "bar"
                    z: -1
                    width: parent.width
                    height: 60
                    color: "#ff0000"
                }
            }
        }

        function make() {
            const view = createTemporaryObject(host, root)
            const home = view.navigator.currentRoute.item
            tryVerify(() => home.list.count >= 3, 3000, "the rows came")
            waitForRendering(home)
            return home
        }
        function focused() { return root.Window.activeFocusItem }
        function row(home, key) { return findChild(home.list, "homeRow_" + key) }
        function inRow(home, key) {
            const r = row(home, key)
            for (let at = focused(); at; at = at.parent)
                if (at === r)
                    return true
            return false
        }

        function test_rows_without_a_playlist() {
            const home = make()
            const keys = []
            for (let i = 0; i < home.list.count; ++i)
                keys.push(home.list.itemAtIndex(i) ? home.list.itemAtIndex(i).rowKey : "?")
            compare(keys.slice(0, 7).join(" "),
                    "hero discover rail:free_movies rail:kids rail:game_shows rail:crime rail:ufo")
            compare(row(home, "rail:kids").height, 0, "a free-hub rail draws nothing yet")
            compare(home.list.bottomMargin, 24)
            compare(home.list.cacheBuffer, 900)
        }

        function test_rows_scrolled_up_leave_the_bar_above_untouched() {
            const scene = createTemporaryObject(underBar, root)
            tryVerify(() => scene.home && scene.home.list.count >= 3, 3000, "the rows came")
            const home = scene.home
            tryVerify(() => row(home, "discover") && row(home, "discover").hasContent, 3000)
            home.list.contentY = home.list.originY + 200
            waitForRendering(scene)
            const image = grabImage(scene)
            let red = 0
            for (let x = 20; x < scene.width; x += 40)
                if (image.red(x, 40) > 200 && image.green(x, 40) < 40 && image.blue(x, 40) < 40)
                    ++red
            compare(red, Math.floor((scene.width - 20 + 39) / 40), "the bar shows all along its width")
        }

        function test_down_and_up_go_row_by_row_and_stop_at_the_last_shown() {
            const home = make()
            tryVerify(() => row(home, "discover").hasContent, 3000)
            findChild(home, "heroBillboard").forceActiveFocus()
            verify(inRow(home, "hero"))
            // Down inside the hero first reaches its buttons, then leaves it for the next row.
            for (let i = 0; i < 3 && !inRow(home, "discover"); ++i)
                keyClick(Qt.Key_Down)
            tryVerify(() => inRow(home, "discover"), 1000, "Down reached the discover belt")
            compare(home.list.currentIndex, 1)
            // Nothing below shows anything: the focus stays.
            keyClick(Qt.Key_Down)
            verify(inRow(home, "discover"))
            keyClick(Qt.Key_Up)
            tryVerify(() => inRow(home, "hero"), 1000, "Up went back to the hero")
            compare(home.list.currentIndex, 0)
        }
    }
}
