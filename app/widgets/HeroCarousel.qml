// No bound components here: Qt 6.4 cannot hand them to a Loader or a view.
import QtQuick
import ZelvoView

// The home billboard: slides that turn by themselves every 18 s and page with Left/Right.
//
//     HeroCarousel {
//         width: parent.width
//         height: 420
//         items: [arrival, news]        // HeroItem objects
//         onUp: topBar.focusTabs()
//     }
//
// From 820 px of window width it is a full-width billboard with one overlay for the current
// slide; below that a strip of partly visible slides, each with its own copy. An empty list
// draws nothing.
Item {
    id: root

    // An array of HeroItem. Not a list<HeroItem>: assigning one of those clears and refills it
    // step by step, and the list-change rule must see the old and the new list whole.
    property var items: []
    // The window's size picks the layout; tests set it.
    property real windowWidth: Window.width > 0 ? Window.width : width
    property real windowHeight: Window.height > 0 ? Window.height : height
    property alias clock: controller.clock

    readonly property alias controller: controller
    readonly property bool wide: windowWidth >= 820
    readonly property bool landscape: !wide && windowWidth > windowHeight
    readonly property real pageFraction: wide ? 1.0 : landscape ? 0.54 : 0.9
    readonly property real carouselHeight: items.length > 0 ? Math.max(0, height - (wide || items.length < 2 ? 0 : 18)) : 0
    readonly property alias billboard: billboard
    readonly property HeroOverlay overlay: overlayLoader.item

    // Up on the billboard.
    signal up()

    implicitHeight: 0
    visible: items.length > 0

    HeroCarouselController {
        id: controller
        items: root.items
        billboard: billboard
        watchNode: root.overlay ? root.overlay.watchNode : null
        heroHasFocus: root.wide && wrapper.activeFocus
        billboardFocused: billboard.activeFocus
        onUp: root.up()
        onTurnRequested: (index, step, turn) => pages.turnTo(index, step, turn)
    }

    // Reports whether anything inside the wide hero has focus; never focused itself.
    FocusScope {
        id: wrapper
        anchors.fill: parent
        activeFocusOnTab: false

        Item {
            id: billboard
            objectName: "heroBillboard"
            x: root.wide && root.width >= 820 ? 16 : 0
            width: root.width - 2 * x
            height: root.carouselHeight
            focus: root.wide
            activeFocusOnTab: root.wide
            // Keys that bubble up from the overlay's buttons are not the billboard's.
            Keys.onPressed: (event) => event.accepted = billboard.activeFocus && controller.handleKey(event.key, event.isAutoRepeat)

            PathView {
                id: pages
                objectName: "heroPages"

                readonly property real pageWidth: billboard.width * root.pageFraction
                readonly property int slots: Math.min(count, 3)
                property bool turning: false

                // To `index`, moving `step` pages' way along the path (0 jumps). The animation
                // aims at the index itself, so a turn that interrupts another still lands right.
                function turnTo(index: int, step: int, turn: int) {
                    turnAnimation.stop()
                    if (count < 1)
                        return
                    const target = (count - index) % count
                    const away = ((offset - target) % count + count) % count
                    if (step === 0 || count < 2 || away < 1e-6) {
                        offset = target
                        return
                    }
                    // Offsets fall as the index rises: a step forward aims below the offset.
                    const to = step > 0 ? offset - away : offset + (count - away)
                    turnAnimation.from = offset
                    turnAnimation.to = to
                    const autoplay = turn === HeroCarouselController.Autoplay
                    turnAnimation.duration = autoplay ? 600 : 350
                    turnAnimation.easing.bezierCurve = autoplay ? [0.4, 0, 0.2, 1, 1, 1] : [0, 0, 0.58, 1, 1, 1]
                    turnAnimation.start()
                }

                anchors.fill: parent
                clip: true
                model: root.items
                interactive: count > 1
                pathItemCount: Math.max(1, slots)
                preferredHighlightBegin: 0.5
                preferredHighlightEnd: 0.5
                highlightRangeMode: PathView.StrictlyEnforceRange
                snapMode: PathView.SnapOneItem
                onMovementEnded: controller.currentIndex = currentIndex
                // A new list may move the view; it follows the controller's current slide.
                function follow() {
                    if (count > 0 && !turnAnimation.running)
                        offset = (count - controller.currentIndex) % count
                }
                onCountChanged: Qt.callLater(pages.follow)
                onModelChanged: Qt.callLater(pages.follow)

                path: Path {
                    startX: billboard.width / 2 - pages.pageWidth * Math.max(1, pages.slots) / 2
                    startY: pages.height / 2
                    PathLine {
                        x: billboard.width / 2 + pages.pageWidth * Math.max(1, pages.slots) / 2
                        y: pages.height / 2
                    }
                }

                NumberAnimation {
                    id: turnAnimation
                    target: pages
                    property: "offset"
                    easing.type: Easing.Bezier
                }

                delegate: Item {
                    id: page
                    required property HeroItem modelData
                    required property int index
                    readonly property bool current: index === controller.currentIndex

                    width: pages.pageWidth
                    height: pages.height

                    HeroSlide {
                        anchors.fill: parent
                        anchors.leftMargin: root.wide ? 0 : 6
                        anchors.rightMargin: root.wide ? 0 : 6
                        item: page.modelData
                        wide: root.wide
                        current: page.current
                        landscape: root.landscape
                        focused: root.wide && billboard.activeFocus && page.current
                    }
                }
            }

            Loader {
                id: overlayLoader
                anchors.fill: parent
                active: root.wide && root.items.length > 0
                sourceComponent: HeroOverlay {
                    item: controller.currentItem
                    windowHeight: root.windowHeight
                    showsFeatureArt: controller.currentItem !== null && controller.currentItem.posterUrl !== ""
                    onUp: billboard.forceActiveFocus()
                }
            }

            HeroChevron {
                objectName: "heroChevronLeft"
                visible: root.wide && root.items.length > 1
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                pointsRight: false
                lit: billboard.activeFocus
            }
            HeroChevron {
                objectName: "heroChevronRight"
                visible: root.wide && root.items.length > 1
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                pointsRight: true
                lit: billboard.activeFocus
            }
            HeroPageDots {
                visible: root.wide && root.items.length > 1
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                count: root.items.length
                currentIndex: controller.currentIndex
                accent: controller.currentItem ? controller.currentItem.accentColor(ZelvoTheme.accent) : ZelvoTheme.accent
            }
        }

        HeroPageDots {
            visible: !root.wide && root.items.length > 1
            anchors.horizontalCenter: parent.horizontalCenter
            y: billboard.height + 12
            count: root.items.length
            currentIndex: controller.currentIndex
            accent: controller.currentItem ? controller.currentItem.accentColor(ZelvoTheme.accent) : ZelvoTheme.accent
        }
    }
}
