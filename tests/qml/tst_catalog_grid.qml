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
