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
        case "belt":
            switch (belt) {
            case "cinema":
                return cinemaRow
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
        focus: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: false
        Keys.onDownPressed: (event) => event.accepted = root.step(1)
        Keys.onUpPressed: (event) => event.accepted = root.step(-1)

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
            onActiveFocusChanged: if (activeFocus) list.currentIndex = index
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
        Item {
            readonly property bool hasContent: false
            height: 0
        }
    }

    Component {
        id: cinemaRow
        CinemaBelt {
            posterWidth: home.posterWidth
            beltHeight: home.posterBeltHeight
        }
    }

    // Rows whose feature draws nothing yet (continue watching, shorts, the free-hub rails).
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
