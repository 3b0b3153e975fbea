pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The current section's posters of a tab, or its empty state while it has none.
Item {
    id: sectionGrid

    required property var screen
    required property VodTabController controller
    readonly property bool hasGrid: controller.tilesLoading || controller.tiles.length > 0
    readonly property bool hasPosters: posters.visible && controller.tiles.length > 0

    function focusFirstPoster(): bool { return posters.visible && posters.focusFirst() }

    // Whole-program tests wait for a section's empty state by its title.
    readonly property string emptyTrace: hasGrid ? "" : controller.tilesEmptyTitle
    onEmptyTraceChanged: if (emptyTrace !== "") ScreenTrace.shown("vodSectionEmpty", emptyTrace)
    Component.onCompleted: {
        controller.setAttached("grid", hasPosters)
        if (emptyTrace !== "")
            ScreenTrace.shown("vodSectionEmpty", emptyTrace)
    }

    // The grid counts as a node only while it has posters to focus.
    onHasPostersChanged: controller.setAttached("grid", hasPosters)
    Component.onDestruction: controller.setAttached("grid", false)

    PosterGrid {
        id: posters
        objectName: "sectionGrid"
        anchors.fill: parent
        visible: sectionGrid.hasGrid
        itemCount: sectionGrid.controller.tiles.length
        upHandler: () => sectionGrid.screen.focusNode(sectionGrid.controller.gridUpTarget())
        itemBuilder: Component {
            PosterCard {
                required property int index
                readonly property var tile: sectionGrid.controller.tiles[index] ?? ({})
                name: tile.title ?? ""
                posterUrl: tile.poster ?? ""
                subtitle: tile.subtitle ?? ""
                rating: tile.rating ?? ""
                progress: (tile.progress ?? -1) >= 0 ? tile.progress : NaN
                contentId: tile.fallbackId ?? ""
                isSeries: sectionGrid.controller.isSeries
                selectionMode: sectionGrid.controller.selecting && tile.key !== undefined
                selected: tile.selected ?? false
                onTap: sectionGrid.controller.activateTile(index)
            }
        }
    }
    EmptyState {
        anchors.fill: parent
        visible: !sectionGrid.hasGrid
        icon: sectionGrid.controller.emptyIcon
        title: sectionGrid.controller.tilesEmptyTitle
        message: sectionGrid.controller.tilesEmptyMessage
    }
}
