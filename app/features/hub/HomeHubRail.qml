import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Belt makes its cells from a component of this file.
// One free-hub rail of the home screen: up to ten videos of the category `slug` under `title`
// (shown as it stands), ended by a view-all tile that opens the category screen when the
// category is known. Takes no height and no focus while it has nothing to show.
FocusScope {
    id: root

    property string slug
    property string title
    readonly property bool hasContent: rail.cards.length > 0
    readonly property HomeHubRailController railState: rail

    objectName: "homeHubRail"
    height: hasContent ? belt.implicitHeight + 16 : 0
    activeFocusOnTab: hasContent

    HomeHubRailController {
        id: rail
        slug: root.slug
        onHasViewAllChanged: root.syncViewAll()
    }

    // The tile comes with a handler of the belt's viewAll, so it is there only while connected.
    property bool viewAllConnected: false
    function openCategory() { rail.viewAll() }
    function syncViewAll() {
        if (rail.hasViewAll && !viewAllConnected) {
            belt.viewAll.connect(root.openCategory)
            viewAllConnected = true
        } else if (!rail.hasViewAll && viewAllConnected) {
            belt.viewAll.disconnect(root.openCategory)
            viewAllConnected = false
        }
    }
    Component.onCompleted: syncViewAll()

    Belt {
        id: belt
        objectName: "homeHubBelt"
        width: root.width
        visible: root.hasContent
        focus: root.hasContent
        keepsFocusOnReturn: true
        title: root.title
        itemCount: rail.cards.length
        itemHeight: 150
        itemSpacing: 12
        sideInset: 16
        itemBuilder: Component {
            HubVideoCard {
                required property int index
                objectName: "homeHubCard" + index
                width: 210
                height: 150
                pictureHeight: 210 * 9 / 16
                fallbackIcon: "play_circle_outline"
                card: rail.cards[index] ?? ({})
                onTap: rail.play(index)
            }
        }
    }
}
