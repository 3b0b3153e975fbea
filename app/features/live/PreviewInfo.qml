pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Under the preview frame: the channel's name with its "Channel EPG" pill, the programme on
// air with its time left and progress, and the programmes to come.
Column {
    id: info

    property var channel
    // Followed instead of `channel` while set.
    property var browsedChannel
    property bool compact: false
    // The scroll view around the pane, scrolled so the schedule shows when it takes focus.
    property Flickable scroller

    readonly property Item epgPill: pill
    readonly property Item schedule: scheduleList

    spacing: 0

    PreviewInfoState {
        id: infoState
        channel: info.channel
        browsedChannel: info.browsedChannel
        view: info
        onActionsClosed: scheduleList.forceActiveFocus()
        onNotice: text => snack.createObject(info.Window.window ? info.Window.window.contentItem : info, { text: text }).open()
    }

    Component {
        id: snack
        PlayerSnackBar {
            onClosed: destroy()
        }
    }

    Item {
        width: info.width
        height: Math.max(nameLine.height, pill.height)

        ScrollingText {
            id: nameLine
            anchors.left: parent.left
            anchors.right: pill.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            textStyle: info.compact ? ZelvoTheme.titleMedium : ZelvoTheme.titleLarge
            text: infoState.channelName
        }

        ZelvoFocusable {
            id: pill
            objectName: "channelEpgPill"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            radius: 16
            width: pillRow.implicitWidth + 24
            height: 32
            onTap: infoState.openChannelEpg()
            Keys.onPressed: event => {
                // The channel column lies before the preview in the layout's direction.
                if (DpadFocus.logicalStep(event.key, pill.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight) < 0) {
                    infoState.restoreChannelFocus()
                    event.accepted = true
                } else if (event.key === Qt.Key_Down) {
                    // An empty schedule is hidden and must not take the focus.
                    if (scheduleList.visible)
                        scheduleList.forceActiveFocus()
                    event.accepted = true
                }
            }
            Rectangle {
                width: pill.width
                height: pill.height
                radius: 16
                color: ZelvoTheme.bgTertiary
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 6
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "calendar_month"
                        size: 16
                        color: ZelvoTheme.textSecondary
                    }
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.bodySmall
                        text: AppStringsX.tr("view_channel_epg")
                    }
                }
            }
        }
    }

    Item { width: 1; height: infoState.guideUnavailable || infoState.hasNow ? (info.compact ? 4 : 8) : 0 }

    ZelvoText {
        objectName: "guideUnavailable"
        width: info.width
        visible: infoState.guideUnavailable
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textTertiary
        text: AppStringsX.tr("guide_unavailable")
    }

    PreviewNowLine {
        width: info.width
        visible: infoState.hasNow
        height: visible ? implicitHeight : 0
        compact: info.compact
        title: infoState.nowTitle
        remaining: infoState.remainingText
    }

    Item { width: 1; height: infoState.hasNow && infoState.progress >= 0 ? 6 : 0 }

    Rectangle {
        objectName: "nowProgress"
        width: info.width
        height: 3
        radius: 1.5
        visible: infoState.hasNow && infoState.progress >= 0
        color: ZelvoTheme.bgTertiary
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, infoState.progress))
            height: parent.height
            radius: 1.5
            color: ZelvoTheme.accent
        }
    }

    Item { width: 1; height: scheduleList.visible ? (info.compact ? 6 : 8) : 0 }

    PreviewSchedule {
        id: scheduleList
        objectName: "previewSchedule"
        width: info.width
        height: implicitHeight
        visible: infoState.scheduleRows.length > 0
        rows: infoState.scheduleRows
        key: infoState.channelIdentity
        compact: info.compact
        pill: pill
        onActivated: index => infoState.openActions(index)
        onTowardsColumn: infoState.restoreChannelFocus()
        onActiveFocusChanged: if (activeFocus) Qt.callLater(info.revealSchedule)
    }

    NumberAnimation {
        id: revealAnimation
        target: info.scroller
        property: "contentY"
        duration: 160
        easing.type: Easing.OutCubic
    }

    function revealSchedule() {
        const view = info.scroller
        if (!view)
            return
        const bottom = scheduleList.mapToItem(view.contentItem, 0, scheduleList.height).y
        const wanted = Math.max(0, Math.min(bottom - view.height, view.contentHeight - view.height))
        if (wanted <= view.contentY)
            return
        revealAnimation.to = wanted
        revealAnimation.restart()
    }
}
