import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): made by the home screen's Loaders.
// The biggest categories of one kind ("movie" or "series"), one belt each. Films show the
// skeleton while the first records come; series show nothing until then. Up and Down move
// between these belts before leaving the column.
FocusScope {
    id: root

    required property string kind
    required property real posterWidth
    required property real beltHeight
    readonly property bool hasContent: root.beltsState.belts.length > 0
    readonly property HomeCategoryBeltsState beltsState: state
    property int currentBelt: 0

    height: hasContent ? column.implicitHeight : (skeleton.visible ? skeleton.implicitHeight : 0)

    HomeCategoryBeltsState {
        id: state
        kind: root.kind
    }

    BeltSkeleton {
        id: skeleton
        width: root.width
        visible: root.kind === "movie" && root.beltsState.loading && !root.hasContent
        title: AppStringsX.tr("movies")
        rowHeight: root.beltHeight - 50
        itemWidth: root.posterWidth
    }

    Column {
        id: column
        width: root.width
        visible: root.hasContent

        Repeater {
            model: root.beltsState.belts
            delegate: Belt {
                id: belt
                required property int index
                required property var modelData
                readonly property int beltIndex: index

                objectName: "categoryBelt_" + index
                width: column.width
                height: implicitHeight + 16
                focus: index === root.currentBelt
                keepsFocusOnReturn: true
                title: modelData.title
                itemCount: modelData.posters.length
                itemHeight: root.beltHeight
                itemSpacing: 12
                sideInset: 16
                viewAllLabel: AppStringsX.tr("view_all")
                itemBuilder: Component {
                    HomePosterCard {
                        required property int index
                        width: root.posterWidth
                        poster: belt.modelData.posters[index] ?? ({})
                        onTap: root.beltsState.open(belt.beltIndex, index)
                    }
                }
                onViewAll: root.beltsState.viewAll(belt.beltIndex)
                Keys.onDownPressed: (event) => {
                    event.accepted = index + 1 < root.beltsState.belts.length
                    if (event.accepted)
                        root.currentBelt = index + 1
                }
                Keys.onUpPressed: (event) => {
                    event.accepted = index > 0
                    if (event.accepted)
                        root.currentBelt = index - 1
                }
            }
        }
    }
}
