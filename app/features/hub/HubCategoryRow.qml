pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The hub's headings and shelves inside 16 px of side padding: the free features after
// "Featured Hubs" (or first without it), then every group of categories.
//
//     HubCategoryRow { width: parent.width; controller: hub; windowWidth: Window.width }
Column {
    id: root

    required property HubScreenController controller
    required property real windowWidth

    objectName: "hubCategoryRow"
    spacing: 8

    Repeater {
        model: root.controller.sections
        Column {
            id: section
            required property int index
            required property var modelData

            x: 16
            width: root.width - 32
            spacing: 8
            topPadding: index === 0 ? 0 : 8

            ZelvoText {
                objectName: "hubHeading"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleMedium
                color: ZelvoTheme.textSecondary
                elide: Text.ElideRight
                text: String(section.modelData.heading ?? "")
            }
            HubShelf {
                width: parent.width
                controller: root.controller
                section: section.index
                features: section.modelData.features === true
                cards: section.modelData.features === true ? root.controller.features : (section.modelData.cards ?? [])
                windowWidth: root.windowWidth
            }
        }
    }
}
