pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The layered picture behind a live banner: the category's picture (cross-fading when the
// category changes), a tint, two shading gradients and the channel's logo tile on the right.
Item {
    id: root

    // A live banner kind: "general", "sport", "news", "moviesDrama", "kidsFamily",
    // "documentaryNature", "musicEntertainment", "lifestyleFoodTravel".
    property string category: "general"
    required property string channelName
    property string logoUrl
    // The channel's canonical logo, when its caller has one, and the logo's light-plate flag.
    property string canonicalLogoUrl
    property bool canonicalLightPlate: false

    readonly property url pictureUrl: KitAssets.url(KitAssets.liveBannerPicture(category))
    // Mirrored, the copy lies at the right: the shade and the logo tile change sides.
    readonly property bool mirrored: LayoutMirroring.enabled

    onPictureUrlChanged: {
        back.source = front.source
        back.opacity = 1
        front.opacity = 0
        front.source = pictureUrl
        fadeIn.restart()
    }

    Image {
        id: back
        anchors.fill: parent
        fillMode: Image.PreserveAspectCrop
        horizontalAlignment: root.mirrored ? Image.AlignLeft : Image.AlignRight
        sourceSize.width: 960
        asynchronous: true
    }
    Image {
        id: front
        anchors.fill: parent
        source: root.pictureUrl
        fillMode: Image.PreserveAspectCrop
        horizontalAlignment: root.mirrored ? Image.AlignLeft : Image.AlignRight
        sourceSize.width: 960
        asynchronous: true
    }
    ParallelAnimation {
        id: fadeIn
        NumberAnimation { target: front; property: "opacity"; to: 1; duration: 320 }
        NumberAnimation { target: back; property: "opacity"; to: 0; duration: 320 }
    }

    Rectangle {
        anchors.fill: parent
        color: "#2606122B"
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: root.mirrored ? 1 : 0; color: "#D9061229" }
            GradientStop { position: root.mirrored ? 0.55 : 0.45; color: "#73061229" }
            GradientStop { position: root.mirrored ? 0 : 1; color: "#00061229" }
        }
    }
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.5; color: "#00040B1C" }
            GradientStop { position: 1; color: "#CC040B1C" }
        }
    }

    ChannelLogoTile {
        objectName: "bannerLogoTile"
        width: 196
        height: 110
        x: root.mirrored ? 48 : root.width - 48 - width
        y: Math.max(0, root.height - height) * 0.24
        channelName: root.channelName
        logoUrl: root.logoUrl
        canonicalLogoUrl: root.canonicalLogoUrl
        canonicalLightPlate: root.canonicalLogoUrl !== "" && root.canonicalLightPlate
    }
}
