pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 800
    height: 600

    TestCase {
        name: "ZelvoNavigator"
        when: windowShown

        Component {
            id: page
            FocusScope {
                property string label
                property bool guarded: false
                property int refusals: 0
                PopGuard {
                    canPop: !parent.guarded
                    onPopRefused: parent.refusals++
                }
            }
        }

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
                    initialPage: page
                }
            }
        }

        function make() {
            const h = createTemporaryObject(host, root)
            waitForRendering(h)
            return h
        }

        function test_pages_come_and_go_with_their_routes() {
            const h = make()
            const nav = h.view.navigator
            compare(nav.depth, 1)
            const route = nav.push(page, { label: "settings" })
            compare(nav.depth, 2)
            compare(route.item.label, "settings")
            verify(nav.currentRoute === route)
            verify(nav.routeOf(route.item) === route)
            keyClick(Qt.Key_Escape)
            tryCompare(nav, "depth", 1)
            nav.push(page, {})
            nav.push(page, {})
            nav.popToFirst()
            tryCompare(nav, "depth", 1)
        }

        function test_a_guarded_page_refuses_back_and_hears_of_it() {
            const h = make()
            const nav = h.view.navigator
            const route = nav.push(page, { guarded: true })
            keyClick(Qt.Key_Escape)
            tryCompare(route.item, "refusals", 1)
            compare(nav.depth, 2)
            route.item.guarded = false
            keyClick(Qt.Key_Escape)
            tryCompare(nav, "depth", 1)
        }
    }
}
