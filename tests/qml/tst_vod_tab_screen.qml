pragma ComponentBehavior: Bound
import QtQuick
import QtTest
import ZelvoView
import ZelvoViewTest

Item {
    id: root
    width: 1000
    height: 700

    Component {
        id: moviesComponent
        MoviesScreen {}
    }
    Component {
        id: seriesComponent
        SeriesScreen {}
    }
    // The header alone over its own controller, so the layout is seen whatever the catalogue.
    Component {
        id: headerComponent
        Item {
            id: holder
            property var nodes: ({})
            readonly property VodTabController controller: tab
            readonly property VodTabHeader header: bar
            function register(name, item) { nodes[name] = item; tab.setAttached(name, true) }
            function unregister(name, item) { delete nodes[name]; tab.setAttached(name, false) }
            VodTabController { id: tab; kind: holder.kind }
            property int kind: 0
            VodTabHeader { id: bar; width: holder.width; controller: tab; screen: holder }
            // A control at the top of the content under the header.
            readonly property Item content: body
            readonly property Item topControl: firstControl
            Item {
                id: body
                y: bar.height
                width: holder.width
                height: holder.height - y
                Item { id: firstControl; width: 100; height: 40; activeFocusOnTab: true }
            }
        }
    }

    TestCase {
        name: "VodTabScreen"
        when: windowShown

        function init() { failOnWarning(/.*/) }

        function make(component, props) {
            const screen = createTemporaryObject(component, root, props)
            verify(screen)
            return screen
        }

        function test_theMoviesScreenLoadsAtFiveNinetyNinePixels() {
            const screen = make(moviesComponent, { width: 599, height: 700 })
            compare(screen.controller.isSeries, false)
            // No playlist here: once the catalogue is known to be missing, the whole tab says so.
            tryCompare(screen.controller, "repoState", "none")
            const empty = findChild(screen, "vodTabEmpty")
            verify(empty.visible)
            compare(empty.title, "No movies yet")
        }

        function test_belowSixHundredPixelsTheHeaderIsADropdownWithAPicker() {
            const screen = make(headerComponent, { width: 599, height: 700 })
            const dropdown = findChild(screen, "sectionDropdown")
            verify(dropdown.visible)
            verify(!findChild(screen, "sectionChips").visible)
            compare(findChild(screen, "sectionDropdownLabel").text, "Categories")

            dropdown.tap()
            const picker = findChild(screen, "sectionPicker")
            tryVerify(() => picker.opened)
            const rows = ["Categories", "Discover", "Continue Watching", "My List", "Favourites", "Shared"]
            for (let i = 0; i < rows.length; ++i)
                verify(findChild(picker.contentItem, "sectionPickerRow" + i) !== null)
            findChild(picker.contentItem, "sectionPickerRow2").tap()
            tryVerify(() => !picker.visible)
            compare(screen.controller.section, VodTabController.ContinueWatching)
            compare(findChild(screen, "sectionDropdownLabel").text, "Continue Watching")

            // Recently Watched is not in the list: the dropdown shows Categories.
            screen.controller.selectSection(VodTabController.RecentlyWatched)
            compare(findChild(screen, "sectionDropdownLabel").text, "Categories")

            screen.width = 600
            screen.header.width = 600
            verify(!dropdown.visible)
            verify(findChild(screen, "sectionChips").visible)
        }

        // Below 600 px the chips are hidden behind the dropdown: Up from the top of the content
        // must not hand the focus to an invisible chip, but pass the key on.
        function test_upFromTheTopOfTheContentReachesOnlyAShownChip_data() {
            return [
                { tag: "chip row", width: 600, toChip: true },
                { tag: "dropdown", width: 599, toChip: false },
            ]
        }
        function test_upFromTheTopOfTheContentReachesOnlyAShownChip(data) {
            const screen = make(headerComponent, { width: data.width, height: 700 })
            tryCompare(findChild(screen, "sectionChips"), "count", 6)
            const chip = screen.nodes[screen.controller.contentUpChip()]
            verify(chip)
            screen.topControl.forceActiveFocus()
            compare(SectionChipFocus.handleChipContentUp(screen.content, Qt.Key_Up, chip), data.toChip)
            compare(chip.activeFocus, data.toChip)
            compare(screen.topControl.activeFocus, !data.toChip)
        }

        function test_sixChipsShareTheRowAndNeverGoNegative() {
            const screen = make(headerComponent, { width: 1000, height: 700, kind: 1 })
            const chips = findChild(screen, "sectionChips")
            tryCompare(chips, "count", 6)
            compare(chips.chipWidth, (1000 - 72) / 6)
            verify(screen.nodes["seriesChip7"] !== undefined)
            screen.width = 70
            compare(chips.chipWidth, 0)
        }
    }
}
