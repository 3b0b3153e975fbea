pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The Hub tab: the hero, 12 px below it the free features and category shelves, then the
// featured rail, over 24 px of bottom room. Down, Left and Right go to the nearest card that
// way; Up that finds nothing inside is the shell's. It needs no playlist.
//
//     HubScreen { anchors.fill: parent }
FocusScope {
    id: root

    // The window's width picks the shelves' layout; tests set it.
    property real windowWidth: Window.width > 0 ? Window.width : width
    property alias clock: hero.clock
    readonly property alias controller: hub
    readonly property alias hero: hero
    readonly property alias view: view

    objectName: "hubScreen"
    // The tab lies under the top bar: rows scrolled up must not draw over it.
    clip: true
    Component.onCompleted: ScreenTrace.shown("hub")

    HubScreenController {
        id: hub
    }

    Keys.onPressed: (event) => {
        const moves = { [Qt.Key_Down]: DpadFocus.Down, [Qt.Key_Left]: DpadFocus.Left, [Qt.Key_Right]: DpadFocus.Right }
        if (moves[event.key] === undefined || !root.Window.window)
            return
        event.accepted = DpadFocus.moveFocusDirectionally(root.Window.window, moves[event.key])
    }

    Flickable {
        id: view
        objectName: "hubList"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        // Room above the hero for its focused border, under the top bar's edge.
        topMargin: 8
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent ? parent.width : 0

            HubHero {
                id: hero
                width: column.width
                focus: true
            }
            Item { width: 1; height: 12 }
            HubCategoryRow {
                width: column.width
                controller: hub
                windowWidth: root.windowWidth
            }
            HubFeaturedRail {
                width: column.width
                controller: hub
            }
        }
    }
}
