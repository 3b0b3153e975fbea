pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import ZelvoView

// The trending shorts, full screen: the current clip's still blurred behind a 9:16 video box,
// the top bar with the clip's place in the feed, the caption and the key hints. Up and Down,
// the wheel or a trackpad step through the clips, OK pauses, Back closes. Pushed by the
// shorts belt with the feed and the clip to start at.
FocusScope {
    id: page

    property Navigator navigator
    property var clips: []
    property int startIndex: 0
    // A zv::Clock for tests; null is the program's.
    property QtObject clock: null
    readonly property ShortsPlayerController controller: reel

    objectName: "shortsPlayerScreen"
    focus: true

    ShortsPlayerController {
        id: reel
        clips: page.clips
        startIndex: page.startIndex
        clock: page.clock
        onIndexChanged: ScreenTrace.shown("shorts", reel.position)
        Component.onCompleted: ScreenTrace.shown("shorts", reel.position)
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    // The blur runs on an eighth of the screen and is scaled up: the same look as sigma 48 at
    // full size, for a fraction of the work. It is the still's own layer effect: a picture inside
    // a hidden effect source never shows once it has loaded.
    Item {
        id: backdrop
        objectName: "shortsBackdrop"
        anchors.fill: parent
        clip: true

        Item {
            width: Math.ceil(backdrop.width / 8)
            height: Math.ceil(backdrop.height / 8)
            transformOrigin: Item.TopLeft
            scale: 8
            layer.enabled: true
            layer.effect: GaussianBlur {
                radius: 12
                samples: 25
                deviation: 6
            }

            Rectangle {
                anchors.fill: parent
                color: "black"
            }
            Artwork {
                id: still
                objectName: "shortsBackdropStill"
                anchors.fill: parent
                url: reel.thumb.toString()
                fit: Image.PreserveAspectCrop
                decodeWidth: 360
                // Black while it loads and when it fails.
                opacity: pictureShown ? 1 : 0
            }
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.8)
        }
    }

    Item {
        id: videoBox
        objectName: "shortsVideoBox"
        readonly property real boxHeight: Math.min(Math.max(page.height - 150, 160), page.height)
        anchors.centerIn: parent
        width: boxHeight * 9 / 16
        height: boxHeight

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: ZelvoTheme.bgSecondary
        }
        Loader {
            id: player
            objectName: "shortsPlayerView"
            anchors.fill: parent
            function load() {
                if (player.source.toString() === "" && reel.controller && reel.playerView.toString() !== "")
                    player.setSource(reel.playerView, { controller: reel.controller, aspectRatio: 9 / 16 })
            }
            Component.onCompleted: player.load()
            Connections {
                target: reel
                function onControllerChanged() { player.load() }
            }
        }
        Rectangle {
            objectName: "shortsPausedVeil"
            anchors.fill: parent
            radius: 8
            visible: !reel.playing
            color: Qt.rgba(0, 0, 0, 0.4)

            ZelvoIcon {
                anchors.centerIn: parent
                name: "pause"
                size: 64
                color: "white"
            }
        }
    }

    // Over the web view, which would take the click and the wheel: a click on the video toggles,
    // a scroll anywhere steps.
    MouseArea {
        objectName: "shortsClickVeil"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onClicked: (mouse) => {
            const at = mapToItem(videoBox, mouse.x, mouse.y)
            if (videoBox.contains(at))
                reel.toggle()
        }
        onWheel: (wheel) => wheel.accepted = reel.wheel(wheel.angleDelta.x, wheel.angleDelta.y)
    }

    Row {
        objectName: "shortsTopBar"
        x: 24
        y: 16
        width: page.width - 48
        spacing: 12

        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: page.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
            size: 22
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        ZelvoText {
            id: heading
            objectName: "shortsHeading"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.displaySmall
            color: "white"
            text: AppStringsX.tr("trending_shorts")
        }
    }
    ZelvoText {
        objectName: "shortsPosition"
        anchors.right: parent.right
        anchors.rightMargin: 24
        y: 16 + (heading.height - height) / 2
        textStyle: ZelvoTheme.titleMedium
        color: "white"
        text: reel.position
    }

    Rectangle {
        objectName: "shortsCaption"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: caption.implicitHeight + 48
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0) }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.8) }
        }

        Column {
            id: caption
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            x: 24
            width: parent.width - 48

            ZelvoText {
                objectName: "shortsChannel"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodyMedium
                color: ZelvoTheme.accent
                elide: Text.ElideRight
                maximumLineCount: 1
                text: reel.channel
            }
            ZelvoText {
                objectName: "shortsTitle"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.titleMedium
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                text: reel.displayTitle
            }
            Item { width: 1; height: 8 }
            ZelvoText {
                objectName: "shortsHint"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodySmall
                color: Qt.rgba(1, 1, 1, 0.6)
                text: reel.hint
            }
        }
    }

    // Every arrow nothing else took, and a lost focus, come back to the reel.
    DpadRescue {
        anchors.fill: parent
        upMove: () => keys.forceActiveFocus() || true
        downMove: () => keys.forceActiveFocus() || true
        leftMove: () => keys.forceActiveFocus() || true
        rightMove: () => keys.forceActiveFocus() || true
        onLost: keys.forceActiveFocus()

        FocusScope {
            id: keys
            objectName: "shortsReel"
            anchors.fill: parent
            focus: true
            Keys.onPressed: (event) => event.accepted = reel.handleKey(event.key)
        }
    }
}
