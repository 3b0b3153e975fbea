pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The discover belt on a root navigator: its cards as wide as the columns say, and Back from an
// opened card giving that card the focus again, centred in the belt.
Item {
    id: root
    width: 1000
    height: 600

    TestCase {
        id: test
        name: "DiscoverBelt"
        when: windowShown

        // The home page stand-in: a control above the belt, where the focus enters it from.
        Component {
            id: homePage
            FocusScope {
                property alias above: above
                property alias belt: belt

                DpadRescue {
                    anchors.fill: parent
                    ZelvoFocusable { id: above; objectName: "above"; x: 300; width: 100; height: 40; onTap: {} }
                    DiscoverBelt {
                        id: belt
                        y: 60
                        width: 900
                    }
                }
            }
        }

        Component {
            id: host
            ZelvoNavigator {
                anchors.fill: parent
                root: true
                focus: true
                initialPage: homePage
            }
        }

        property ZelvoNavigator view

        function make() {
            view = createTemporaryObject(host, root)
            waitForRendering(view)
            return view.navigator.currentRoute.item
        }
        function focused() { return root.Window.activeFocusItem }
        function card(page, id) { return findChild(page.belt, "discover-" + id) }
        // How far the card's middle lies from the middle of the belt's row.
        function offCentre(page, item) {
            const list = findChild(page.belt, "beltList")
            return item.mapToItem(list, item.width / 2, 0).x - list.width / 2
        }

        function test_cards_fill_the_columns() {
            const page = make()
            compare(page.belt.controller.columns, 5)
            const hub = card(page, "hub")
            verify(hub !== null)
            fuzzyCompare(hub.width, 166.4, 0.001)
            compare(hub.height, 96)
            compare(findChild(hub, "discoverTitle").text, "Free Hub")
            compare(findChild(hub, "discoverEyebrow").text, "100% Free")
            compare(findChild(card(page, "news"), "discoverTitle").text, "News Hub")
            compare(findChild(card(page, "radio"), "discoverEyebrow").text, "Listen to live radio stations worldwide")
            const fifth = card(page, "podcasts")
            compare(fifth.mapToItem(page.belt, fifth.width, 0).x, 900 - 10, "five cards fill the width up to its side padding")
        }

        function test_a_mirrored_belt_starts_at_the_right_with_its_texts() {
            const page = make()
            page.LayoutMirroring.childrenInherit = true
            page.LayoutMirroring.enabled = true
            waitForRendering(page)
            const hub = card(page, "hub")
            const news = card(page, "news")
            verify(hub.mapToItem(page.belt, 0, 0).x > news.mapToItem(page.belt, 0, 0).x, "the first card at the right")
            compare(findChild(hub, "discoverTitle").effectiveHorizontalAlignment, Text.AlignRight)
            compare(findChild(hub, "discoverEyebrow").effectiveHorizontalAlignment, Text.AlignRight)
        }

        // As the home list gives a row the focus.
        function test_the_row_taking_the_focus_lands_on_the_first_card() {
            const page = make()
            page.belt.forceActiveFocus()
            tryVerify(() => focused() === card(page, "hub"), 1000)
        }

        function test_back_from_radio_focuses_it_again_centred() {
            const page = make()
            page.above.forceActiveFocus()
            keyClick(Qt.Key_Down)
            tryVerify(() => focused() === card(page, "hub"), 1000, "entering the belt lands on its first card")
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Right)
            const radio = card(page, "radio")
            tryVerify(() => focused() === radio, 1000)
            verify(Math.abs(offCentre(page, radio)) > 100, "radio starts away from the middle")

            keyClick(Qt.Key_Return)
            compare(view.navigator.depth, 2)
            const opened = view.navigator.currentRoute.item
            tryVerify(() => findChild(opened, "notAvailablePage") !== null, 1000)
            compare(findChild(opened, "notAvailablePage").title, "Radio")

            view.navigator.pop()
            verify(page.belt.controller.restoringFocus)
            tryVerify(() => !page.belt.controller.restoringFocus, 3000, "the restore ends")
            // The belt's own entry rule hands the focus to its first card; the return takes it back.
            compare(focused(), radio)
            const list = findChild(page.belt, "beltList")
            tryVerify(() => findChild(list, "zvReveal_contentX") === null, 2000, "the centring scroll ends")
            verify(Math.abs(offCentre(page, radio)) < 0.5, "radio in the middle of the belt")
        }
    }
}
