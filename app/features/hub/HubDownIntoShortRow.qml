pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Around a card with no card below it over a shorter last row: Down goes to the nearest card of
// that row. It never takes the focus itself and only hears the keys its card leaves.
//
//     HubDownIntoShortRow { controller: hub; active: hub.wrapped(count, index); HubCategoryCard {} }
Item {
    id: root

    required property HubScreenController controller
    property bool active: true
    default property alias content: holder.data

    objectName: active ? "hubDownIntoShortRow" : "hubShelfCell"
    activeFocusOnTab: false
    Keys.onPressed: (event) => {
        if (root.active && event.key === Qt.Key_Down)
            event.accepted = root.controller.moveDownIntoShortRow(root)
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
