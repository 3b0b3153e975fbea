pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The home billboard between its 12 px and 2 px gaps: the free hub slide first, then the
// slides of the feeds as they come. Up on it goes to the top bar.
FocusScope {
    id: root

    readonly property bool hasContent: carousel.items.length > 0
    readonly property alias controller: controller

    objectName: "heroSection"
    implicitHeight: hasContent ? 12 + carousel.height + 2 : 0

    HeroSectionController {
        id: controller
    }

    HeroCarousel {
        id: carousel
        objectName: "homeHero"
        y: 12
        width: root.width
        // The window's own height: the carousel's falls back to its height while it has no window.
        height: controller.heightFor(root.Window.height)
        focus: true
        items: controller.items
        onUp: controller.up()
    }
}
