pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

// The Hub tab on a root navigator, with the hub's holders as they stand before any answer: the
// features first and the eight built-ins under "More". Its shelves at 1280 and 499 px, Down into
// a shorter last row, the hero's keys on a test clock, Back to the opened card, mirrored.
Item {
    id: root
    width: 1280
    height: 800

    TestClock { id: testClock }

    // As the shell holds a tab: arrows nothing inside used go to a rescue.
    Component {
        id: hubPage
        FocusScope {
            property alias hub: screen
            DpadRescue {
                anchors.fill: parent
                HubScreen {
                    id: screen
                    anchors.fill: parent
                    clock: testClock.clock
                    focus: true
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
            initialPage: hubPage
        }
    }

    TestCase {
        id: test
        name: "HubScreen"
        when: windowShown

        property ZelvoNavigator view

        function make(mirrored: bool): HubScreen {
            view = createTemporaryObject(host, root)
            const page = view.navigator.currentRoute.item.hub
            page.LayoutMirroring.childrenInherit = true
            page.LayoutMirroring.enabled = mirrored
            waitForRendering(page)
            return page
        }
        function focused() { return root.Window.activeFocusItem }
        function shelves(page) {
            const out = []
            const row = findChild(page, "hubCategoryRow")
            for (let i = 0; i < row.children.length; ++i) {
                const section = row.children[i]
                for (let j = 0; j < section.children.length; ++j) {
                    const child = section.children[j]
                    if (child.objectName === "hubShelf" || child.objectName === "hubShelfFeatures")
                        out.push(child)
                }
            }
            return out
        }
        function cardsOf(shelf) {
            const out = []
            const walk = (item) => {
                for (let i = 0; i < item.children.length; ++i) {
                    const child = item.children[i]
                    if (child.objectName === "hubCard" || String(child.objectName).startsWith("hubFeature-")
                            || String(child.objectName).startsWith("hubCategory-"))
                        out.push(child)
                    else
                        walk(child)
                }
            }
            walk(shelf)
            // In shelf order: each card lies in its cell's HubShelfCard.
            return out.sort((a, b) => a.parent.parent.index - b.parent.parent.index)
        }
        function wrappedIn(shelf) {
            const out = []
            for (const card of cardsOf(shelf)) {
                for (let at = card.parent; at && at !== shelf; at = at.parent) {
                    if (at.objectName === "hubDownIntoShortRow") {
                        out.push(card.featureKey ?? card.title)
                        break
                    }
                }
            }
            return out
        }
        function headings(page) {
            const out = []
            const row = findChild(page, "hubCategoryRow")
            for (let i = 0; i < row.children.length; ++i) {
                const section = row.children[i]
                for (let j = 0; j < section.children.length; ++j) {
                    if (section.children[j].objectName === "hubHeading")
                        out.push(section.children[j].text)
                }
            }
            return out
        }

        function test_features_then_the_built_ins_in_rows_of_four() {
            const page = make(false)
            compare(page.hero.height, 250)
            compare(headings(page), ["Free Features", "More"])
            const [features, more] = shelves(page)
            const featureCards = cardsOf(features)
            compare(featureCards.map(c => c.featureKey), ["radio", "podcasts", "audiobooks", "space", "trivia", "weather", "daily_dose"])
            const top = featureCards[0].mapToItem(features, 0, 0).y
            compare(featureCards.filter(c => c.mapToItem(features, 0, 0).y === top).length, 4, "rows of 4 and 3")
            fuzzyCompare(featureCards[0].width, (1280 - 32 - 24) / 4, 0.01)
            compare(featureCards[0].height, 96)
            compare(wrappedIn(features), ["space"], "only the fourth card is over the short row")
            compare(cardsOf(more).length, 8)
            compare(wrappedIn(more), [], "two full rows wrap none")
            compare(findChild(page, "hubFeaturedRail").visible, false, "no featured list, no rail")

            // No picture ships: the feature cards draw their gradient and corner icon.
            compare(findChild(featureCards[0], "hubCardGradient").visible, true)
            compare(findChild(featureCards[0], "hubCardCornerIcon").name, "radio")
            compare(findChild(featureCards[0], "hubCardLine").text, "Thousands of live stations")
            compare(findChild(cardsOf(more)[0], "hubCardGradient").visible, false, "a category card keeps its dark face")
        }

        function test_down_from_the_fourth_lands_on_the_seventh_and_back_returns_to_it() {
            const page = make(false)
            const [features] = shelves(page)
            const cards = cardsOf(features)
            cards[3].forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(focused(), cards[6], "the nearest centre of the short row")
            keyClick(Qt.Key_Left)
            compare(focused(), cards[5], "Left along the short row")

            cards[6].forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(view.navigator.depth, 2)
            tryVerify(() => findChild(view.navigator.currentRoute.item, "notAvailablePage") !== null, 1000)
            view.navigator.pop()
            tryCompare(view.navigator, "depth", 1)
            compare(focused(), cards[6], "Back gives the opened card the focus again")
        }

        function test_a_narrow_window_shows_every_shelf_as_one_row() {
            const page = make(false)
            page.windowWidth = 499
            waitForRendering(page)
            for (const shelf of shelves(page)) {
                compare(shelf.height, 96)
                const cards = cardsOf(shelf)
                fuzzyCompare(cards[0].width, (499 - 32) / 2.3, 0.01)
                compare(cards[1].mapToItem(shelf, 0, 0).x - cards[0].mapToItem(shelf, 0, 0).x, cards[0].width + 8)
                compare(wrappedIn(shelf), [])
            }
        }

        function test_the_hero_steps_with_the_keys_and_pages_only_unfocused() {
            const page = make(false)
            const hero = page.hero.controller
            const start = hero.currentIndex
            page.hero.button.forceActiveFocus()
            verify(page.hero.controller.focused)
            compare(findChild(page.hero, "hubHeroBorder").border.color, Qt.color("white"), "the focused card shows it")
            testClock.advance(30000)
            compare(hero.currentIndex, start, "never while focused")
            keyClick(Qt.Key_Right)
            compare(hero.currentIndex, (start + 1) % 5)
            compare(findChild(page.hero, "hubHeroTitle").text, hero.title)
            keyClick(Qt.Key_Left)
            keyClick(Qt.Key_Left)
            compare(hero.currentIndex, (start + 4) % 5)
            verify(page.hero.button.activeFocus, "the keys stay on the button")

            keyClick(Qt.Key_Down)
            verify(!page.hero.controller.focused, "Down leaves the hero")
            const below = focused()
            keyClick(Qt.Key_Up)
            verify(page.hero.button.activeFocus, "Up from the first shelf comes back to the button")
            DpadFocus.moveFocus(below)
            testClock.advance(8000)
            compare(hero.currentIndex, start, "one turn 8 s after the focus left")
        }

        function test_mirrored_the_copy_sits_at_the_right_and_the_arrows_keep_their_sides() {
            const page = make(true)
            const copy = findChild(page.hero, "hubHeroCopy")
            const card = findChild(page.hero, "hubHeroCard")
            verify(copy.mapToItem(card, 0, 0).x > card.width / 2, "the copy at the right")
            compare(findChild(page.hero, "hubHeroTitle").effectiveHorizontalAlignment, Text.AlignRight)
            const hero = page.hero.controller
            const start = hero.currentIndex
            page.hero.button.forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(hero.currentIndex, (start + 1) % 5, "Right is the next slide, as on the home billboard")
            const dots = findChild(page.hero, "hubHeroDots")
            const lit = findChild(dots, "pageDotCurrent")
            const firstDot = dots.children[0]
            verify(lit.mapToItem(dots, 0, 0).x >= firstDot.mapToItem(dots, 0, 0).x, "the dots run left to right")

            const [features] = shelves(page)
            const cards = cardsOf(features)
            verify(cards[0].mapToItem(features, 0, 0).x > cards[1].mapToItem(features, 0, 0).x, "the first card at the right")
            cards[3].forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(focused(), cards[6], "Down into the short row, mirrored too")
        }
    }
}
