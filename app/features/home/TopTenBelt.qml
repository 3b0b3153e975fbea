pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The home's "Trending Now" row: the first 15 entries of the top ten as ranked posters, with a
// view-all tile when there are more. The skeleton while the first list loads; nothing, and no
// height, on a failure or a list too short to rank.
//
//     TopTenBelt { width: parent.width; rowHeight: 260 * scale }
FocusScope {
    id: root

    required property real rowHeight
    readonly property bool hasContent: belt.itemCount > 0
    readonly property TopTenBeltController controller: topTen
    // The belt shows its view-all tile while anything listens to viewAll, and a disabled
    // Connections still does: the handler is wired only while there are more than 15 entries.
    property bool viewAllWired: false

    function openAll() {
        topTen.openViewAll()
    }
    function wireViewAll() {
        if (topTen.hasViewAll === viewAllWired)
            return
        if (topTen.hasViewAll)
            belt.viewAll.connect(openAll)
        else
            belt.viewAll.disconnect(openAll)
        viewAllWired = topTen.hasViewAll
    }
    Connections {
        target: topTen
        function onStateChanged() { root.wireViewAll() }
    }
    Component.onCompleted: wireViewAll()

    objectName: "topTenBelt"
    enabled: hasContent
    height: topTen.loading ? skeleton.implicitHeight : (hasContent ? belt.implicitHeight + 16 : 0)

    TopTenBeltController {
        id: topTen
    }

    BeltSkeleton {
        id: skeleton
        width: root.width
        visible: topTen.loading
        title: AppStringsX.tr("trending_now")
        rowHeight: root.rowHeight
        itemWidth: 200
    }

    Belt {
        id: belt
        objectName: "topTenRow"
        width: root.width
        visible: root.hasContent
        focus: true
        keepsFocusOnReturn: true
        title: AppStringsX.tr("trending_now")
        viewAllLabel: AppStringsX.tr("view_all")
        itemCount: topTen.cells.length
        itemHeight: root.rowHeight
        itemSpacing: 8
        sideInset: 16
        itemBuilder: Component {
            RankedPoster {
                id: cell
                required property int index
                readonly property var entry: topTen.cells[cell.index] ?? ({})
                objectName: "topTen-" + cell.index
                height: root.rowHeight
                rank: cell.entry.rank ?? cell.index + 1
                image: cell.entry.image ?? ""
                fallbackIcon: cell.entry.fallbackIcon ?? "movie"
                onActivated: topTen.open(cell.index)
            }
        }
    }
}
