// No ComponentBehavior pragma: Qt 6.4 Loaders cannot create the programme strip as a bound
// component.
import QtQuick
import QtQuick.Controls
import ZelvoView

// The player's controls over the picture: the top bar (back, title, clock, settings) and the
// bottom bar (the seek row, the TV seek bar or the live row with its programme strip, then the
// buttons). A pure view: everything it shows comes in, every action goes out as a signal.
Item {
    id: root

    required property string title
    required property string subtitle
    required property string clockText
    required property string dateText
    required property bool isLive
    required property bool isPlaying
    required property bool tvMode
    required property string positionText
    required property string durationText
    required property real positionSeconds
    required property real durationSeconds
    required property bool seekEnabled
    required property bool channelButtonsShown
    required property bool previousEnabled
    required property bool nextEnabled
    required property string aspectLabel
    // The record button; `recording` gives its red stop form.
    property bool recordShown: false
    property bool recording: false
    // Left on the first button opens the guide over the picture.
    property bool liveGuideAvailable: false
    // The cast button; items a receiver cannot reach have none.
    property bool castShown: false

    // The live channel's programme strip; none leaves the plain LIVE mark.
    property LiveEpgStripState epgStrip: null

    // The node that takes the focus when the controls come up.
    readonly property Item playPauseButton: playPause
    readonly property Item castButtonNode: castButton
    // The programme strip's focus node while it is shown, else null.
    readonly property Item epgStripNode: epgStripLoader.item

    signal exitRequested()
    signal settingsRequested()
    signal playPauseRequested()
    signal seekRequested(real seconds)
    signal previousRequested()
    signal nextRequested()
    signal channelListRequested()
    signal aspectRequested()
    signal recordRequested()
    signal multiViewRequested()
    signal liveGuideRequested()
    signal guideRequested()
    signal castRequested()
    // Any touch of the controls that should keep them up.
    signal activity()

    // Dark at the top and over the lowest quarter, clear around the middle.
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.7) }
            GradientStop { position: 0.25; color: Qt.rgba(0, 0, 0, 0.0) }
            GradientStop { position: 0.6; color: Qt.rgba(0, 0, 0, 0.0) }
            GradientStop { position: 0.75; color: Qt.rgba(0, 0, 0, 0.7) }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.85) }
        }
    }

    Row {
        id: topBar
        objectName: "playerTopBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 12

        FocusIconButton {
            id: backButton
            objectName: "backButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: backButton.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
            tooltip: AppStringsX.tr("back")
            onClicked: root.exitRequested()
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: topBar.width - backButton.width - clock.width - settingsButton.width - 3 * topBar.spacing
                   - (castButton.visible ? castButton.width + topBar.spacing : 0)
            ZelvoText {
                objectName: "overlayTitle"
                width: parent.width
                // Beside the back button also where a Latin title sits in a mirrored bar.
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleLarge
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.title
            }
            ZelvoText {
                objectName: "overlaySubtitle"
                visible: root.subtitle !== ""
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodySmall
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.subtitle
            }
        }
        Column {
            id: clock
            anchors.verticalCenter: parent.verticalCenter
            ZelvoText {
                anchors.right: parent.right
                textStyle: ZelvoTheme.titleMedium
                color: "white"
                text: root.clockText
            }
            ZelvoText {
                anchors.right: parent.right
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: root.dateText
            }
        }
        FocusIconButton {
            id: castButton
            objectName: "castButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.castShown
            icon: "cast"
            tooltip: AppStringsX.tr("cast")
            onClicked: root.castRequested()
        }
        FocusIconButton {
            id: settingsButton
            objectName: "settingsButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: "settings"
            tooltip: AppStringsX.tr("settings")
            onClicked: root.settingsRequested()
        }
    }

    Column {
        id: bottomBar
        objectName: "playerBottomBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 8

        Row {
            id: seekRow
            objectName: "seekRow"
            visible: !root.isLive && !root.tvMode
            width: parent.width
            spacing: 12

            ZelvoText {
                id: positionLabel
                objectName: "positionText"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.mono
                color: "white"
                text: root.positionText
            }
            Slider {
                id: seekSlider
                objectName: "seekSlider"
                anchors.verticalCenter: parent.verticalCenter
                width: seekRow.width - 2 * seekRow.spacing - positionLabel.width - durationLabel.width
                // The keys seek through the player; the slider answers the pointer only.
                focusPolicy: Qt.NoFocus
                enabled: root.seekEnabled
                from: 0
                to: root.seekEnabled ? root.durationSeconds : 1
                value: root.seekEnabled ? Math.max(0, Math.min(root.positionSeconds, root.durationSeconds)) : 0
                onMoved: {
                    root.seekRequested(Math.round(value))
                    root.activity()
                }

                background: Rectangle {
                    x: seekSlider.leftPadding
                    y: seekSlider.topPadding + (seekSlider.availableHeight - height) / 2
                    implicitWidth: 200
                    implicitHeight: 4
                    width: seekSlider.availableWidth
                    height: 4
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.25)
                    Rectangle {
                        width: seekSlider.visualPosition * parent.width
                        height: parent.height
                        radius: 2
                        color: seekSlider.enabled ? ZelvoTheme.accent : ZelvoTheme.textTertiary
                    }
                }
                handle: Rectangle {
                    x: seekSlider.leftPadding + seekSlider.visualPosition * (seekSlider.availableWidth - width)
                    y: seekSlider.topPadding + (seekSlider.availableHeight - height) / 2
                    implicitWidth: 16
                    implicitHeight: 16
                    radius: 8
                    visible: seekSlider.enabled
                    color: seekSlider.pressed ? ZelvoTheme.accentHover : "white"
                }
            }
            ZelvoText {
                id: durationLabel
                objectName: "durationText"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.mono
                color: "white"
                text: root.durationText
            }
        }

        // Only TV mode shows it (never a desktop build), so it is made only then.
        Loader {
            id: tvSeekBar
            objectName: "tvSeekBarLoader"
            width: parent.width
            active: !root.isLive && root.tvMode
            visible: active
            source: "TvSeekBar.qml"
            onLoaded: {
                item.positionMs = Qt.binding(() => root.positionSeconds * 1000)
                item.durationMs = Qt.binding(() => root.durationSeconds * 1000)
            }
            Connections {
                target: tvSeekBar.item
                ignoreUnknownSignals: true
                function onSeekRequested(ms: real) { root.seekRequested(Math.round(ms / 1000)) }
                function onActivity() { root.activity() }
            }
        }

        // The programme strip while the channel has a schedule, else the plain LIVE mark.
        Loader {
            id: epgStripLoader
            objectName: "epgStripLoader"
            width: parent.width
            active: root.isLive && root.epgStrip !== null && root.epgStrip.hasProgrammes
            visible: active
            sourceComponent: LiveEpgStrip {
                strip: root.epgStrip
            }
        }
        Row {
            objectName: "liveRow"
            visible: root.isLive && !epgStripLoader.active
            spacing: 8
            LiveBadge {
                anchors.verticalCenter: parent.verticalCenter
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.bodyMedium
                color: "white"
                text: AppStringsX.tr("live")
            }
        }

        Item {
            id: buttons
            width: parent.width
            height: playPause.height

            Row {
                // Anchored, so a mirrored layout moves the group to the right edge.
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                FocusIconButton {
                    id: playPause
                    objectName: "playPauseButton"
                    anchors.verticalCenter: parent.verticalCenter
                    iconSize: 34
                    icon: root.isLive ? "refresh" : root.isPlaying ? "pause" : "play_arrow"
                    tooltip: AppStringsX.tr(root.isLive ? "refresh" : root.isPlaying ? "pause" : "play")
                    leftAction: root.liveGuideAvailable ? () => root.liveGuideRequested() : null
                    onClicked: root.playPauseRequested()
                }
                FocusIconButton {
                    objectName: "previousButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.channelButtonsShown
                    enabled: root.previousEnabled
                    icon: "skip_previous"
                    tooltip: AppStringsX.tr("previous_channel")
                    onClicked: root.previousRequested()
                }
                FocusIconButton {
                    objectName: "nextButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.channelButtonsShown
                    enabled: root.nextEnabled
                    icon: "skip_next"
                    tooltip: AppStringsX.tr("next_channel")
                    onClicked: root.nextRequested()
                }
                FocusIconButton {
                    objectName: "channelListButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.channelButtonsShown
                    icon: "list"
                    tooltip: AppStringsX.tr("channel_list")
                    onClicked: root.channelListRequested()
                }
                FocusIconButton {
                    objectName: "guideButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.isLive
                    icon: "calendar_month"
                    tooltip: AppStringsX.tr("guide")
                    onClicked: root.guideRequested()
                }
                FocusIconButton {
                    objectName: "tracksButton"
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "closed_caption"
                    tooltip: AppStringsX.tr("audio_and_subtitles")
                    onClicked: root.settingsRequested()
                }
            }

            // After the gap: record, the aspect, then multi-view.
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                FocusIconButton {
                    objectName: "recordButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.recordShown
                    icon: root.recording ? "stop_circle" : "fiber_manual_record"
                    iconColor: root.recording ? "#E53935" : "white"
                    tooltip: AppStringsX.tr(root.recording ? "stop_recording" : "record")
                    onClicked: root.recordRequested()
                }
                FocusIconButton {
                    objectName: "aspectButton"
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "aspect_ratio"
                    tooltip: AppStringsX.tr("aspect_prefix") + ": " + root.aspectLabel
                    onClicked: root.aspectRequested()
                }
                FocusIconButton {
                    objectName: "multiViewButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.channelButtonsShown
                    icon: "grid_view"
                    tooltip: AppStringsX.tr("multiview_2_channels")
                    onClicked: root.multiViewRequested()
                }
            }
        }
    }
}
