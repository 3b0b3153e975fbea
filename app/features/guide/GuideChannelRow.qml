pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One 64 px channel row: number (or the recording dot), logo, name and the programme on now
// with its progress. Its schedule and recording are watched only while the row exists.
Rectangle {
    id: row

    required property int index
    required property string name
    required property string streamId
    required property string logoUrl
    required property string playlistId
    required property int number
    required property bool focusedRow
    required property bool playing
    required property bool logosOn
    required property real nowMs

    height: 64
    radius: 6
    color: focusedRow ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.9) : "transparent"
    border.width: focusedRow ? 2 : 0
    border.color: "white"

    GuideChannelRowState {
        id: live
        streamId: row.streamId
        channelName: row.name
        playlistId: row.playlistId
        nowMs: row.nowMs
    }

    // Anchored rather than placed at fixed x, and every text with a stated alignment: only
    // anchors follow a mirrored layout, and a text left alone aligns by its own script.
    Item {
        id: lead
        objectName: "channelNumber"
        anchors.left: parent.left
        anchors.leftMargin: 4
        width: 30
        height: parent.height
        ZelvoText {
            anchors.centerIn: parent
            visible: !live.recording
            textStyle: ZelvoTheme.bodySmall
            font.weight: Font.Bold
            color: row.focusedRow ? "white" : ZelvoTheme.textTertiary
            text: String(row.number)
        }
        GuideRecDot {
            objectName: "recDot"
            anchors.centerIn: parent
            visible: live.recording
        }
    }
    GuideChannelLogo {
        id: logo
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: lead.right
        anchors.leftMargin: 4
        channelName: row.name
        providerUrl: row.logoUrl
        logosOn: row.logosOn
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: logo.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: playMark.visible ? playMark.width + 14 : 8
        spacing: 2
        ZelvoText {
            objectName: "channelName"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodyMedium
            font.weight: row.focusedRow ? 700 : 500
            color: row.focusedRow ? ZelvoTheme.onAccent : "white"
            text: row.name
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: live.hasNow ? 2 : 4
        }
        ZelvoText {
            width: parent.width
            visible: live.hasNow
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodySmall
            color: row.focusedRow ? "white" : ZelvoTheme.textSecondary
            text: live.nowTitle
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        GuideProgressBar {
            width: parent.width
            visible: live.hasNow && live.progress >= 0
            fraction: live.progress
            highlighted: row.focusedRow
        }
    }
    ZelvoIcon {
        id: playMark
        objectName: "playingMark"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: row.playing
        name: "play_arrow"
        size: 18
        color: row.focusedRow ? "white" : "#1DB954"
    }
}
