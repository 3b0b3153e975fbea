pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A live channel without its logo: a small dark TV set whose screen carries the channel's own
// colour, its name and, in the corner, a faint genre icon that drifts in a loop of its own.
// Colour, icon and drift all come from the name. The tile fills the box it is given.
Item {
    id: root

    // A channel as the live lists hand it to QML; only its name is read.
    required property var channel
    readonly property string channelName: channel && channel.name ? String(channel.name) : ""
    readonly property color tone: ChannelAvatarStyle.colorFor(channelName)
    readonly property color cabinetColor: "#15181C"

    implicitWidth: 118
    implicitHeight: width / 1.6

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.cabinetColor
    }

    Item {
        id: screen
        objectName: "tvScreen"
        anchors.fill: parent
        anchors.margins: 3
        // A square clip; the ring below rounds its corners.
        clip: true

        DiagonalGradientBox {
            anchors.fill: parent
            startColor: root.tone
            endColor: Qt.rgba(root.tone.r * 0.58, root.tone.g * 0.58, root.tone.b * 0.58, 1)
        }

        // Half the tile wide, 6 px past the right and bottom edges so the screen cuts it.
        Item {
            id: motifBox
            objectName: "tvMotif"
            width: root.width * 0.5
            height: width
            x: screen.width - width + 6
            y: screen.height - height + 6

            MovingMotif {
                id: motif
                name: root.channelName
            }
            // One animation per tile; each frame only moves and turns the icon.
            NumberAnimation {
                target: motif
                property: "progress"
                from: 0
                to: 1
                duration: motif.periodMs
                loops: Animation.Infinite
                running: root.visible
            }
            ZelvoIcon {
                objectName: "tvMotifIcon"
                name: motif.icon
                size: motifBox.width
                x: motif.shiftX
                y: motif.shiftY
                rotation: motif.turn
                color: "white"
                opacity: 0.28
            }
        }

        ZelvoText {
            objectName: "tvName"
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            anchors.topMargin: 2
            anchors.bottomMargin: 2
            textStyle: ZelvoTheme.labelSmall
            // 10.5 px in whole pixels, as a font takes them.
            font.pixelSize: Math.round(11 * ZelvoTheme.textScale)
            font.weight: Font.ExtraBold
            font.letterSpacing: 0.2
            lineHeight: Math.round(font.pixelSize * 1.05)
            color: "white"
            // The soft dark shadow behind the name.
            style: Text.Outline
            styleColor: "#99000000"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: LiveTvTileStyle.displayName(root.channelName)
        }
    }

    // Rounds the screen's corners to 5 px: a ring in the cabinet's colour whose inner edge is
    // the screen's edge.
    Rectangle {
        anchors.fill: screen
        anchors.margins: -2
        radius: 7
        color: "transparent"
        border.width: 2
        border.color: root.cabinetColor
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: "transparent"
        border.width: 1
        border.color: "#2A2F36"
    }
}
