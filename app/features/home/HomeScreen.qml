import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): its rows are made by Loaders.
// The Home tab: one vertical list of the hero, the discover belt and the free-hub rails while
// they are called for, and the belts in the user's order. It builds 900 px beyond the view so
// the belts just below the fold are ready. Up and Down go from row to row, passing rows that
// show nothing, and keep the focused row in view; Left, Right and OK are the row's own.
FocusScope {
    id: root

    readonly property alias controller: home
    readonly property alias list: list

    objectName: "homeScreen"
    // The tab lies under the top bar: rows scrolled up past the top edge must not draw over it.
    clip: true
    Component.onCompleted: ScreenTrace.shown("home")

    HomeScreenController {
        id: home
    }

    // The next row that way that shows something takes the focus; false at the end.
    function step(direction) {
        for (let i = list.currentIndex + direction; i >= 0 && i < list.count; i += direction) {
            let row = list.itemAtIndex(i)
            if (!row) {
                list.positionViewAtIndex(i, ListView.Contain)
                row = list.itemAtIndex(i)
            }
            if (row && row.hasContent) {
                list.currentIndex = i
                list.positionViewAtIndex(i, i === 0 ? ListView.Beginning : ListView.Contain)
                return true
            }
        }
        return false
    }

    function rowFor(kind, belt) {
        switch (kind) {
        case "hero":
            return heroRow
        case "discover":
            return discoverRow
        case "empty":
            return emptyStateRow
        case "hubRail":
            return hubRailRow
        case "belt":
            switch (belt) {
            case "continue_watching":
                return continueRow
            case "top10":
                return topTenRow
            case "cinema":
                return cinemaRow
            case "watchlist":
                return myListRow
            case "movies":
                return recentlyAddedRow
            case "series":
                return recentSeriesRow
            case "shared_with_me":
                return sharedRow
            case "movie_categories":
                return movieCategoriesRow
            case "series_categories":
                return seriesCategoriesRow
            case "shorts":
                return shortsRow
            default:
                return nothingRow
            }
        default:
            return nothingRow
        }
    }

    ListView {
        id: list
        objectName: "homeList"
        anchors.fill: parent
        model: home.rows
        cacheBuffer: 900
        bottomMargin: 24
        // Not focused at first, so that the first arrow on a fresh shell goes to the top bar, as
        // on every tab; Down from there brings the focus into the list.
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: false
        Keys.onDownPressed: (event) => event.accepted = root.step(1)
        Keys.onUpPressed: (event) => event.accepted = root.step(-1)

        // Each row's item takes the focus inside its Loader, so that a row given the focus hands
        // it on to the belt.
        delegate: Loader {
            id: row
            required property int index
            required property string rowKey
            required property string kind
            required property string belt
            required property string railSlug
            required property string railTitle
            readonly property bool hasContent: item !== null && item.hasContent === true

            objectName: "homeRow_" + rowKey
            width: ListView.view ? ListView.view.width : 0
            focus: ListView.isCurrentItem
            sourceComponent: root.rowFor(kind, belt)
            // A click inside a row makes it the row Up and Down start from.
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                list.currentIndex = index
                ScreenTrace.shown("homeFocus", rowKey)
                // A row that emptied while a page lay over it (the last entry of Continue
                // Watching removed) hands the focus on, so that it stays in sight.
                if (!hasContent)
                    Qt.callLater(() => { if (row.activeFocus && !row.hasContent && !root.step(1)) root.step(-1) })
            }
            onHasContentChanged: if (hasContent) ScreenTrace.shown("homeRow", rowKey)
        }
    }

    Component {
        id: heroRow
        HeroSection {
            focus: true
        }
    }

    Component {
        id: discoverRow
        DiscoverBelt {
            focus: true
        }
    }

    Component {
        id: continueRow
        ContinueWatchingBelt {
            focus: true
            posterWidth: home.posterWidth
            beltHeight: home.posterBeltHeight
        }
    }

    Component {
        id: topTenRow
        TopTenBelt {
            focus: true
            rowHeight: home.topTenRowHeight
        }
    }

    Component {
        id: cinemaRow
        CinemaBelt {
            posterWidth: home.posterWidth
            beltHeight: home.posterBeltHeight
        }
    }

    Component {
        id: myListRow
        MyListBelt {
            focus: true
            posterWidth: home.posterWidth
            beltHeight: home.posterBeltHeight
        }
    }

    Component {
        id: recentlyAddedRow
        RecentlyAddedBelt {
            focus: true
            posterWidth: home.posterWidth
            beltHeight: home.posterBeltHeight
        }
    }

    Component {
        id: recentSeriesRow
        RecentSeriesBelt {
            focus: true
            posterWidth: home.posterWidth
            beltHeight: home.posterBeltHeight
        }
    }

    Component {
        id: sharedRow
        SharedWithMeBelt {
            focus: true
            tileWidth: home.sharedTileWidth
            tileHeight: home.sharedTileHeight
        }
    }

    Component {
        id: movieCategoriesRow
        CategoryBelts {
            focus: true
            kind: "movie"
            posterWidth: home.posterWidth
            beltHeight: home.posterBeltHeight
        }
    }

    Component {
        id: seriesCategoriesRow
        CategoryBelts {
            focus: true
            kind: "series"
            posterWidth: home.posterWidth
            beltHeight: home.posterBeltHeight
        }
    }

    // A free-hub rail; the row's Loader holds its slug and title.
    Component {
        id: hubRailRow
        HomeHubRail {
            focus: true
            slug: parent ? parent.railSlug : ""
            title: parent ? parent.railTitle : ""
        }
    }

    Component {
        id: shortsRow
        ShortsBelt {
            focus: true
            cardWidth: home.posterWidth
        }
    }

    // Rows whose belt is not known here.
    Component {
        id: nothingRow
        Item {
            readonly property bool hasContent: false
            height: 0
        }
    }

    Component {
        id: emptyStateRow
        EmptyState {
            readonly property bool hasContent: false
            objectName: "homeEmptyState"
            height: list.height
            icon: "home"
            title: AppStringsX.tr("nothing_here_yet")
            message: AppStringsX.tr("add_playlist_home_feed")
        }
    }
}
