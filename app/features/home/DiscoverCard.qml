pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One card of the discover belt: its picture darkened behind its title and second line, and a
// border of its own accent while focused. Activating it goes through the belt's controller,
// which remembers the card before it opens anything.
//
//     DiscoverCard { card: discover.cards[index]; controller: discover; width: discover.cardWidth }
ZelvoFocusable {
    id: root

    // A map of cardId, title, titleLiteral, eyebrow, eyebrowLiteral, accent and picture.
    required property var card
    required property DiscoverBeltController controller
    readonly property string cardId: String(root.card.cardId ?? "")

    objectName: "discover-" + root.cardId
    // The controller goes first when the belt is taken down.
    height: root.controller?.cardHeight ?? 0
    radius: 12
    showRing: false
    scaleOnFocus: false
    onTap: root.controller.activate(root.cardId)

    // The id the controller knows this card by; a rebuilt list may hand the cell another card.
    property string registeredId
    function register() {
        root.controller.unregisterCard(root.registeredId, root)
        root.registeredId = root.cardId
        root.controller.registerCard(root.cardId, root)
    }
    onCardIdChanged: root.register()
    Component.onCompleted: root.register()
    Component.onDestruction: root.controller.unregisterCard(root.registeredId, root)

    Rectangle {
        id: base
        width: root.width
        height: root.height
        radius: root.radius
        color: "#101521"
        clip: true

        // No picture ships yet; a missing or broken one leaves the base colour.
        Image {
            objectName: "discoverPicture"
            anchors.fill: parent
            source: KitAssets.url(String(root.card.picture ?? ""))
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            sourceSize.width: Math.ceil(root.width * 2)
            visible: status === Image.Ready
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.45)
        }
        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            width: parent.width - 28
            spacing: 4

            // Aligned to their start: a Latin title would keep to the left of a mirrored card
            // by its own direction.
            ZelvoText {
                objectName: "discoverTitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleMedium
                font.weight: Font.Bold
                color: ZelvoTheme.textPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: root.card.titleLiteral ? String(root.card.title) : AppStringsX.tr(String(root.card.title ?? ""))
            }
            ZelvoText {
                objectName: "discoverEyebrow"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: root.card.eyebrowLiteral ? String(root.card.eyebrow) : AppStringsX.tr(String(root.card.eyebrow ?? ""))
            }
        }
    }

    Rectangle {
        objectName: "discoverFocusBorder"
        width: root.width
        height: root.height
        radius: root.radius
        color: "transparent"
        border.width: 3
        border.color: root.focused ? root.card.accent : "transparent"
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }
}
