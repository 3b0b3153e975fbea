pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The row of compact extras under the action bar (Play from start, Other versions, Trailer):
// its DetailActions wrap with 4 px between them, and Right on the last one keeps the focus
// there. Without buttons it takes no room.
//
//     DetailExtrasRow {
//         width: parent.width
//         DetailAction { compact: true; icon: "replay"; label: AppStringsX.tr("play_from_start") }
//     }
Item {
    id: root

    default property alias children: flow.data
    property real screenWidth: Window.width > 0 ? Window.width : width

    implicitHeight: flow.visibleChildren.length > 0 ? flow.implicitHeight : 0

    Keys.onRightPressed: event => { event.accepted = DetailMetrics.holdsRowEnd(root, root.screenWidth) }

    Flow {
        id: flow
        width: root.width
        spacing: 4
    }
}
