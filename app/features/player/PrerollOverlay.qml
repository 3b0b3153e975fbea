pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import ZelvoView

// The loading screen of a film, an episode or a catch-up programme: the artwork, the heading,
// title and meta line, the progress, a rotating trivia line and, when the start takes long,
// the panel that offers to wait, retry or go back. The state holds the timers and texts.
Item {
    id: root

    property string title
    property string meta
    property string imageUrl
    property bool isEpisode: false
    property bool isCatchup: false

    readonly property bool hasImage: imageUrl !== ""
    readonly property Item waitButton: slowWait

    signal retryRequested()
    signal backRequested()

    PrerollOverlayState {
        id: preroll
        objectName: "prerollState"
        isCatchup: root.isCatchup
        isEpisode: root.isEpisode
        onRetryRequested: root.retryRequested()
        onBackRequested: root.backRequested()
    }

    // The background: the artwork blurred, a plain area while it loads, our own picture
    // without artwork or when it fails.
    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }
    PrerollFallbackBg {
        anchors.fill: parent
        visible: !root.hasImage || artwork.status === Image.Error
    }
    Image {
        id: artwork
        anchors.fill: parent
        visible: false
        source: root.imageUrl
        sourceSize.width: 640
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
    }
    GaussianBlur {
        objectName: "prerollBlur"
        anchors.fill: parent
        visible: root.hasImage && artwork.status === Image.Ready
        source: artwork
        // A deviation of 18 px, the kernel three deviations wide on each side.
        deviation: 18
        radius: 54
        samples: 109
        cached: true
        opacity: visible ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 260 } }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.55) }
            GradientStop { position: 0.5; color: Qt.rgba(0, 0, 0, 0.72) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.82) }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 32
            y: Math.max(24, (scroller.height - implicitHeight) / 2)
            width: scroller.width - 64
            spacing: 14

            // The badge: a glowing circle holding the artwork or the popcorn.
            Item {
                id: badge
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                height: 200

                property real bob: 0
                SequentialAnimation on bob {
                    loops: Animation.Infinite
                    running: root.visible
                    NumberAnimation { from: 0; to: 1; duration: 1600; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1; to: 0; duration: 1600; easing.type: Easing.InOutQuad }
                }

                Item {
                    width: parent.width
                    height: parent.height
                    y: -10 * badge.bob

                    RadialGradient {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: Qt.rgba(0.35, 0.55, 1.0, 0.45) }
                            GradientStop { position: 0.5; color: Qt.rgba(0.35, 0.55, 1.0, 0.0) }
                        }
                    }
                    Item {
                        id: poster
                        anchors.centerIn: parent
                        width: 104
                        height: 156
                        visible: root.hasImage && posterImage.status !== Image.Error
                        Image {
                            id: posterImage
                            anchors.fill: parent
                            source: root.imageUrl
                            sourceSize.width: 208
                            fillMode: Image.PreserveAspectCrop
                            asynchronous: true
                            visible: false
                        }
                        Rectangle {
                            id: posterMask
                            anchors.fill: parent
                            radius: 10
                            visible: false
                        }
                        OpacityMask {
                            anchors.fill: parent
                            source: posterImage
                            maskSource: posterMask
                        }
                    }
                    Text {
                        objectName: "prerollPopcorn"
                        anchors.centerIn: parent
                        visible: !poster.visible
                        textFormat: Text.PlainText
                        font.family: "Noto Color Emoji"
                        font.pixelSize: Math.round(64 * ZelvoTheme.textScale)
                        text: "\uD83C\uDF7F"
                    }
                }
            }

            ZelvoText {
                objectName: "prerollHeading"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodyLarge
                color: ZelvoTheme.textSecondary
                text: AppStringsX.tr(preroll.headingKey)
            }
            ZelvoText {
                objectName: "prerollTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.displaySmall
                font.weight: Font.Light
                color: "white"
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                text: root.title
            }
            ZelvoText {
                objectName: "prerollMeta"
                visible: root.meta !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodyMedium
                color: ZelvoTheme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.meta
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(620, parent.width)
                spacing: 12
                ProgressBar {
                    id: progress
                    objectName: "prerollProgress"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (percentText.visible ? percentText.width + parent.spacing : 0)
                    indeterminate: preroll.lastPercent < 1
                    from: 0
                    to: 100
                    value: preroll.lastPercent
                    background: Rectangle {
                        implicitHeight: 8
                        radius: 4
                        color: Qt.rgba(1, 1, 1, 0.18)
                    }
                    contentItem: Item {
                        implicitHeight: 8
                        clip: true
                        Rectangle {
                            visible: !progress.indeterminate
                            width: progress.visualPosition * parent.width
                            height: parent.height
                            radius: 4
                            color: ZelvoTheme.accent
                        }
                        Rectangle {
                            id: runner
                            visible: progress.indeterminate
                            width: parent.width * 0.3
                            height: parent.height
                            radius: 4
                            color: ZelvoTheme.accent
                            XAnimator on x {
                                running: progress.indeterminate && root.visible
                                from: -runner.width
                                to: progress.availableWidth
                                duration: 1400
                                loops: Animation.Infinite
                            }
                        }
                    }
                }
                ZelvoText {
                    id: percentText
                    anchors.verticalCenter: parent.verticalCenter
                    visible: preroll.lastPercent > 0
                    textStyle: ZelvoTheme.bodyMedium
                    color: "white"
                    text: preroll.lastPercent + "%"
                }
            }
            ZelvoText {
                objectName: "prerollStatus"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodyMedium
                color: "white"
                text: preroll.statusText
            }
            ZelvoText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: "Playback will begin automatically"
            }
            ZelvoText {
                visible: preroll.lastUltraHd
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: "4K Ultra HD  ·  these take longer to start"
            }

            Item { width: 1; height: 12 }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(700, parent.width)
                spacing: 6
                ZelvoText {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    textStyle: ZelvoTheme.labelSmall
                    color: ZelvoTheme.accent
                    text: "DID YOU KNOW"
                }
                // The old sentence leaves in the first 40 % of 600 ms, the new one arrives in the last.
                Item {
                    id: trivia
                    width: parent.width
                    height: 56
                    clip: true

                    property string shown: preroll.tipText
                    Connections {
                        target: preroll
                        function onTipChanged() {
                            outgoing.text = trivia.shown
                            trivia.shown = preroll.tipText
                            crossFade.restart()
                        }
                    }
                    ParallelAnimation {
                        id: crossFade
                        NumberAnimation { target: outgoing; property: "opacity"; from: 1; to: 0; duration: 240; easing.type: Easing.OutQuad }
                        SequentialAnimation {
                            PropertyAction { target: incoming; property: "opacity"; value: 0 }
                            PauseAnimation { duration: 360 }
                            NumberAnimation { target: incoming; property: "opacity"; from: 0; to: 1; duration: 240; easing.type: Easing.InQuad }
                        }
                    }
                    ZelvoText {
                        id: outgoing
                        width: parent.width
                        opacity: 0
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textStyle: ZelvoTheme.bodyMedium
                        color: ZelvoTheme.textSecondary
                    }
                    ZelvoText {
                        id: incoming
                        objectName: "prerollTrivia"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textStyle: ZelvoTheme.bodyMedium
                        color: ZelvoTheme.textSecondary
                        text: trivia.shown
                    }
                }
            }
        }
    }

    component SlowButton: ZelvoFocusable {
        id: slowButton
        required property string label
        property bool primary: false
        radius: height / 2
        showRing: true
        scaleOnFocus: false
        // Takes the press for itself, so a click here is not also a tap on the screen behind.
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: slowButton.activate()
        }
        Rectangle {
            implicitWidth: caption.implicitWidth + 28
            implicitHeight: caption.implicitHeight + 16
            radius: height / 2
            color: slowButton.primary ? ZelvoTheme.accent : Qt.rgba(1, 1, 1, 0.12)
            ZelvoText {
                id: caption
                anchors.centerIn: parent
                textStyle: ZelvoTheme.bodyMedium
                font.weight: 600
                color: slowButton.primary ? ZelvoTheme.onAccent : "white"
                text: slowButton.label
            }
        }
    }

    Rectangle {
        id: slowPanel
        objectName: "prerollSlowPanel"
        visible: preroll.slowShown
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 20
        width: 350
        height: slowColumn.implicitHeight + 32
        radius: 14
        color: Qt.rgba(0.06, 0.06, 0.08, 0.88)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.14)
        Component.onCompleted: if (preroll.slowShown) slowWait.forceActiveFocus()
        Connections {
            target: preroll
            function onSlowShownChanged() {
                if (preroll.slowShown)
                    slowWait.forceActiveFocus()
            }
        }

        Column {
            id: slowColumn
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 10
            ZelvoText {
                width: parent.width
                textStyle: ZelvoTheme.titleMedium
                color: "white"
                wrapMode: Text.Wrap
                text: AppStringsX.tr("preroll_slow_title")
            }
            ZelvoText {
                width: Math.min(320, parent.width)
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                wrapMode: Text.Wrap
                text: AppStringsX.tr("preroll_slow_body")
            }
            Flow {
                width: parent.width
                spacing: 8
                SlowButton {
                    id: slowWait
                    objectName: "prerollSlowWait"
                    primary: true
                    label: AppStringsX.tr("preroll_slow_wait")
                    onTap: preroll.wait()
                }
                SlowButton {
                    objectName: "prerollSlowRetry"
                    label: AppStringsX.tr("preroll_slow_retry")
                    onTap: preroll.retry()
                }
                SlowButton {
                    objectName: "prerollSlowBack"
                    label: AppStringsX.tr("preroll_slow_back")
                    onTap: preroll.back()
                }
            }
        }
    }
}
