import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Belt makes its cells from a component of this file.
// The films and series to carry on with: the skeleton while the first list comes, nothing (no
// height, no focus) when there is none, else a Belt of poster cards with their progress and
// the device they were watched on, ended by an Edit tile that opens the manage screen. OK
// resumes; the more action asks to remove the entry.
FocusScope {
    id: root

    required property real posterWidth
    required property real beltHeight
    readonly property bool hasContent: belt.itemCount > 0
    readonly property ContinueBeltController beltState: state

    objectName: "continueWatchingBelt"
    height: hasContent ? belt.implicitHeight + 16 : (skeleton.visible ? skeleton.implicitHeight : 0)
    activeFocusOnTab: hasContent

    ContinueBeltController {
        id: state
        // The count, then the leading card's name and watched fraction.
        onCardsChanged: ScreenTrace.shown("continueCards", state.cards.length === 0 ? "0"
            : state.cards.length + " " + state.cards[0].name + " progress=" + Number(state.cards[0].progress).toFixed(4))
    }

    BeltSkeleton {
        id: skeleton
        width: root.width
        visible: root.beltState.loading && !root.hasContent
        title: AppStringsX.tr("continue_watching")
        rowHeight: root.beltHeight - 50
        itemWidth: root.posterWidth
    }

    Belt {
        id: belt
        objectName: "continueBelt"
        width: root.width
        visible: root.hasContent
        focus: root.hasContent
        keepsFocusOnReturn: true
        title: AppStringsX.tr("continue_watching")
        itemCount: root.beltState.cards.length
        itemHeight: root.beltHeight
        itemSpacing: 12
        sideInset: 16
        viewAllLabel: AppStringsX.tr("edit")
        itemBuilder: Component {
            PosterCard {
                required property int index
                readonly property var entry: root.beltState.cards[index] ?? ({})

                objectName: "continueCard" + index
                width: root.posterWidth
                // A belt whose list just shrank can still hold a cell past its end.
                name: entry.name ?? ""
                posterUrl: entry.posterUrl ?? ""
                subtitle: entry.subtitle ?? ""
                progress: entry.progress ?? NaN
                deviceBadge: entry.deviceBadge ?? ""
                contentId: entry.contentId ?? ""
                isSeries: entry.isSeries ?? false
                playlistId: entry.playlistId ?? ""
                onTap: root.beltState.open(index)
                onMore: root.beltState.remove(index)
            }
        }
        onViewAll: root.beltState.edit()
    }
}
