pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The full live guide, pushed by openLiveGuideScreen with `navigator` and `launch` (the
// caller's arguments). One item takes every key and hands it to the controller; the overlay
// only draws what the controller holds.
FocusScope {
    id: page

    property Navigator navigator
    property LiveGuideLaunch launch

    focus: true
    Component.onCompleted: ScreenTrace.shown("liveGuide")

    LiveGuideController {
        id: guide
        launch: page.launch
        onCloseRequested: if (page.navigator) page.navigator.pop()
        onEditQueryRequested: (channels, text, hint, label) => {
            TvKeyboard.show(keys, {
                text: text,
                hint: hint,
                label: label,
                onChanged: t => channels ? guide.setChannelQuery(t) : guide.setCategoryQuery(t)
            })
        }
    }

    // The platform's back request does not pop by itself; the guide closes as on Back.
    PopGuard {
        canPop: false
        onPopRefused: guide.onBack()
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    GuideOverlay {
        id: overlay
        objectName: "guideOverlay"
        anchors.fill: parent
        visible: guide.channelCount > 0
        channelModel: guide.channels
        channelCount: guide.channelCount
        sourceLabel: guide.sourceLabel
        channelIndex: guide.channelIndex
        pane: guide.pane
        day: guide.day
        programmeIndex: guide.programmeIndex
        actionIndex: guide.actionIndex
        categoryIndex: guide.categoryIndex
        // While the sources load the column shows no rows rather than a spinner.
        sourceLabels: guide.sourceLabels
        sourcesLoaded: true
        sourcesBusy: guide.busy
        hasTouch: true
        categoryQuery: guide.categoryQuery
        channelQuery: guide.channelQuery
        showSearch: true
        clockText: guide.clockText
        dayTabs: guide.dayTabs
        nowMs: guide.nowMs
        logosOn: guide.showLogos
        scheduleTitle: guide.scheduleTitle
        scheduleHeading: guide.scheduleHeading
        scheduleLoading: guide.scheduleLoading
        scheduleFailed: guide.scheduleFailed
        scheduleEmptyText: guide.scheduleEmptyText
        programmeRows: guide.programmeRows
        onDayTapped: d => guide.onDay(d)
        onCategoryTapped: i => guide.onCategory(i)
        onChannelTapped: i => guide.onChannel(i)
        onProgrammeTapped: i => guide.onProgramme(i)
        onActionTapped: i => guide.onAction(i)
        onBackTapped: guide.onBack()
    }

    BusyIndicator {
        objectName: "guideSpinner"
        anchors.centerIn: parent
        visible: guide.channelCount === 0 && (guide.busy || !guide.sourcesLoaded)
        running: visible
    }
    ZelvoText {
        objectName: "noChannels"
        anchors.centerIn: parent
        visible: guide.channelCount === 0 && !guide.busy && guide.sourcesLoaded
        textStyle: ZelvoTheme.titleMedium
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr("no_channels_found")
    }

    GuideHints {
        objectName: "guideHints"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        pane: guide.pane
        status: guide.status
    }

    Item {
        id: keys
        objectName: "guideKeys"
        focus: true
        Keys.onPressed: event => event.accepted = guide.handleKey(event.key, event.modifiers, event.isAutoRepeat)
    }
}
