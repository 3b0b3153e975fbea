pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The trailer of `videoId` in a 16:9 box: the embedded player, driven by keys (Enter toggles,
// Left and Right seek ten seconds), or, once the player reports any failure, a short notice.
Item {
    id: root

    property string videoId
    readonly property bool failed: trailer.failed || !trailer.controller

    YoutubeTrailerViewState {
        id: trailer
        videoId: root.videoId
    }

    Item {
        id: box
        readonly property real fitWidth: Math.min(root.width, root.height * 16 / 9)
        anchors.centerIn: parent
        width: fitWidth
        height: fitWidth * 9 / 16

        PcYoutubeKeys {
            anchors.fill: parent
            visible: !root.failed
            controller: trailer.controller
            autofocus: !root.failed
            enterToggles: true
            arrowsSeek: true

            Loader {
                id: player
                anchors.fill: parent
                function load() {
                    if (player.source.toString() === "" && trailer.controller && trailer.playerView.toString() !== "")
                        player.setSource(trailer.playerView, { controller: trailer.controller })
                }
                Component.onCompleted: player.load()
                Connections {
                    target: trailer
                    function onControllerChanged() { player.load() }
                }
            }
        }

        Rectangle {
            objectName: "trailerUnavailable"
            anchors.fill: parent
            visible: root.failed
            color: "black"

            Column {
                anchors.centerIn: parent
                spacing: 8

                ZelvoIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "videocam_off_outlined"
                    size: 40
                    color: ZelvoTheme.textTertiary
                }
                ZelvoText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: AppStringsX.tr("trailer_unavailable")
                    textStyle: ZelvoTheme.bodyMedium
                    color: ZelvoTheme.textSecondary
                }
            }
        }
    }
}
