pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 1400
    height: 300

    TestCase {
        name: "ZelvoTopNav"
        when: windowShown

        Component {
            id: shell
            DpadRescue {
                id: rescue
                property alias bar: bar
                property var chosen: []
                property int searches: 0
                property bool mirrored: false
                anchors.fill: parent
                LayoutMirroring.enabled: mirrored
                LayoutMirroring.childrenInherit: true
                ZelvoTopNav {
                    id: bar
                    width: parent.width
                    selectedIndex: 1
                    onTabSelected: (index) => rescue.chosen.push(index)
                    onSearchRequested: rescue.searches++
                }
            }
        }

        function make(properties) {
            const s = createTemporaryObject(shell, root, properties ?? {})
            waitForRendering(s)
            return s
        }
        function tab(s, i) { return findChild(s.bar, "tab" + i) }

        function test_home_takes_the_focus_first() {
            const s = make()
            tryVerify(() => tab(s, 0).activeFocus)
        }

        // Each arrow goes the way it points: a mirrored bar starts with Home on the right, so
        // there Left walks towards settings.
        function test_arrows_walk_the_bar_and_stop_at_its_ends_data() {
            return [
                { tag: "left to right", mirrored: false, onward: Qt.Key_Right, back: Qt.Key_Left },
                { tag: "right to left", mirrored: true, onward: Qt.Key_Left, back: Qt.Key_Right },
            ]
        }
        function test_arrows_walk_the_bar_and_stop_at_its_ends(data) {
            const s = make({ mirrored: data.mirrored })
            const at = (item) => item.mapToItem(s, 0, 0).x
            if (data.mirrored)
                verify(at(tab(s, 1)) < at(tab(s, 0)), "Live lies left of Home")
            else
                verify(at(tab(s, 1)) > at(tab(s, 0)), "Live lies right of Home")
            tab(s, 0).forceActiveFocus()
            keyClick(data.back)
            verify(tab(s, 0).activeFocus, "the arrow off the bar on Home stays")
            for (let i = 1; i < 6; ++i) {
                keyClick(data.onward)
                verify(tab(s, i).activeFocus, "tab " + i)
            }
            keyClick(data.onward)
            verify(findChild(s.bar, "searchButton").activeFocus, "Hub → search")
            keyClick(data.onward)
            keyClick(data.onward)
            const settings = findChild(s.bar, "settingsButton")
            verify(settings.activeFocus)
            keyClick(data.onward)
            verify(settings.activeFocus, "the arrow off the bar on settings stays")
            tab(s, 2).forceActiveFocus()
            keyClick(data.back)
            verify(tab(s, 1).activeFocus, "Movies → Live")
        }

        function test_enter_selects_the_focused_tab() {
            const s = make()
            tab(s, 3).forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(s.chosen, [3])
            // The shell decides what is shown; a tab it refuses stays unselected.
            compare(s.bar.selectedIndex, 1)
            findChild(s.bar, "searchButton").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(s.searches, 1)
        }

        function test_search_selected_marks_no_tab() {
            const s = make()
            s.bar.selectedIndex = 6
            for (let i = 0; i < 6; ++i)
                verify(!tab(s, i).selected, "tab " + i)
            s.bar.selectedIndex = 2
            verify(tab(s, 2).selected)
        }

        function test_labels_are_translated() {
            const s = make()
            const labels = findChild(tab(s, 0), "tabLabel")
            compare(labels.text, AppStringsX.tr("home"))
            compare(findChild(tab(s, 5), "tabLabel").text, "Hub")
        }

        function test_friend_badge() {
            const s = make()
            const badge = findChild(s.bar, "friendBadge")
            verify(!badge.visible)
            s.bar.friendRequests = 12
            verify(badge.visible)
        }
    }
}
