pragma ComponentBehavior: Bound

import QtQuick
import QtTest
import ZelvoView

// The home's poster belts over a home without playlists: each loads, settles on nothing, and
// then takes no height and no focus.
Item {
    id: root
    width: 1000
    height: 600

    Component { id: recentlyAdded; RecentlyAddedBelt { width: 900; posterWidth: 180; beltHeight: 320 } }
    Component { id: recentSeries; RecentSeriesBelt { width: 900; posterWidth: 180; beltHeight: 320 } }
    Component { id: myList; MyListBelt { width: 900; posterWidth: 180; beltHeight: 320 } }
    Component { id: movieCategories; CategoryBelts { width: 900; kind: "movie"; posterWidth: 180; beltHeight: 320 } }
    Component { id: seriesCategories; CategoryBelts { width: 900; kind: "series"; posterWidth: 180; beltHeight: 320 } }
    Component { id: shared; SharedWithMeBelt { width: 900; tileWidth: 210; tileHeight: 190 } }

    TestCase {
        name: "HomePosterBelts"
        when: windowShown

        function test_emptyBeltsTakeNoRoom_data() {
            return [
                { tag: "recently added", component: recentlyAdded },
                { tag: "series", component: recentSeries },
                { tag: "my list", component: myList },
                { tag: "film categories", component: movieCategories },
                { tag: "series categories", component: seriesCategories },
                { tag: "shared with me", component: shared },
            ]
        }
        function test_emptyBeltsTakeNoRoom(data) {
            const belt = createTemporaryObject(data.component, root)
            verify(belt)
            tryCompare(belt, "height", 0, 10000)
            compare(belt.hasContent, false)
            compare(belt.activeFocus, false)
        }
    }
}
