pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// "Featured in Hub": one card per featured collection, 16 px below the category row; nothing
// at all while there is no featured list or it is empty.
//
//     HubFeaturedRail { width: parent.width; controller: hub }
Item {
    id: root

    required property HubScreenController controller
    readonly property bool hasContent: controller.featured.length > 0

    objectName: "hubFeaturedRail"
    visible: hasContent
    onHasContentChanged: if (hasContent) ScreenTrace.shown("hubFeatured", String(controller.featured.length))
    implicitHeight: hasContent ? 16 + belt.implicitHeight : 0

    Belt {
        id: belt
        y: 16
        width: root.width
        title: "Featured in Hub"
        itemCount: root.hasContent ? root.controller.featured.length : 0
        itemHeight: 168
        itemSpacing: 12
        sideInset: 16
        itemBuilder: Component {
            HubFeaturedCard {
                required property int index
                entry: root.controller.featured[index] ?? ({})
                onTap: root.controller.openFeatured(index)
            }
        }
    }
}
