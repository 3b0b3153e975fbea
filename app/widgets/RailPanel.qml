pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A rail beside the content when there is room (at least `breakpoint` wide), above it
// otherwise. A rail with an `orientation` property (a ListView, say) is turned to run down the
// side or across the top.
Item {
    id: root

    property Item rail
    default property alias content: contentArea.data
    property real railWidth: 210
    property real railHeight: 104
    property real breakpoint: 600
    readonly property bool sideRail: width >= breakpoint

    Item {
        id: railArea
        objectName: "railArea"
        width: root.sideRail ? root.railWidth : root.width
        height: root.sideRail ? root.height : root.railHeight
        children: root.rail ? [root.rail] : []
    }

    Binding {
        when: root.rail !== null
        target: root.rail
        property: "anchors.fill"
        value: railArea
    }
    Binding {
        when: root.rail !== null && root.rail.orientation !== undefined
        target: root.rail
        property: "orientation"
        value: root.sideRail ? Qt.Vertical : Qt.Horizontal
    }

    Item {
        id: contentArea
        objectName: "railPanelContent"
        x: root.sideRail ? root.railWidth + 16 : 0
        y: root.sideRail ? 0 : root.railHeight + 12
        width: Math.max(0, root.width - x)
        height: Math.max(0, root.height - y)
    }
}
