pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The cards under one heading of the hub: from 500 px of window width rows of four equal cells
// (cells past the last card stay empty), narrower one sideways row of cards (width − 32) / 2.3
// wide. Either the free features or the category cards of one section.
//
//     HubShelf { controller: hub; section: 2; cards: hub.sections[2].cards; windowWidth: 1280 }
Item {
    id: root

    required property HubScreenController controller
    required property int section
    // Category card maps, or the feature maps when `features` is set.
    required property var cards
    property bool features: false
    required property real windowWidth

    readonly property bool grid: windowWidth >= 500
    readonly property int count: cards.length
    readonly property real cellWidth: (width - 3 * 8) / 4
    readonly property real rowCardWidth: (windowWidth - 32) / 2.3
    readonly property int rows: Math.ceil(count / 4)

    objectName: features ? "hubShelfFeatures" : "hubShelf"
    implicitHeight: count === 0 ? 0 : grid ? rows * 96 + (rows - 1) * 8 : 96

    Repeater {
        model: root.grid ? root.count : 0
        HubDownIntoShortRow {
            id: cell
            required property int index
            controller: root.controller
            active: root.controller !== null && root.controller.wrapped(root.count, index)
            readonly property real start: (index % 4) * (root.cellWidth + 8)
            x: root.LayoutMirroring.enabled ? root.width - start - root.cellWidth : start
            y: Math.floor(index / 4) * (96 + 8)
            width: root.cellWidth
            height: 96
            HubShelfCard {
                width: cell.width
                height: cell.height
                controller: root.controller
                section: root.section
                index: cell.index
                entry: root.cards[cell.index] ?? ({})
                features: root.features
            }
        }
    }

    // A ListView rather than a Row in a Flickable: mirrored, it starts at the right.
    ListView {
        objectName: "hubShelfRow"
        visible: !root.grid
        width: root.width
        height: 96
        orientation: ListView.Horizontal
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        spacing: 8
        model: root.grid ? 0 : root.count
        delegate: HubShelfCard {
            width: root.rowCardWidth
            height: 96
            controller: root.controller
            section: root.section
            entry: root.cards[index] ?? ({})
            features: root.features
        }
    }
}
