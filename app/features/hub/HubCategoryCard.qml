pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One card of the hub's shelves: its picture darkened from the start, a tinted badge with the
// icon, the title and a second line; a white border while focused, else a thin one in the tint.
// No picture ships, so a category card shows its dark background; a feature card sets
// `gradientFallback` for its tinted gradient with the icon at the top end instead.
//
//     HubCategoryCard { title: "Comedy"; line: "Stand-up"; icon: "theaters"; tint: "#F59E0B"; onTap: open() }
ZelvoFocusable {
    id: root

    property string title
    property string line
    property string icon: "widgets"
    property color tint: ZelvoTheme.accent
    // An asset path ("assets/hub/card_comedy.webp"); empty or not bundled: the fallback.
    property string art
    property bool gradientFallback: false
    // Black over a shown picture; the category cards have the shade from the start alone.
    property real pictureDim: 0
    readonly property url pictureUrl: art === "" ? "" : KitAssets.url(art)
    readonly property bool pictureShown: picture.status === Image.Ready
    readonly property bool mirrored: LayoutMirroring.enabled

    objectName: "hubCard"
    height: 96
    radius: 14
    showRing: false
    scaleOnFocus: false
    activeFocusOnTab: true

    Item {
        objectName: "hubCardZoom"
        width: root.width
        height: root.height
        scale: root.focused ? 1.05 : 1
        Behavior on scale { NumberAnimation { duration: 130; easing.type: Easing.OutCubic } }

        Rectangle {
            anchors.fill: parent
            radius: root.radius
            color: ZelvoTheme.bgSecondary
            clip: true

            Image {
                id: picture
                objectName: "hubCardPicture"
                anchors.fill: parent
                source: root.pictureUrl
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                sourceSize.width: Math.ceil(root.width * 2)
                visible: status === Image.Ready
            }
            Rectangle {
                anchors.fill: parent
                radius: root.radius
                visible: root.pictureShown && root.pictureDim > 0
                color: Qt.rgba(0, 0, 0, root.pictureDim)
            }
            DiagonalGradientBox {
                objectName: "hubCardGradient"
                anchors.fill: parent
                visible: root.gradientFallback && !root.pictureShown
                radius: root.radius
                startColor: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.42)
                endColor: ZelvoTheme.bgSecondary
            }
            ZelvoIcon {
                objectName: "hubCardCornerIcon"
                visible: root.gradientFallback && !root.pictureShown
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 10
                name: root.icon
                size: 30
                color: root.tint
            }
            // Keeps the text at the start readable over any picture.
            Rectangle {
                anchors.fill: parent
                radius: root.radius
                visible: !root.gradientFallback
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: root.mirrored ? 1 : 0; color: Qt.rgba(0, 0, 0, 0.86) }
                    GradientStop { position: root.mirrored ? 0 : 1; color: Qt.rgba(0, 0, 0, 0.30) }
                }
            }

            Row {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12

                Rectangle {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    radius: 20
                    color: Qt.rgba(0, 0, 0, 0.55)
                    border.width: 1
                    border.color: root.tint
                    ZelvoIcon {
                        objectName: "hubCardIcon"
                        anchors.centerIn: parent
                        name: root.icon
                        size: 22
                        color: root.tint
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - badge.width - parent.spacing - (root.gradientFallback ? 34 : 0))
                    spacing: 2
                    ZelvoText {
                        objectName: "hubCardTitle"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        textStyle: ZelvoTheme.titleMedium
                        font.weight: Font.Bold
                        color: "white"
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: root.title
                    }
                    ZelvoText {
                        objectName: "hubCardLine"
                        width: parent.width
                        horizontalAlignment: Text.AlignLeft
                        textStyle: ZelvoTheme.bodySmall
                        color: Qt.rgba(1, 1, 1, 0.78)
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: root.line
                    }
                }
            }
        }

        Rectangle {
            objectName: "hubCardFrame"
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            border.width: root.focused ? 2 : 1
            border.color: root.focused ? "white" : Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.55)
        }
    }
}
