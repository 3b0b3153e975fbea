import QtQuick
import ZelvoView

// The Live tab's preview: the chosen channel in a 16:9 frame with its own small player, what
// holds the line when it cannot play, its badges and action row, and under it the channel's
// programmes. Channels are opaque values handed back to the screen untouched. No bound
// component pragma: the Loader of the preview player makes components of this file, which
// Qt 6.4 refuses for bound ones.
FocusScope {
    id: pane

    // The rail selection ("" = All channels) and the channel chosen for preview.
    property string selectionId
    property string previewId
    property var channel
    property string previewUrl
    // The row the channel column is on without selecting it.
    property var browsedChannel
    // The portrait layout: no focus targets of its own, no browsed channel.
    property bool compact: false
    // Keeps the frame, the info and the schedule off the pane's borders; at the window's edge
    // the pill and the time left would otherwise end on its last pixel.
    readonly property real padding: 8

    // The screen's focus targets: the watch-full-screen button, the info pill and the schedule.
    readonly property Item fullscreenButton: frame.fullscreenButton
    readonly property Item epgPill: info.epgPill
    readonly property Item schedule: info.schedule

    // Watch full screen, the player's tap and its after-takeover: the list the player zaps in.
    signal fullscreenRequested(var channels, int index)
    signal moreRequested(var channel)
    signal recordRequested(var channel)

    LivePreviewPaneState {
        id: paneState
        selectionId: pane.selectionId
        previewId: pane.previewId
        channel: pane.channel
        previewUrl: pane.previewUrl
        browsedChannel: pane.compact ? undefined : pane.browsedChannel
        view: pane
    }

    function goFullscreen() { pane.fullscreenRequested(paneState.fullscreenList, paneState.fullscreenIndex) }

    EmptyState {
        objectName: "previewEmpty"
        anchors.fill: parent
        visible: !paneState.hasChannel
        icon: "live_tv"
        title: AppStringsX.tr("select_a_channel")
    }

    Flickable {
        id: scroller
        objectName: "previewScroller"
        anchors.fill: parent
        visible: paneState.hasChannel
        clip: true
        contentWidth: width
        contentHeight: column.height + pane.padding
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: pane.padding
            width: scroller.width - 2 * pane.padding
            spacing: pane.compact ? 8 : 14

            Item {
                id: frame
                objectName: "previewFrame"

                readonly property Item fullscreenButton: fullscreenAction

                width: column.width
                height: Math.round(width * 9 / 16)

                Rectangle {
                    id: frameBox
                    anchors.fill: parent
                    radius: 12
                    color: "black"
                    clip: true

                    ChannelAvatar {
                        anchors.fill: parent
                        // The overlays' centred texts would stand on its initials.
                        visible: !paneState.heldByOtherRoom && !paneState.pausedByRecording
                        radius: 12
                        channelName: paneState.channelName
                        logoUrl: paneState.logoUrl
                        showLogo: paneState.showLogos
                    }

                    Loader {
                        objectName: "previewPlayer"
                        anchors.fill: parent
                        active: paneState.plays
                        sourceComponent: LivePreviewPlayerView {
                            streamUrl: paneState.streamUrl
                            channelName: paneState.channelName
                            streamHeaders: paneState.streamHeaders
                            hasOwnStreamUrl: paneState.hasOwnStreamUrl
                            playlistId: paneState.playlistId
                            allowHandoffAdoption: true
                            placeholder: Component {
                                ChannelAvatar {
                                    radius: 12
                                    channelName: paneState.channelName
                                    logoUrl: paneState.logoUrl
                                    showLogo: paneState.showLogos
                                }
                            }
                            onTapped: pane.goFullscreen()
                            onTakenOver: pane.goFullscreen()
                        }
                    }

                    Rectangle {
                        objectName: "pausedByRecording"
                        anchors.fill: parent
                        visible: paneState.pausedByRecording
                        color: Qt.rgba(0, 0, 0, 0.72)
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 48
                            spacing: 10
                            Rectangle {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 14
                                height: 14
                                radius: 7
                                color: "#E53935"
                            }
                            ZelvoText {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                color: "white"
                                textStyle: ZelvoTheme.bodyLarge
                                text: paneState.pausedText
                            }
                        }
                    }

                    Rectangle {
                        objectName: "heldByOtherRoom"
                        anchors.fill: parent
                        visible: paneState.heldByOtherRoom
                        color: Qt.rgba(0, 0, 0, 0.72)
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 48
                            spacing: 8
                            ZelvoIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: "devices"
                                size: 28
                                color: "white"
                            }
                            ZelvoText {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                textFormat: Text.PlainText
                                color: "white"
                                textStyle: ZelvoTheme.bodyLarge
                                text: paneState.otherRoomText
                                onTextChanged: if (text !== "") ScreenTrace.shown("previewHeldBy", text)
                            }
                            ZelvoText {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                color: ZelvoTheme.textSecondary
                                textStyle: ZelvoTheme.bodySmall
                                text: "Press OK to watch here instead"
                            }
                        }
                    }
                }

                LiveBadge {
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.margins: 10
                }

                Rectangle {
                    objectName: "namePill"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    visible: !paneState.recording
                    width: Math.min(nameText.implicitWidth + 20, frame.width / 2)
                    height: 26
                    radius: 13
                    color: Qt.rgba(0, 0, 0, 0.55)
                    ZelvoText {
                        id: nameText
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textFormat: Text.PlainText
                        color: "white"
                        textStyle: ZelvoTheme.bodySmall
                        text: paneState.channelName
                    }
                }

                Rectangle {
                    objectName: "recordingBadge"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 10
                    visible: paneState.recording
                    width: badgeRow.implicitWidth + 16
                    height: 24
                    radius: 4
                    color: "#E53935"
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 6
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: "white"
                        }
                        ZelvoText {
                            anchors.verticalCenter: parent.verticalCenter
                            color: "white"
                            textStyle: ZelvoTheme.bodySmall
                            font.weight: Font.Bold
                            text: AppStringsX.tr("recording").toUpperCase()
                        }
                    }
                }

                Row {
                    id: actions
                    objectName: "previewActions"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 10
                    spacing: 8

                    // Down from any action goes to the info pill, then the schedule.
                    Keys.onDownPressed: event => {
                        if (pane.compact) {
                            event.accepted = false
                            return
                        }
                        event.accepted = DpadFocus.moveFocusFirst([info.epgPill, info.schedule])
                    }

                    OverlayActionButton {
                        id: fullscreenAction
                        objectName: "watchFullscreen"
                        icon: "fullscreen"
                        tooltip: AppStringsX.tr("watch_fullscreen")
                        backgroundColor: ZelvoTheme.accent
                        onTap: pane.goFullscreen()
                        // The channel column lies before the preview in the layout's direction.
                        Keys.onPressed: event => {
                            if (pane.compact || event.isAutoRepeat
                                    || DpadFocus.logicalStep(event.key, actions.effectiveLayoutDirection) >= 0)
                                return
                            paneState.restoreChannelFocus()
                            event.accepted = true
                        }
                    }
                    OverlayActionButton {
                        objectName: "favouriteAction"
                        enabled: paneState.canFavourite
                        icon: paneState.favourite ? "favorite" : "favorite_border"
                        tooltip: AppStringsX.tr(paneState.favourite ? "favourited" : "favourite")
                        iconColor: paneState.favourite ? ZelvoTheme.accent : "white"
                        onTap: paneState.toggleFavourite()
                    }
                    OverlayActionButton {
                        objectName: "leaveGroupAction"
                        visible: paneState.canLeaveGroup
                        icon: "star"
                        tooltip: AppStringsX.tr("remove_from_group")
                        iconColor: ZelvoTheme.accent
                        onTap: paneState.leaveGroup()
                    }
                    OverlayActionButton {
                        objectName: "recordAction"
                        visible: paneState.showRecord
                        icon: paneState.recording ? "stop" : "fiber_manual_record"
                        tooltip: AppStringsX.tr(paneState.recording ? "stop_recording" : "record")
                        iconColor: paneState.recording ? "#E53935" : "white"
                        onTap: pane.recordRequested(paneState.shownChannel)
                    }
                    OverlayActionButton {
                        objectName: "subtitlesAction"
                        icon: "closed_caption"
                        tooltip: "Subtitles"
                        onTap: paneState.showSubtitles()
                    }
                    OverlayActionButton {
                        objectName: "muteAction"
                        icon: paneState.muted ? "volume_off" : "volume_up"
                        tooltip: paneState.muted ? "Unmute" : "Mute"
                        iconColor: paneState.muted ? ZelvoTheme.accent : "white"
                        onTap: paneState.toggleMute()
                    }
                    OverlayActionButton {
                        objectName: "moreAction"
                        icon: "more_vert"
                        tooltip: AppStringsX.tr("more_options")
                        onTap: pane.moreRequested(paneState.moreChannel)
                    }
                }
            }

            PreviewInfo {
                id: info
                width: column.width
                channel: paneState.shownChannel
                browsedChannel: pane.compact ? undefined : pane.browsedChannel
                compact: pane.compact
                scroller: scroller
            }
        }
    }
}
