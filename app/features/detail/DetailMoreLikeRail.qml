pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// "More like this": at most 24 similar titles (maps {name, poster, isSeries, year, rating, id,
// playlistId}) as poster cards in a Belt; nothing at all without titles. Opening one emits
// opened(index); the screen's controller then shows that title in place of this page.
//
//     DetailMoreLikeRail { width: parent.width; items: controller.similar; onOpened: i => controller.openSimilar(i) }
Item {
    id: rail

    property var items: []
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property var shown: (rail.items || []).slice(0, 24)

    signal opened(int index)

    visible: shown.length > 0
    implicitHeight: shown.length > 0 ? 8 + belt.implicitHeight : 0

    Belt {
        id: belt
        objectName: "detailMoreLikeBelt"
        visible: rail.shown.length > 0
        // From the page's inset on its start side to the far edge; anchored, so a mirrored
        // page starts it on the right.
        anchors.left: parent.left
        anchors.leftMargin: DetailMetrics.inset(rail.screenWidth) - 16
        y: 8
        width: Math.max(0, rail.width - anchors.leftMargin)
        title: AppStringsX.tr("more_like_this")
        itemCount: rail.shown.length
        itemHeight: HubSizes.posterHeight
        itemSpacing: 12
        sideInset: 16
        itemBuilder: Component {
            HubFocusScale {
                id: cell
                required property int index
                MixedResultCard {
                    width: HubSizes.posterWidth
                    item: rail.shown[cell.index] ?? ({})
                    onOpened: rail.opened(cell.index)
                }
            }
        }
    }
}
