pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import ZelvoView

// A channel's logo, or its initials on the channel's own colour while there is no logo to show.
Item {
    id: root

    required property string channelName
    property string logoUrl
    property bool showLogo: false
    property real radius: 8
    // The canonical logo of the channel and whether it wants a light plate; set by whoever
    // knows the canonical logos, else the channel's own logo is used.
    property string canonicalLogoUrl
    property bool canonicalLightPlate: false

    readonly property string shownLogo: !showLogo ? "" : (canonicalLogoUrl !== "" ? canonicalLogoUrl : logoUrl)
    readonly property bool logoReady: shownLogo !== "" && logo.status === Image.Ready
    readonly property color tone: ChannelAvatarStyle.colorFor(channelName)

    implicitWidth: 64
    implicitHeight: 64

    Shape {
        id: tile
        objectName: "initialsTile"
        anchors.fill: parent
        visible: !root.logoReady

        readonly property real corner: Math.min(root.radius, width / 2, height / 2)

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: tile.width; y2: tile.height
                GradientStop { position: 0; color: root.tone }
                GradientStop { position: 1; color: Qt.rgba(root.tone.r * 0.6, root.tone.g * 0.6, root.tone.b * 0.6, 1) }
            }
            startX: tile.corner; startY: 0
            PathLine { x: tile.width - tile.corner; y: 0 }
            PathArc { x: tile.width; y: tile.corner; radiusX: tile.corner; radiusY: tile.corner }
            PathLine { x: tile.width; y: tile.height - tile.corner }
            PathArc { x: tile.width - tile.corner; y: tile.height; radiusX: tile.corner; radiusY: tile.corner }
            PathLine { x: tile.corner; y: tile.height }
            PathArc { x: 0; y: tile.height - tile.corner; radiusX: tile.corner; radiusY: tile.corner }
            PathLine { x: 0; y: tile.corner }
            PathArc { x: tile.corner; y: 0; radiusX: tile.corner; radiusY: tile.corner }
        }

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
        anchors.fill: parent
        visible: root.logoReady
        radius: root.radius
        color: root.canonicalLightPlate && root.canonicalLogoUrl !== "" ? "#F2F4F6FA" : ZelvoTheme.bgSecondary

        Image {
            id: logo
            anchors.fill: parent
            anchors.margins: 8
            source: root.shownLogo
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 160
            sourceSize.height: 160
            asynchronous: true
            smooth: true
        }
    }
}
