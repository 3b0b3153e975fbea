import QtQuick
import Qt5Compat.GraphicalEffects
import ZelvoView

// Not bound (ComponentBehavior): it is made from components of other files.
// One free video or camera of the hub: a picture box (2 px border, white while focused) over
// its title in at most two lines. `card` is a map of hubVideoCard or hubCamCard. The box fills
// what the title leaves unless `pictureHeight` is set. A video shows its duration at the bottom
// right, a camera a "LIVE" chip at the top left.
ZelvoFocusable {
    id: root

    property var card: ({})
    property bool live: false
    property bool zoomOnFocus: true
    property real pictureHeight: 0
    // Drawn while there is no picture; "" leaves a plain block.
    property string fallbackIcon: ""

    readonly property string pictureUrl: String(live ? (card.image ?? "") : (card.thumb ?? ""))
    readonly property string durationLabel: live ? "" : String(card.duration ?? "")

    radius: 10
    showRing: false
    implicitHeight: pictureHeight > 0 ? pictureHeight + 6 + title.implicitHeight : 150

    Item {
        id: look
        width: root.width
        height: root.height
        scale: root.zoomOnFocus && root.focused ? 1.05 : 1.0
        Behavior on scale { NumberAnimation { duration: 130 } }

        Rectangle {
            id: box
            objectName: "hubCardBox"
            width: parent.width
            height: root.pictureHeight > 0 ? root.pictureHeight : Math.max(0, parent.height - 6 - title.height)
            radius: 10
            color: "transparent"
            border.width: 2
            border.color: root.focused ? "white" : "transparent"

            Item {
                id: picture
                anchors.fill: parent
                anchors.margins: 2

                Rectangle {
                    id: plain
                    anchors.fill: parent
                    radius: 8
                    color: ZelvoTheme.bgSecondary
                    ZelvoIcon {
                        anchors.centerIn: parent
                        visible: root.fallbackIcon !== "" && !art.pictureShown
                        name: root.fallbackIcon !== "" ? root.fallbackIcon : "play_circle_outline"
                        size: 36
                        color: ZelvoTheme.textTertiary
                    }
                }
                Artwork {
                    id: art
                    anchors.fill: parent
                    visible: false
                    url: root.pictureUrl
                    fallbackIcon: root.fallbackIcon !== "" ? root.fallbackIcon : "play_circle_outline"
                    fit: Image.PreserveAspectCrop
                    decodeWidth: 360
                }
                Rectangle {
                    id: corners
                    anchors.fill: parent
                    radius: 8
                    visible: false
                }
                OpacityMask {
                    anchors.fill: parent
                    visible: art.pictureShown
                    source: art
                    maskSource: corners
                }
            }

            Rectangle {
                objectName: "hubLiveChip"
                visible: root.live
                x: 8
                y: 8
                width: liveText.implicitWidth + 12
                height: liveText.implicitHeight + 4
                radius: 4
                color: "#E53935"
                ZelvoText {
                    id: liveText
                    anchors.centerIn: parent
                    textStyle: ZelvoTheme.bodySmall
                    color: "white"
                    font.weight: Font.Bold
                    text: "LIVE"
                }
            }
            Rectangle {
                objectName: "hubDurationChip"
                visible: root.durationLabel !== ""
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 6
                width: durationText.implicitWidth + 12
                height: durationText.implicitHeight + 4
                radius: 4
                color: "#CC000000"
                ZelvoText {
                    id: durationText
                    anchors.centerIn: parent
                    textStyle: ZelvoTheme.bodySmall
                    color: "white"
                    text: root.durationLabel
                }
            }
        }

        ZelvoText {
            id: title
            objectName: "hubCardTitle"
            anchors.top: box.bottom
            anchors.topMargin: 6
            width: parent.width
            textStyle: ZelvoTheme.bodySmall
            color: "white"
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
            text: String(root.card.title ?? "")
        }
    }
}
