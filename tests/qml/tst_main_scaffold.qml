pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1400
    height: 800

    TestCase {
        name: "MainScaffold"
        when: windowShown

        Component {
            id: host
            PcShellInput {
                property alias view: view
                anchors.fill: parent
                navigator: view.navigator
                ZelvoNavigator {
                    id: view
                    anchors.fill: parent
                    focus: true
                    root: true
                    initialPage: Component { MainScaffold {} }
                }
            }
        }

        // The shell in demo mode, past its add-playlist screen and splash.
        function make() {
            const h = createTemporaryObject(host, root)
            const shell = h.view.navigator.currentRoute.item
            shell.controller.leaveAddPlaylist()
            tryCompare(shell.controller, "screen", MainScaffoldController.Shell)
            waitForRendering(shell)
            return shell
        }
        function tab(shell, i) { return findChild(shell, "tab" + i) }

        function test_arrows_walk_the_bar() {
            const shell = make()
            // With nothing focused the first arrow only places the focus on the bar.
            keyClick(Qt.Key_Down)
            tryVerify(() => tab(shell, 0).activeFocus)
            for (let i = 1; i < 6; ++i) {
                keyClick(Qt.Key_Right)
                verify(tab(shell, i).activeFocus, "tab " + i)
            }
            keyClick(Qt.Key_Left)
            verify(tab(shell, 4).activeFocus)
        }

        function test_escape_goes_home_then_asks_and_escape_again_stays() {
            const shell = make()
            const controller = shell.controller
            keyClick(Qt.Key_Down)
            tryVerify(() => tab(shell, 0).activeFocus)
            for (let i = 0; i < 4; ++i)
                keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Return)
            compare(controller.tab, 4, "Radio needs no playlist")

            keyClick(Qt.Key_Escape)
            tryCompare(controller, "tab", 0)
            verify(!controller.dialogOpen)

            keyClick(Qt.Key_Escape)
            const dialog = findChild(shell, "exitDialog")
            tryVerify(() => dialog.opened)
            tryVerify(() => dialog.stayButton.activeFocus)
            compare(findChild(dialog.contentItem, "exitTitle").text, "Close ZelvoView?")

            keyClick(Qt.Key_Escape)
            tryVerify(() => !controller.dialogOpen)
            tryVerify(() => !dialog.visible)
            compare(shell.controller.tab, 0)
        }

        function test_shut_tabs_stay_shut_in_demo_mode() {
            const shell = make()
            shell.controller.selectTab(2)
            compare(shell.controller.tab, 0)
            shell.controller.selectTab(5)
            compare(shell.controller.tab, 5)
            compare(findChild(shell, "hubTab") !== null, true, "the Hub tab shows the hub")
        }

        function test_the_demo_strip_lies_between_the_bar_and_the_tabs() {
            const shell = make()
            const strip = findChild(shell, "demoBanner")
            const bar = findChild(shell, "topNav")
            const tabs = findChild(shell, "tabStack")
            tryVerify(() => strip.controller.shown, 5000, "no playlist is known")
            verify(strip.height > 0)
            compare(strip.y, bar.height + 1, "under the bar's divider")
            compare(tabs.y, strip.y + strip.height, "the tabs start under it")
        }
    }
}
