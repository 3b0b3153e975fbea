pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The wide banner at the top of the podcast and audiobook screens: a 5.6 : 1 card inset 16 px
// at the sides and 8 on top, its picture at the end under a shade from the start, the title
// shrunk to one line over a two-line subtitle. Without its picture the card is a gradient in
// the tint with the icon at the start. A focus stop that does nothing, so the keys can land
// on the top of the page.
//
//     HubFeatureBanner {
//         width: parent.width
//         title: "Podcasts"
//         subtitle: "Stories, talk shows and interviews — new episodes as they land."
//         icon: "mic"
//         tint: "#A855F7"
//         picture: "assets/hub/hero_podcasts.webp"
//     }
Item {
    id: root

    property string title
    property string subtitle
    property string icon: "widgets"
    property color tint: ZelvoTheme.accent
    // An asset path; not bundled: the fallback.
    property string picture
    readonly property alias card: card
    readonly property bool pictureShown: image.status === Image.Ready
    readonly property bool mirrored: LayoutMirroring.enabled

    objectName: "hubFeatureBanner"
    implicitHeight: 8 + card.height

    ZelvoFocusable {
        id: card
        objectName: "hubFeatureBannerCard"
        x: 16
        y: 8
        width: Math.max(0, root.width - 32)
        height: width / 5.6
        radius: 16
        activeFocusOnTab: true

        Rectangle {
            width: card.width
            height: card.height
            radius: card.radius
            color: ZelvoTheme.bgSecondary
            clip: true

            Image {
                id: image
                objectName: "hubFeatureBannerPicture"
                anchors.fill: parent
                visible: status === Image.Ready
                source: root.picture === "" ? "" : KitAssets.url(root.picture)
                fillMode: Image.PreserveAspectCrop
                horizontalAlignment: root.mirrored ? Image.AlignLeft : Image.AlignRight
                asynchronous: true
                sourceSize.width: 1280
            }
            Rectangle {
                objectName: "hubFeatureBannerGradient"
                anchors.fill: parent
                radius: card.radius
                visible: !root.pictureShown
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: root.mirrored ? 1 : 0; color: root.tint }
                    GradientStop { position: root.mirrored ? 0 : 1; color: Qt.darker(root.tint, 3.2) }
                }
            }
            Rectangle {
                objectName: "hubFeatureBannerShade"
                anchors.fill: parent
                radius: card.radius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: root.mirrored ? 1 : 0; color: Qt.rgba(0, 0, 0, 0.78) }
                    GradientStop { position: root.mirrored ? 0.34 : 0.66; color: Qt.rgba(0, 0, 0, 0) }
                }
            }

            // Over the shade, so it stays bright beside the title.
            ZelvoIcon {
                objectName: "hubFeatureBannerIcon"
                visible: !root.pictureShown
                anchors.left: parent.left
                anchors.leftMargin: 20
                anchors.verticalCenter: parent.verticalCenter
                name: root.icon
                size: Math.min(64, card.height * 0.5)
                color: Qt.rgba(1, 1, 1, 0.9)
            }
            Column {
                objectName: "hubFeatureBannerTexts"
                anchors.left: parent.left
                // Past the icon while it stands in for the picture.
                anchors.leftMargin: root.pictureShown ? 24 : 24 + Math.min(64, card.height * 0.5) + 16
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(380, Math.max(0, parent.width - anchors.leftMargin - 16))
                spacing: 4

                Text {
                    objectName: "hubFeatureBannerTitle"
                    width: parent.width
                    height: 34
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                    font.family: ZelvoTheme.titleLarge.family
                    font.pixelSize: 28
                    font.weight: Font.Bold
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 12
                    color: "white"
                    text: root.title
                }
                ZelvoText {
                    objectName: "hubFeatureBannerSubtitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    textStyle: ZelvoTheme.bodyMedium
                    color: Qt.rgba(1, 1, 1, 0.85)
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    text: root.subtitle
                }
            }
        }
    }
}
