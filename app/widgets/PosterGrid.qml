pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A vertically scrolling grid of posters that the arrow keys walk cell by cell:
//
//     PosterGrid {
//         itemCount: films.count
//         itemBuilder: Component { PosterCard { required property int index; ... } }
//         upHandler: () => DpadFocus.moveFocus(selectedChip)
//     }
//
// itemBuilder makes poster i; it gets `index` and is laid over its cell. Only the posters in
// reach of the view are built (and a few rows of spares), so the grid stays light at any count,
// and the poster of a cell that leaves the view is handed the index of one coming in, so its
// bindings must all follow `index`. Screens put the focus in with focusFirst().
Item {
    id: root

    required property int itemCount
    required property Component itemBuilder
    // () => bool: Up in the first row; true when it moved the focus.
    required property var upHandler
    property real padding: 16
    property real gridSpacing: 16
    readonly property PosterGridState gridState: nodes
    readonly property GridView view: grid

    function focusFirst(): bool {
        return nodes.focusFirst()
    }

    // Some 4 rows of posters kept for the cells the view makes next: enough that a scroll step
    // rebinds instead of builds.
    property int spareLimit: nodes.columns * 4

    clip: true
    Keys.onPressed: (event) => event.accepted = nodes.handleKey(event.key)

    Item {
        id: spareHolder
        visible: false
    }

    PosterGridState {
        id: nodes
        itemCount: root.itemCount
        availableWidth: root.width
        availableHeight: root.height
        padding: root.padding
        gridSpacing: root.gridSpacing
        layoutDirection: grid.effectiveLayoutDirection
        upHandler: root.upHandler
        itemBuilder: root.itemBuilder
        spareLimit: root.spareLimit
        spareHolder: spareHolder
        onRevealRequested: (index) => grid.positionViewAtIndex(index, GridView.Contain)
    }

    GridView {
        id: grid
        objectName: "posterGridView"
        readonly property real slack: 0.5
        // Mirrored, the rows fill from the right and the slack lies at their left.
        x: effectiveLayoutDirection === Qt.RightToLeft ? root.padding - slack : root.padding
        // Each cell carries its gap on the right and below; the slack keeps rounding from
        // dropping a column.
        width: nodes.columns * cellWidth + slack
        height: root.height
        topMargin: root.padding
        bottomMargin: Math.max(0, root.padding - root.gridSpacing)
        cellWidth: nodes.posterWidth + root.gridSpacing
        cellHeight: nodes.posterHeight + root.gridSpacing
        model: nodes
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        // A row kept built beyond each edge.
        cacheBuffer: Math.max(0, cellHeight)

        // A scope whose index follows the focus: the view hands the focus to its current
        // item whenever it gains it again (a page closed over the grid), and that must be
        // the poster that had it, or the one in its place.
        delegate: FocusScope {
            id: cell
            required property int index
            required property string nodeName
            property Item poster: null

            objectName: nodeName
            width: nodes.posterWidth
            height: nodes.posterHeight
            onActiveFocusChanged: {
                if (!activeFocus)
                    return
                grid.currentIndex = cell.index
                // A cell made again while the focus was away has a poster without it.
                if (poster && !poster.activeFocus)
                    poster.forceActiveFocus()
            }

            // The view lets a cell go by taking it off its content before deleting it.
            onParentChanged: {
                if (parent === null && poster) {
                    nodes.putAway(poster)
                    poster = null
                }
            }
            Component.onCompleted: poster = nodes.takePoster(cell, index)
            Component.onDestruction: {
                if (poster)
                    nodes.dropPoster(poster)
            }
        }
    }
}
