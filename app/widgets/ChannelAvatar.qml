pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A channel's logo, or its initials on the channel's own colour while there is no logo to show.
// The logo is the channel's canonical one when the logo state knows it (asked for here when it
// does not), else the channel's own; ChannelAvatarLogo chooses it.
Item {
    id: root

    required property string channelName
    property string logoUrl
    property bool showLogo: false
    property real radius: 8

    readonly property bool logoReady: logoChoice.artwork.stage === ArtworkController.Shown && logo.status === Image.Ready
    readonly property color tone: ChannelAvatarStyle.colorFor(channelName)

    implicitWidth: 64
    implicitHeight: 64

    ChannelAvatarLogo {
        id: logoChoice
        channelName: root.channelName
        logoUrl: root.logoUrl
        showLogo: root.showLogo
    }

    DiagonalGradientBox {
        id: tile
        objectName: "initialsTile"
        anchors.fill: parent
        visible: !root.logoReady
        radius: root.radius
        startColor: root.tone
        endColor: Qt.rgba(root.tone.r * 0.6, root.tone.g * 0.6, root.tone.b * 0.6, 1)

        ZelvoText {
            objectName: "initials"
            anchors.fill: parent
            anchors.margins: 6
            textStyle: ZelvoTheme.displaySmall
            color: "white"
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.5
            fontSizeMode: Text.Fit
            minimumPixelSize: 6
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: ChannelAvatarStyle.initialsOf(root.channelName)
        }
    }

    Rectangle {
        objectName: "logoBackdrop"
        anchors.fill: parent
        visible: root.logoReady
        radius: root.radius
        color: logoChoice.lightPlate ? "#F2F4F6FA" : ZelvoTheme.bgSecondary

        Image {
            id: logo
            objectName: "logoPicture"
            anchors.fill: parent
            anchors.margins: 8
            source: logoChoice.artwork.source
            // The loader keeps the one memory cache.
            cache: false
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: true
            onStatusChanged: {
                if (status === Image.Error)
                    logoChoice.artwork.imageFailed(source)
            }
        }
    }
}
