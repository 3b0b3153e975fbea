pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The small live player of the preview pane and the home hero: the picture, or the
// placeholder with a spinner, a failure line or the line-taken notice over it. A tap or click
// anywhere outside the notice's buttons is `tapped`.
Item {
    id: root

    property string streamUrl
    property string channelName
    // Request header names to values.
    property var streamHeaders: ({})
    property bool hasOwnStreamUrl: false
    property string playlistId
    // Shown while there is no picture (the Live tab passes the channel's avatar).
    property Component placeholder
    property bool allowHandoffAdoption: false
    property bool heroPreview: false
    readonly property LivePreviewPlayer player: controller

    signal tapped()
    // The user took the line back from a recording with "Watch here".
    signal takenOver()

    clip: true

    LivePreviewPlayer {
        id: controller
        objectName: "livePreviewPlayer"
        url: root.streamUrl
        label: root.channelName
        headers: root.streamHeaders ? root.streamHeaders : ({})
        uaFallback: root.hasOwnStreamUrl
        playlistId: root.playlistId
        hero: root.heroPreview
        allowHandoffAdoption: root.allowHandoffAdoption
        onTakenOver: root.takenOver()
    }

    readonly property bool showsNotice: controller.displayState === LivePreviewPlayer.WatcherNotice
                                        || controller.displayState === LivePreviewPlayer.RecordingNotice

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }

    // One video view per engine: a new engine never draws into the old one's view.
    Repeater {
        model: controller.videoEngine ? [controller.videoEngine] : []
        MpvVideoItem {
            required property var modelData
            objectName: "livePreviewVideo"
            anchors.fill: parent
            engine: modelData
            fit: PlayerEngine.Cover
        }
    }

    Loader {
        id: cover
        objectName: "livePreviewPlaceholder"
        anchors.fill: parent
        sourceComponent: root.placeholder
        visible: controller.displayState !== LivePreviewPlayer.Playing
    }

    BusyIndicator {
        objectName: "livePreviewSpinner"
        anchors.centerIn: parent
        width: 28
        height: 28
        running: controller.displayState === LivePreviewPlayer.Loading
        visible: running
    }

    Column {
        objectName: "livePreviewFailure"
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 6
        visible: controller.displayState === LivePreviewPlayer.Failed

        ZelvoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 28
        }
        ZelvoText {
            objectName: "livePreviewFailureText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textStyle: ZelvoTheme.bodyMedium
            color: "white"
            text: AppStringsX.tr(controller.failureKey)
        }
    }

    Rectangle {
        id: notice
        objectName: "livePreviewNotice"
        anchors.fill: parent
        visible: root.showsNotice
        color: Qt.rgba(ZelvoTheme.bgPrimary.r, ZelvoTheme.bgPrimary.g, ZelvoTheme.bgPrimary.b, 0.92)

        readonly property bool recording: controller.displayState === LivePreviewPlayer.RecordingNotice

        Column {
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 8

            ZelvoIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: notice.recording ? "fiber_manual_record" : "devices_other"
                color: notice.recording ? "#E53935" : ZelvoTheme.textPrimary
                size: 32
            }
            ZelvoText {
                objectName: "livePreviewNoticeTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: ZelvoTheme.titleMedium
                color: notice.recording ? "#E53935" : ZelvoTheme.textPrimary
                text: controller.noticeTitle
            }
            ZelvoText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: ZelvoTheme.bodyMedium
                color: ZelvoTheme.textPrimary
                text: controller.noticeRecording
                visible: text.length > 0
            }
            ZelvoText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: controller.noticeHint
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                visible: notice.recording

                ZelvoDialogButton {
                    id: watchHere
                    objectName: "livePreviewWatchHere"
                    label: "Watch here"
                    danger: true
                    KeyNavigation.right: dontWatch
                    onPressed: controller.takeLineFromRecording()
                }
                ZelvoDialogButton {
                    id: dontWatch
                    objectName: "livePreviewDontWatch"
                    label: "Don't watch"
                    KeyNavigation.left: watchHere
                    onPressed: controller.dontWatch()
                }
            }
        }

        // "Watch here" takes the focus when a recording holds the line.
        onRecordingChanged: if (recording) watchHere.forceActiveFocus()
    }
}
