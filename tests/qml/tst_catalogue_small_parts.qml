pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The selection bar, the small catalogue controls, My List and My Catalogue.
Item {
    id: root
    width: 1024
    height: 700

    Component {
        id: barComponent
        PosterSelectBar {
            property int removes: 0
            property int dones: 0
            width: 900
            onRemove: removes++
            onDone: dones++
        }
    }
    Component {
        id: toggleComponent
        Item {
            id: page
            property int passedOn: 0
            property var choices: []
            property alias toggle: toggle
            width: 600
            height: 100
            Keys.onPressed: (event) => { page.passedOn++; event.accepted = true }
            SharedDirectionToggle {
                id: toggle
                byMe: true
                onChanged: (byMe) => page.choices = page.choices.concat([byMe])
            }
        }
    }
    Component {
        id: buttonComponent
        Item {
            id: buttonPage
            property int passedOn: 0
            property int ups: 0
            property alias button: button
            width: 600
            height: 100
            Keys.onPressed: (event) => { buttonPage.passedOn++; event.accepted = true }
            RecentlyWatchedButton {
                id: button
                downHandler: () => false
                upHandler: () => buttonPage.ups++
                onTap: active = !active
                trailing: Rectangle { objectName: "trailingPill"; width: 30; height: 30 }
            }
        }
    }
    Component {
        id: headingComponent
        RecentlyWatchedHeading {}
    }
    Component {
        id: bannerComponent
        ProviderDownBanner { width: 600 }
    }
    Component {
        id: watchlistComponent
        WatchlistScreen { width: 1024; height: 700 }
    }
    Component {
        id: catalogueComponent
        CatalogueScreen { width: 1024; height: 700 }
    }
    // A catalogue header in either reading direction.
    Component {
        id: directedHost
        Item {
            property bool mirrored: false
            width: 1024
            height: 700
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
        }
    }
    Component {
        id: directedCatalogue
        CatalogueScreen { anchors.fill: parent }
    }
    Component {
        id: viewAllBarComponent
        ViewAllAppBar { width: 1024; title: "Movies"; playlistName: "Panel" }
    }

    TestCase {
        name: "CatalogueSmallParts"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function test_the_bar_walks_its_pills_and_keeps_the_ends() {
            const bar = createTemporaryObject(barComponent, root, { count: 3 })
            compare(findChild(bar, "selectBarLabel").text, "3 selected")
            verify(bar.focusAction(3))
            const done = findChild(bar, "selectBar_3")
            tryVerify(() => done.activeFocus)
            keyClick(Qt.Key_Right)
            verify(done.activeFocus, "Right on Done stays on Done")
            keyClick(Qt.Key_Left)
            verify(findChild(bar, "selectBar_2").activeFocus)
            verify(bar.focusAction(0))
            keyClick(Qt.Key_Left)
            verify(findChild(bar, "selectBar_0").activeFocus, "Left on Remove stays on Remove")
            keyClick(Qt.Key_Return)
            compare(bar.removes, 1)

            bar.busy = true
            compare(findChild(bar, "selectBarLabel").text, "Please wait…")
            verify(findChild(bar, "selectBar_0").activeFocus, "restyled, not rebuilt: the focus stays")
            keyClick(Qt.Key_Return)
            compare(bar.removes, 1)
            mouseClick(done)
            compare(bar.dones, 0, "nothing answers while busy, Done included")
        }

        function test_the_toggle_reports_the_chosen_half_and_passes_up_on_without_a_handler() {
            const page = createTemporaryObject(toggleComponent, root)
            const withMe = page.toggle.withMeFocus
            const byMe = page.toggle.byMeFocus
            verify(byMe.selected)
            verify(!withMe.selected)
            withMe.forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(page.choices, [false])
            keyClick(Qt.Key_Up)
            compare(page.passedOn, 1, "no upHandler: Up goes on to the screen")
        }

        function test_the_recently_watched_pill_passes_down_on_when_its_handler_says_so() {
            const page = createTemporaryObject(buttonComponent, root)
            const pill = page.button.focusNode
            pill.forceActiveFocus()
            compare(findChild(pill, "recentlyWatchedLabel").text, "Recently Watched")
            keyClick(Qt.Key_Down)
            compare(page.passedOn, 1)
            keyClick(Qt.Key_Up)
            compare(page.ups, 1)
            compare(page.passedOn, 1)
            keyClick(Qt.Key_Return)
            compare(findChild(pill, "recentlyWatchedLabel").text, "Continue Watching")
            verify(findChild(page.button, "trailingPill").visible)
            const heading = createTemporaryObject(headingComponent, root)
            compare(heading.text, "Recently Watched")
        }

        function test_the_banner_takes_no_space_while_nothing_is_down() {
            const banner = createTemporaryObject(bannerComponent, root)
            verify(!banner.visible)
            compare(banner.height, 0)
            compare(findChild(banner, "providerDownText").textFormat, Text.PlainText)
        }

        function test_my_list_settles_on_its_empty_state() {
            const screen = createTemporaryObject(watchlistComponent, root)
            compare(findChild(screen, "watchlistTitle").text, "My List")
            const empty = findChild(screen, "watchlistEmpty")
            tryVerify(() => empty.visible)
            compare(empty.title, "Your list is empty")
            verify(!findChild(screen, "watchlistLoading").visible)
            verify(!findChild(screen, "watchlistRails").visible)
        }

        // Each header starts with its icon or Back, its texts follow with room of their own and
        // aligned the page's way, and the expander ends it; Back points to where reading starts.
        function test_headers_keep_their_order_in_either_direction_data() {
            return [
                { tag: "left to right", mirrored: false },
                { tag: "right to left", mirrored: true },
            ]
        }
        function test_headers_keep_their_order_in_either_direction(data) {
            const host = createTemporaryObject(directedHost, root, { mirrored: data.mirrored })
            const screen = createTemporaryObject(directedCatalogue, host)
            const bar = createTemporaryObject(viewAllBarComponent, host)
            const start = data.mirrored ? Text.AlignRight : Text.AlignLeft
            const cases = [
                { row: findChild(findChild(screen, "catalogueMovies"), "catalogueSectionHeader"),
                  lead: "catalogueSectionIcon", texts: "catalogueSectionTexts", text: "catalogueSectionTitle", trail: "catalogueSectionExpand" },
                { row: bar, lead: "viewAllBack", texts: "viewAllTitle", text: "viewAllTitle" },
            ]
            for (const c of cases) {
                // Where an item starts and ends, counted from the row's start side.
                const span = (item) => {
                    const left = item.mapToItem(c.row, 0, 0).x
                    return data.mirrored ? { from: c.row.width - left - item.width, to: c.row.width - left }
                                         : { from: left, to: left + item.width }
                }
                const lead = span(findChild(c.row, c.lead))
                const texts = span(findChild(c.row, c.texts))
                verify(texts.to - texts.from > c.row.width / 2, c.texts + " keeps its room: " + texts.from + " to " + texts.to)
                verify(lead.from < 24 && lead.to <= texts.from + 0.5, c.texts + " follows " + c.lead + ": " + lead.to + " / " + texts.from)
                compare(findChild(c.row, c.text).effectiveHorizontalAlignment, start, c.text)
                if (c.trail) {
                    const trail = span(findChild(c.row, c.trail))
                    verify(trail.to > c.row.width - 24 && texts.to <= trail.from + 0.5, c.texts + " comes before " + c.trail)
                }
            }
            compare(findChild(screen, "catalogueTitle").effectiveHorizontalAlignment, start)
            compare(findChild(bar, "viewAllBackIcon").name, data.mirrored ? "arrow_forward" : "arrow_back")
        }

        function test_my_catalogue_counts_without_a_vod_playlist() {
            const screen = createTemporaryObject(catalogueComponent, root)
            compare(findChild(screen, "catalogueTitle").text, "My Catalogue")
            const movies = findChild(screen, "catalogueMovies")
            verify(findChild(movies, "catalogueCounting").visible)
            compare(findChild(movies, "catalogueCounting").text, "Counting…")
            const header = findChild(movies, "catalogueSectionHeader")
            header.forceActiveFocus()
            keyClick(Qt.Key_Return)
            verify(movies.section.expanded)
            verify(!findChild(movies, "catalogueCategoryList").visible, "no counts, no list")
        }
    }
}
