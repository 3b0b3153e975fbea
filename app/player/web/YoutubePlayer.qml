pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// An embedded player in a box of `aspectRatio` (width over height): the controller's web view,
// an optional overlay, and over both the loading cover, the video's thumbnail on the surface
// colour, until the player has started. The cover takes every click while it shows, so none
// reaches a page that has nothing to show yet. The view starts the controller once, when first
// shown, and never closes it; the web view is only borrowed and given back when the view goes.
// It takes no keyboard focus: after a click into the page, the page port hands the focus back
// to where it was.
Item {
    id: root

    property YoutubePlayerController controller
    property real aspectRatio: 16 / 9
    property Component overlay

    activeFocusOnTab: false

    QtObject {
        id: d
        // The first controller is the one shown; a later one needs a new view.
        property YoutubePlayerController shown: null
        property Item borrowed: null
        property bool started: false

        function take() {
            if (!d.shown && root.controller)
                d.shown = root.controller
            if (!d.shown)
                return
            if (!d.borrowed && d.shown.webView) {
                d.borrowed = d.shown.webView
                d.borrowed.activeFocusOnTab = false
                d.borrowed.parent = page
                d.borrowed.anchors.fill = page
            }
            if (!d.started && root.visible) {
                d.started = true
                d.shown.init()
            }
        }
        function giveBack() {
            if (d.borrowed && d.borrowed.parent === page) {
                d.borrowed.anchors.fill = undefined
                d.borrowed.parent = null
            }
            d.borrowed = null
        }
    }

    Component.onCompleted: d.take()
    Component.onDestruction: d.giveBack()
    onControllerChanged: d.take()
    onVisibleChanged: d.take()

    Item {
        id: box
        objectName: "youtubePlayerBox"
        readonly property real fitWidth: root.aspectRatio > 0 ? Math.min(root.width, root.height * root.aspectRatio) : 0
        anchors.centerIn: parent
        width: fitWidth
        height: root.aspectRatio > 0 ? fitWidth / root.aspectRatio : 0
        clip: true

        Item {
            id: page
            anchors.fill: parent
        }

        Loader {
            anchors.fill: parent
            active: root.overlay !== null
            sourceComponent: root.overlay
        }

        YoutubeValueBuilder {
            id: values
            controller: d.shown
            rebuildWhen: YoutubeValueBuilder.PlayerStateChanged
            active: root.visible
        }

        Item {
            id: cover
            objectName: "youtubeLoadingCover"
            readonly property bool shown: values.notStarted
            anchors.fill: parent
            opacity: shown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 300 } }

            // Swallows presses, wheels and hovers while shown; lets them all through once hidden.
            MouseArea {
                objectName: "youtubeLoadingBlocker"
                anchors.fill: parent
                enabled: cover.shown
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                preventStealing: true
                onWheel: (wheel) => wheel.accepted = true
            }

            Rectangle {
                anchors.fill: parent
                color: ZelvoTheme.dark.surface
            }

            Image {
                id: thumbnail
                objectName: "youtubeThumbnail"
                // Fades in only when it came after the first frame.
                property bool fades: false
                anchors.fill: parent
                source: d.shown ? d.shown.thumbnailSource : ""
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                cache: true
                opacity: status === Image.Ready ? 1 : 0
                Behavior on opacity {
                    enabled: thumbnail.fades
                    NumberAnimation { duration: 300; easing.type: Easing.InQuad }
                }
                Component.onCompleted: fades = status !== Image.Ready
            }
        }
    }
}
