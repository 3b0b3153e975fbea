import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// One cell of a hub shelf: a feature card or a category card, filling the cell.
Item {
    id: root

    required property HubScreenController controller
    required property int section
    required property int index
    // A feature map, or a category card map.
    required property var entry
    required property bool features
    readonly property Item card: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: root.features ? featureCard : categoryCard
    }

    Component {
        id: featureCard
        HubFeatureCard {
            feature: root.entry
            onTap: root.controller.openFeature(featureKey)
        }
    }
    Component {
        id: categoryCard
        HubCategoryCard {
            objectName: "hubCategory-" + String(root.entry.title ?? "")
            title: String(root.entry.title ?? "")
            line: String(root.entry.line ?? "")
            icon: String(root.entry.icon ?? "widgets")
            tint: root.entry.tint ?? ZelvoTheme.accent
            art: String(root.entry.art ?? "")
            onTap: root.controller.openCategory(root.section, root.index)
        }
    }
}
