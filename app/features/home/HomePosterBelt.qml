import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Belt makes its cells from a component of this file.
// The frame of the home's single poster belts: the skeleton while the first list comes,
// nothing (no height, no focus) without titles, else a Belt of poster cards ending in a
// view-all tile. Back from a title's page returns to the card that opened it.
FocusScope {
    id: root

    required property int source
    required property real posterWidth
    required property real beltHeight
    property bool skeletonWhileLoading: true
    readonly property bool hasContent: belt.itemCount > 0
    readonly property HomePosterBeltState beltState: state

    height: hasContent ? belt.implicitHeight + 16 : (skeleton.visible ? skeleton.implicitHeight : 0)
    activeFocusOnTab: hasContent

    HomePosterBeltState {
        id: state
        source: root.source
    }

    BeltSkeleton {
        id: skeleton
        width: root.width
        visible: root.skeletonWhileLoading && root.beltState.loading && !root.hasContent
        title: root.beltState.title
        rowHeight: root.beltHeight - 50
        itemWidth: root.posterWidth
    }

    Belt {
        id: belt
        objectName: "homePosterBelt"
        width: root.width
        visible: root.hasContent
        focus: root.hasContent
        keepsFocusOnReturn: true
        title: root.beltState.title
        itemCount: root.beltState.posters.length
        itemHeight: root.beltHeight
        itemSpacing: 12
        sideInset: 16
        viewAllLabel: AppStringsX.tr("view_all")
        itemBuilder: Component {
            HomePosterCard {
                required property int index
                width: root.posterWidth
                poster: root.beltState.posters[index] ?? ({})
                onTap: root.beltState.open(index)
            }
        }
        onViewAll: root.beltState.viewAll()
    }
}
