pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    // Below the 600 px breakpoint, which the window's minimum width never reaches.
    width: 599
    height: 700

    Component {
        id: gridComponent
        CatalogGrid {
            anchors.fill: parent
        }
    }
    Component {
        id: viewAllComponent
        ViewAllMoviesScreen {
            anchors.fill: parent
        }
    }

    // A grid under a section chip on a navigator's first page, as a tab shows it: Up from the
    // top of the grid goes to the chip.
    Component {
        id: stackedGridComponent
        ZelvoNavigator {
            id: stacked
            required property CatalogGridModel model
            anchors.fill: parent
            focus: true
            initialPage: Component {
                FocusScope {
                    id: shelf
                    readonly property SectionChip chip: sectionChip
                    readonly property CatalogGrid grid: shelfGrid
                    focus: true
                    SectionChip { id: sectionChip; label: "Categories"; selected: true; onTap: {} }
                    Item {
                        id: shelfContent
                        y: 60
                        width: shelf.width
                        height: shelf.height - 60
                        Keys.onUpPressed: (event) => event.accepted = SectionChipFocus.handleChipContentUp(shelfContent, event.key, sectionChip)
                        CatalogGrid {
                            id: shelfGrid
                            anchors.fill: parent
                            focus: true
                            model: stacked.model
                        }
                    }
                }
            }
        }
    }
    Component {
        id: mirroredGridComponent
        Item {
            required property CatalogGridModel model
            property alias grid: mirroredGrid
            property bool mirrored: false
            anchors.fill: parent
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            CatalogGrid {
                id: mirroredGrid
                anchors.fill: parent
                model: parent.model
            }
        }
    }
    Component {
        id: coverPage
        FocusScope { focus: true }
    }

    TestCase {
        name: "CatalogGrid"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function findAll(item, name, out) {
            for (let i = 0; item && i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name || (name.endsWith("*") && c.objectName.startsWith(name.slice(0, -1))))
                    out.push(c)
                findAll(c, name, out)
            }
            return out
        }
        function findNamed(item, name) { return findAll(item, name, [])[0] ?? null }
        function overlay() { return root.Window.window.contentItem }
        function makeGrid(count, categories, groups, loading) {
            const model = CatalogGridProbe.makeGrid(count, categories, groups, loading)
            return createTemporaryObject(gridComponent, root, { model: model })
        }

        // The index of the tile that holds the focus, or -1.
        function focusedTile(grid) {
            const tiles = findAll(grid, "catalogTile*", findAll(grid, "catalogFirstTile", []))
            for (let i = 0; i < tiles.length; ++i)
                if (tiles[i].activeFocus)
                    return tiles[i].index
            return -1
        }

        // A page opened over the grid hides it; closing the page gives the focus back to the
        // poster that had it, at the same scroll offset, and Up leaves the grid as before.
        function test_back_from_a_page_returns_to_the_poster_that_was_left_data() {
            return [
                { tag: "a poster of the first row", index: 1 },
                { tag: "a poster further down", index: 25 },
            ]
        }
        function test_back_from_a_page_returns_to_the_poster_that_was_left(data) {
            const view = createTemporaryObject(stackedGridComponent, root,
                                               { model: CatalogGridProbe.makeGrid(120, [], [], false) })
            const nav = view.navigator
            const shelf = nav.currentRoute.item
            const grid = shelf.grid
            const columns = grid.model.columns
            verify(columns > 1)
            grid.gridView.positionViewAtIndex(data.index, GridView.Center)
            tryVerify(() => findNamed(grid, "catalogTile" + data.index) !== null)
            findNamed(grid, "catalogTile" + data.index).forceActiveFocus()
            compare(focusedTile(grid), data.index)
            const offset = grid.gridView.contentY - grid.gridView.originY

            nav.push(coverPage, {})
            tryVerify(() => !shelf.visible, 5000, "the page below is hidden")
            verify(nav.pop())
            tryVerify(() => focusedTile(grid) >= 0, 5000, "a poster has the focus again")
            compare(focusedTile(grid), data.index)
            compare(grid.gridView.contentY - grid.gridView.originY, offset)

            keyClick(Qt.Key_Up)
            if (data.index < columns)
                verify(shelf.chip.activeFocus, "Up from the first row reaches the chip")
            else
                compare(focusedTile(grid), data.index - columns)
        }

        // The playlist picker takes a quarter of the selector row at its start, the category
        // selector the rest, in either reading direction.
        function test_the_selector_row_shares_its_width_both_ways_data() {
            return [
                { tag: "left to right", mirrored: false },
                { tag: "right to left", mirrored: true },
            ]
        }
        function test_the_selector_row_shares_its_width_both_ways(data) {
            const host = createTemporaryObject(mirroredGridComponent, root,
                                               { model: CatalogGridProbe.makeGrid(3, ["Action"], [], false), mirrored: data.mirrored })
            const row = findNamed(host.grid, "catalogSelectorRow")
            const picker = host.grid.playlistPicker
            const selector = host.grid.categorySelector
            const pickerAt = picker.mapToItem(row, 0, 0).x
            const selectorAt = selector.mapToItem(row, 0, 0).x
            fuzzyCompare(picker.width, (row.width - 8) / 4, 0.5)
            fuzzyCompare(selector.width, (row.width - 8) * 3 / 4, 0.5)
            if (data.mirrored) {
                fuzzyCompare(pickerAt + picker.width, row.width, 0.5)
                fuzzyCompare(selectorAt, 0, 0.5)
            } else {
                fuzzyCompare(pickerAt, 0, 0.5)
                fuzzyCompare(selectorAt + selector.width, row.width, 0.5)
            }
        }

        // The chosen playlist's and category's names sit beside their marks, at the start of
        // each pill, whichever way the row reads: left to themselves, Latin names in a mirrored
        // row would cross to its far end.
        function test_the_selector_names_start_their_pills_both_ways_data() {
            return [
                { tag: "left to right", mirrored: false },
                { tag: "right to left", mirrored: true },
            ]
        }
        function test_the_selector_names_start_their_pills_both_ways(data) {
            const host = createTemporaryObject(mirroredGridComponent, root,
                                               { model: CatalogGridProbe.makeGrid(3, ["Action"], [], false), mirrored: data.mirrored })
            for (const name of ["categorySelectorLabel", "chipLabel"]) {
                const label = findNamed(host.grid, name)
                verify(label.width > 0, name)
                compare(label.effectiveHorizontalAlignment, data.mirrored ? Text.AlignRight : Text.AlignLeft, name)
            }
        }

        // The arrow pointing at the other control on screen moves to it; the one pointing away
        // from it leaves the row alone.
        function test_the_selector_row_arrows_follow_the_screen_data() {
            return [
                { tag: "left to right", mirrored: false, towardsSelector: Qt.Key_Right, towardsPicker: Qt.Key_Left },
                { tag: "right to left", mirrored: true, towardsSelector: Qt.Key_Left, towardsPicker: Qt.Key_Right },
            ]
        }
        function test_the_selector_row_arrows_follow_the_screen(data) {
            const host = createTemporaryObject(mirroredGridComponent, root,
                                               { model: CatalogGridProbe.makeGrid(3, ["Action"], [], false), mirrored: data.mirrored })
            const picker = host.grid.playlistPicker
            const selector = host.grid.categorySelector
            picker.forceActiveFocus()
            verify(picker.activeFocus)
            keyClick(data.towardsSelector)
            verify(selector.activeFocus, "the picker's neighbour on screen")
            keyClick(data.towardsPicker)
            verify(picker.activeFocus, "back to the picker")
        }

        function test_the_header_and_tiles_lay_out_narrow_and_the_picker_picks() {
            const grid = makeGrid(120, ["Action", "Comedy", "Drama"], ["Weekend"], false)
            verify(grid.width < 600)
            compare(findNamed(grid, "catalogTitle").text, "Movies")
            compare(findNamed(grid, "catalogCountText").text, "120")
            compare(findNamed(grid, "catalogSortLabel").text, "Recently Added")
            compare(findNamed(grid, "catalogSearchField").placeholderText, "Search Movies")
            verify(findNamed(grid, "catalogSelectorRow").visible)
            // Header, selector row and search box fit side by side inside the narrow width.
            const sort = grid.sortButton
            verify(sort.mapToItem(grid, sort.width, 0).x <= grid.width)
            const selector = grid.categorySelector
            verify(selector.width > 0 && selector.mapToItem(grid, selector.width, 0).x <= grid.width)
            tryVerify(() => findNamed(grid, "catalogFirstTile") !== null)
            verify(grid.focusFirstTile())

            // Up in the selector row goes to the sort button.
            selector.forceActiveFocus()
            keyClick(Qt.Key_Up)
            verify(sort.activeFocus)

            mouseClick(selector)
            tryVerify(() => findNamed(overlay(), "catalogPickerRows") !== null)
            verify(grid.model.pickerOpen)
            // All, cinema, one group, Edit groups and three categories.
            tryVerify(() => findAll(overlay(), "catalogPickerRow:*", []).length === 7)
            const comedy = findNamed(overlay(), "catalogPickerRow:category:5")
            verify(comedy)
            mouseClick(comedy)
            tryVerify(() => !grid.model.pickerOpen)
            tryVerify(() => findNamed(overlay(), "catalogPickerRows") === null)
            compare(CatalogGridProbe.picks().slice(-1), ["c1"])
            compare(findNamed(grid, "categorySelectorLabel").text, "Comedy")

            // The filter narrows the rows; Escape closes the sheet and picks nothing.
            mouseClick(selector)
            tryVerify(() => findNamed(overlay(), "catalogPickerSearch") !== null)
            const search = findNamed(overlay(), "catalogPickerSearch")
            tryVerify(() => search.activeFocus)
            keyClick(Qt.Key_Z)
            keyClick(Qt.Key_Z)
            tryVerify(() => findAll(overlay(), "catalogPickerRow:*", []).length === 1)
            compare(findNamed(overlay(), "catalogPickerNoMatch").text, "No matching categories")
            const before = CatalogGridProbe.picks().length
            keyClick(Qt.Key_Escape)
            tryVerify(() => !grid.model.pickerOpen)
            compare(CatalogGridProbe.picks().length, before)
        }

        function test_the_sort_menu_reports_a_choice_and_back_closes_it() {
            const grid = makeGrid(10, ["Action"], [], false)
            mouseClick(grid.sortButton)
            tryVerify(() => findNamed(overlay(), "catalogSortEntries") !== null)
            tryVerify(() => findNamed(overlay(), "catalogSortEntry:0").activeFocus, 2000, "the current sort has the focus")
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryVerify(() => !grid.model.sortMenuOpen)
            compare(CatalogGridProbe.picks().slice(-1), ["sort:1"])
            compare(findNamed(grid, "catalogSortLabel").text, "Title A-Z")

            mouseClick(grid.sortButton)
            tryVerify(() => findNamed(overlay(), "catalogSortEntries") !== null)
            const before = CatalogGridProbe.picks().length
            keyClick(Qt.Key_Escape)
            tryVerify(() => !grid.model.sortMenuOpen)
            compare(CatalogGridProbe.picks().length, before)
        }

        function test_loading_categories_and_titles_show_placeholders() {
            const grid = makeGrid(0, [], [], true)
            verify(findNamed(grid, "catalogGridSkeleton").visible)
            verify(!findNamed(grid, "categorySelectorContent").visible)
            mouseClick(grid.categorySelector)
            wait(50)
            verify(!grid.model.pickerOpen)
        }

        function test_a_search_without_matches_explains_itself() {
            const grid = makeGrid(5, [], [], false)
            const field = findNamed(grid, "catalogSearchField")
            field.forceActiveFocus()
            keyClick(Qt.Key_X)
            keyClick(Qt.Key_Y)
            keyClick(Qt.Key_Z)
            compare(findNamed(grid, "catalogCountText").text, "0")
            verify(findNamed(grid, "catalogEmptyState").visible)
            compare(findNamed(grid, "emptyStateTitle").text, "No matches for \"xyz\"")
            mouseClick(findNamed(grid, "catalogSearchClear"))
            compare(field.text, "")
            tryVerify(() => findNamed(grid, "catalogFirstTile") !== null)
        }

        function test_a_view_all_screen_shows_its_list_sorted() {
            CatalogGridProbe.setViewAllMovies(["Oldest", "Middle", "Newest"])
            const page = createTemporaryObject(viewAllComponent, root, {
                title: "Recently Added",
                source: CatalogGridProbe.viewAllMoviesSource(),
                playlistId: "nowhere"
            })
            compare(findNamed(page, "viewAllTitle").text, "Recently Added")
            verify(!findNamed(page, "viewAllPlaylistName").visible, "an unknown playlist shows the title alone")
            verify(!findNamed(page, "catalogSelectorRow").visible)
            verify(!findNamed(page, "catalogCountBadge").visible, "no badge until a search is typed")
            compare(findNamed(page, "catalogSearchField").placeholderText, "Search")
            tryVerify(() => findNamed(page, "catalogFirstTile") !== null)
            const first = findNamed(page, "catalogFirstTile")
            tryCompare(first.entry, "title", "Newest")

            findNamed(page, "catalogSearchField").forceActiveFocus()
            keyClick(Qt.Key_M)
            keyClick(Qt.Key_I)
            compare(findNamed(page, "catalogCountText").text, "1")
        }
    }
}
