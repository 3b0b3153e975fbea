import QtQuick
import ZelvoView

// The full-screen player: the picture over black, and over it the status layer, the badges
// and the controls. Every decision lies with the controller; this page lays out its state and
// hands it the input. Back leaves through the controller, which saves the position and stops
// the stream before the page closes.
//
// No `pragma ComponentBehavior: Bound` here: Qt 6.4's Loader cannot make the status layer's
// components from a file that has it.
FocusScope {
    id: root

    required property PlayerLaunch launch

    focus: true
    Component.onCompleted: {
        ScreenTrace.shown("player")
        controller.registerFocusNode("playerSurface", surface)
        controller.registerFocusNode("playerControls", overlay.playPauseButton)
        controller.registerFocusNode("castButton", overlay.castButtonNode)
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    PlayerScreenController {
        id: controller
        objectName: "playerScreenController"
        launch: root.launch
        page: root
    }
    Connections {
        target: controller
        function onSnackRequested(text: string) { root.showSnack(text) }
    }

    property PlayerSnackBar snack: null
    function showSnack(text: string) {
        if (snack)
            snack.destroy()
        snack = snackComponent.createObject(root, { text: text })
        snack.closed.connect(snack.destroy)
        snack.open()
    }
    Component {
        id: snackComponent
        PlayerSnackBar {
            shownMs: 4000
        }
    }

    DpadRescue {
        id: rescue
        anchors.fill: parent
        upMove: () => controller.surfaceToControls()
        downMove: () => controller.surfaceToControls()
        // While the error card is up the surface may not hold the focus: the card's button takes it.
        onLost: (status.item && status.item.firstButton ? status.item.firstButton : surface).forceActiveFocus()

        // The node that holds the focus while the controls are hidden; keys that the controls
        // leave come up to it.
        Item {
            id: surface
            objectName: "playerSurface"
            anchors.fill: parent
            focus: true
            activeFocusOnTab: false
            Keys.onPressed: (event) => {
                event.accepted = controller.handleKey(event.key, event.modifiers, event.isAutoRepeat)
            }

            // The whole screen answers the pointer, drawn or not.
            TapHandler {
                onSingleTapped: controller.tapped()
                onDoubleTapped: controller.doubleTapped()
            }
            DragHandler {
                id: swipe
                target: null
                xAxis.enabled: false
                // The release resets the velocity; the last one seen while moving counts.
                property real lastVelocityY: 0
                onCentroidChanged: if (active) lastVelocityY = centroid.velocity.y
                onActiveChanged: {
                    if (active)
                        lastVelocityY = 0
                    else
                        controller.verticalDragEnded(lastVelocityY)
                }
            }
            HoverHandler {
                cursorShape: controller.cursorHidden ? Qt.BlankCursor : Qt.ArrowCursor
                onPointChanged: controller.pointerAt(point.scenePosition)
            }

            MpvVideoItem {
                objectName: "playerVideo"
                anchors.fill: parent
                engine: controller.engine
                fit: controller.videoFit
            }

            // The status layer: what the viewer is told about playback.
            Loader {
                id: status
                objectName: "playerStatusLayer"
                anchors.fill: parent
                sourceComponent: {
                    switch (controller.statusLayer) {
                    case PlayerScreenController.Casting: return castingLayer
                    case PlayerScreenController.Error: return errorLayer
                    case PlayerScreenController.Connecting: return connectingLayer
                    case PlayerScreenController.Reconnecting: return reconnectingLayer
                    case PlayerScreenController.CatchupSkip: return catchupSkipLayer
                    case PlayerScreenController.Ring: return ringLayer
                    default: return null
                    }
                }
            }
            // Made only while shown: its blur, animations and timers cost nothing otherwise.
            Loader {
                id: preroll
                objectName: "playerPrerollLayer"
                anchors.fill: parent
                active: controller.statusLayer === PlayerScreenController.Preroll
                source: "PrerollOverlay.qml"
                onLoaded: {
                    item.title = Qt.binding(() => controller.shownTitle)
                    item.meta = Qt.binding(() => controller.prerollMeta)
                    item.imageUrl = Qt.binding(() => controller.imageUrl)
                    item.isEpisode = Qt.binding(() => controller.isEpisode)
                    item.isCatchup = Qt.binding(() => controller.isCatchup)
                }
                Connections {
                    target: preroll.item
                    ignoreUnknownSignals: true
                    function onRetryRequested() { controller.retry() }
                    function onBackRequested() { controller.exit() }
                }
            }

            RecordingBadge {
                objectName: "playerRecordingBadge"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: 92
                anchors.rightMargin: 20
                visible: controller.recordingBadgeVisible
                enabled: false
                timeText: controller.recordingBadgeText
            }

            PcVolumeBadge {
                id: volumeBadge
                objectName: "playerVolumeBadge"
                x: (parent.width - width) / 2
                // 20 % of the free height above, 80 % below.
                y: (parent.height - height) * 0.2
                visible: controller.volumeBadgeVisible
                enabled: false
                level: controller.volumeLevel
                muted: controller.volumeMuted
            }

            PlayerOverlay {
                id: overlay
                objectName: "playerOverlay"
                anchors.fill: parent
                visible: controller.statusLayer !== PlayerScreenController.Casting
                opacity: controller.controlsVisible ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 180 } }
                // Hidden controls let the pointer through to the screen.
                enabled: controller.controlsVisible

                title: controller.shownTitle
                subtitle: controller.shownSubtitle
                clockText: controller.clockText
                dateText: controller.dateText
                isLive: controller.isLive
                isPlaying: controller.isPlaying
                tvMode: controller.tvMode
                positionText: controller.positionText
                durationText: controller.durationText
                positionSeconds: controller.positionSeconds
                durationSeconds: controller.durationSeconds
                seekEnabled: controller.seekEnabled
                channelButtonsShown: controller.channelButtonsShown
                previousEnabled: controller.previousEnabled
                nextEnabled: controller.nextEnabled
                aspectLabel: controller.aspectLabel
                recordShown: controller.recordShown
                recording: controller.recording
                epgStrip: controller.epgStrip
                onEpgStripNodeChanged: controller.registerFocusNode("epgStrip", epgStripNode)

                onExitRequested: controller.exit()
                onSettingsRequested: controller.openSettings()
                onPlayPauseRequested: controller.togglePlayPause()
                onSeekRequested: (seconds) => controller.seekTo(seconds)
                onPreviousRequested: controller.zapPrev()
                onNextRequested: controller.zapNext()
                onChannelListRequested: controller.openChannelPicker()
                onAspectRequested: controller.cycleAspect()
                onRecordRequested: controller.toggleRecording()
                onMultiViewRequested: controller.openMultiView()
                castShown: controller.castShown
                onCastRequested: controller.cast()
                onActivity: controller.keepControls()
                liveGuideAvailable: controller.liveGuideAvailable
                onLiveGuideRequested: controller.openLiveGuide()
                onGuideRequested: controller.openGuide()
            }

            // The next episode, offered near the end of this one; the surface keeps the focus
            // and hands the card its keys.
            UpNextCard {
                objectName: "playerUpNextCard"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 20
                anchors.bottomMargin: 96
                visible: controller.upNextShown
                title: controller.upNextTitle
                imageUrl: controller.upNextImage
                heading: controller.upNextHeading
                focusedButton: controller.upNextFocus
                onPlayNow: controller.playUpNextNow()
                onDismiss: controller.cancelUpNext()
            }

            // The guide over the picture; the surface keeps the focus and hands it the keys.
            Loader {
                id: guideLayer
                objectName: "playerGuideLayer"
                anchors.fill: parent
                active: controller.guide !== null && controller.guide.shown
                sourceComponent: Item {
                    GuideOverlay {
                        objectName: "guideOverlay"
                        anchors.fill: parent
                        channelModel: controller.guide.channels
                        channelCount: controller.guide.channelCount
                        sourceLabel: controller.guide.sourceLabel
                        channelIndex: controller.guide.channelIndex
                        pane: controller.guide.pane
                        day: controller.guide.day
                        programmeIndex: controller.guide.programmeIndex
                        actionIndex: controller.guide.actionIndex
                        categoryIndex: controller.guide.categoryIndex
                        sourceLabels: controller.guide.sourceLabels
                        sourcesLoaded: controller.guide.sourcesLoaded
                        sourcesBusy: controller.guide.sourceLoading
                        hasTouch: false
                        playingStreamId: controller.guide.playingStreamId
                        showSearch: false
                        clockText: controller.guide.clockText
                        dayTabs: controller.guide.dayTabs
                        nowMs: controller.guide.nowMs
                        logosOn: controller.guide.showLogos
                        scheduleTitle: controller.guide.scheduleTitle
                        scheduleHeading: controller.guide.scheduleHeading
                        scheduleLoading: controller.guide.scheduleLoading
                        scheduleFailed: controller.guide.scheduleFailed
                        scheduleEmptyText: controller.guide.scheduleEmptyText
                        programmeRows: controller.guide.programmeRows
                    }
                    GuideHints {
                        objectName: "guideHints"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        pane: controller.guide.pane
                        status: controller.guide.message
                    }
                }
            }
        }
    }

    Component {
        id: errorLayer
        StreamErrorOverlay {
            card: controller.errorCard
            onAction: (action) => controller.errorCardAction(action)
            onFirstButtonChanged: controller.registerFocusNode("errorCard", firstButton)
            Component.onCompleted: controller.registerFocusNode("errorCard", firstButton)
        }
    }
    Component {
        id: castingLayer
        CastingOverlay {
            heading: controller.castingHeading
            title: controller.shownTitle
            subtitle: controller.shownSubtitle
            onStopRequested: controller.stopCastingAndExit()
            Component.onCompleted: controller.registerFocusNode("castingStop", firstButton)
        }
    }
    Component {
        id: connectingLayer
        ConnectingOverlay { reconnecting: false }
    }
    Component {
        id: reconnectingLayer
        ConnectingOverlay { reconnecting: true }
    }
    Component {
        id: catchupSkipLayer
        CatchupSkipOverlay { clock: controller.catchupSkipClock }
    }
    Component {
        id: ringLayer
        Item {
            PlayerProgressRing {
                anchors.centerIn: parent
            }
        }
    }

    // Back asks the route to pop; the player leaves on its own terms instead.
    PopGuard {
        canPop: false
        onPopRefused: controller.back()
    }
}
