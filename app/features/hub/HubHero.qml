pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The hub's billboard: five fixed slides, 250 px high, each picture (a plain box while none
// ships) cross-faded over 350 ms under a shade from the start and the copy panel. It pages by
// itself every 8 s while the focus is not inside it; Left and Right step a slide.
//
//     HubHero { width: parent.width }
FocusScope {
    id: root

    property alias clock: hero.clock
    readonly property alias controller: hero
    readonly property alias button: copy.button
    readonly property bool hasContent: true

    objectName: "hubHero"
    implicitHeight: 250
    activeFocusOnTab: false

    HubHeroController {
        id: hero
        focused: root.activeFocus
    }

    // Steps on presses and repeats alike; the button's own keys come first.
    Keys.onPressed: (event) => event.accepted = hero.handleKey(event.key)

    Rectangle {
        id: card
        objectName: "hubHeroCard"
        x: 16
        width: root.width - 32
        height: root.height
        radius: 16
        color: ZelvoTheme.bgSecondary
        clip: true

        // The previous pictures below, the current one on top while it fades in.
        Repeater {
            model: hero.count
            Item {
                id: layer
                required property int index
                readonly property bool current: index === hero.currentIndex
                readonly property url source: KitAssets.url(hero.slideAt(index))
                anchors.fill: parent
                z: current ? 1 : 0
                opacity: current ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 350; easing.type: Easing.InOutQuad } }

                Rectangle {
                    anchors.fill: parent
                    radius: card.radius
                    color: ZelvoTheme.bgSecondary
                }
                Image {
                    objectName: "hubHeroPicture"
                    anchors.fill: parent
                    visible: status === Image.Ready
                    source: layer.source
                    fillMode: Image.PreserveAspectCrop
                    horizontalAlignment: root.LayoutMirroring.enabled ? Image.AlignLeft : Image.AlignRight
                    asynchronous: true
                    sourceSize.width: 1280
                }
            }
        }

        Rectangle {
            objectName: "hubHeroShade"
            anchors.fill: parent
            radius: card.radius
            z: 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: root.LayoutMirroring.enabled ? 1 : 0; color: Qt.rgba(0, 0, 0, 0.92) }
                GradientStop { position: root.LayoutMirroring.enabled ? 0.38 : 0.62; color: Qt.rgba(0, 0, 0, 0) }
            }
        }

        HubHeroCopyPanel {
            id: copy
            z: 3
            anchors.left: parent.left
            anchors.leftMargin: 28
            anchors.verticalCenter: parent.verticalCenter
            hero: hero
            onOpen: hero.open()
        }

        // The whole card is where a search from above or below lands, since the button alone
        // is small and far to the side; the focus goes straight on to the button. No stop
        // while the focus is inside, so Up from the button finds the bar.
        Item {
            objectName: "hubHeroEntry"
            anchors.fill: parent
            activeFocusOnTab: !root.activeFocus
            onActiveFocusChanged: if (activeFocus) copy.button.forceActiveFocus()
        }

        Rectangle {
            objectName: "hubHeroBorder"
            anchors.fill: parent
            z: 4
            radius: parent.radius
            color: "transparent"
            border.width: root.activeFocus ? 2 : 1
            border.color: root.activeFocus ? "white" : Qt.rgba(1, 1, 1, 0.08)
        }
    }
}
