pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

Item {
    id: root
    width: 800
    height: 600

    property int gonePages: 0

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
            id: fadePage
            FocusScope {
                property string label
                Component.onDestruction: root.gonePages++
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

        function test_a_fade_page_comes_in_over_black_and_fades_out_after_its_pop() {
            const h = make()
            const nav = h.view.navigator
            const home = nav.currentRoute.item
            root.gonePages = 0
            const route = nav.push(fadePage, { label: "player" }, { kind: "fade", enterMs: 220, exitMs: 160, barrier: "black" })
            const page = route.item
            verify(page !== null)
            compare(page.label, "player")
            verify(route.ownedByView)
            verify(page.opacity < 1, "the page starts faded out")
            verify(Qt.colorEqual(page.parent.color, "black"), "it lies on its barrier")
            compare(page.parent.width, root.width)
            tryCompare(page, "opacity", 1, 1000)
            verify(page.activeFocus)
            verify(!home.visible, "the barrier is opaque: the page below is hidden")

            nav.pop()
            compare(nav.depth, 1)
            verify(home.activeFocus, "keys go to the page below at once")
            compare(root.gonePages, 0)
            compare(page.parent.parent.objectName, "navigatorExitLayer", "the page fades out above the stack")
            verify(Qt.colorEqual(page.parent.color, "black"))
            tryCompare(root, "gonePages", 1, 1000)
        }

        function test_a_fade_page_made_from_a_url_is_the_views_to_destroy() {
            const h = make()
            const nav = h.view.navigator
            const route = nav.push(Qt.resolvedUrl("qrc:/qt/qml/ZelvoView/ZelvoLogo.qml"), {}, { kind: "fade", enterMs: 0, exitMs: 0 })
            verify(route.item !== null)
            verify(route.ownedByView)
            tryCompare(route.item, "opacity", 1, 1000)
            const exitLayer = findChild(h.view, "navigatorExitLayer")
            nav.pop()
            compare(nav.depth, 1)
            tryVerify(() => exitLayer.children.length === 0, 1000, "without an exit time the page goes at once")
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
