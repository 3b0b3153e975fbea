// No ComponentBehavior pragma: Qt 6.4 Loaders cannot create the columns as bound components,
// and each column is made anew when the narrow layout shows it again.
import QtQuick
import ZelvoView

// The three-pane programme guide over a dark backdrop: sources, channels with what is on now,
// and the selected channel's day. It keeps no navigation state: its host passes every index
// and hears the taps (only when `hasTouch`; without it there is no back button and nothing
// reacts to the pointer). Below 600 px only the pane with the keys shows.
Item {
    id: overlay

    // Any list model with the roles name, streamId, logoUrl, playlistId and number (the
    // controllers give a GuideChannelListModel), and its row count.
    required property var channelModel
    required property int channelCount
    required property string sourceLabel
    required property int channelIndex
    required property int pane
    required property int day
    required property int programmeIndex
    required property int actionIndex
    required property int categoryIndex
    required property var sourceLabels
    required property bool sourcesLoaded
    required property bool sourcesBusy
    required property bool hasTouch
    property string playingStreamId
    property string categoryQuery
    property string channelQuery
    property bool showSearch: false
    required property string clockText
    required property var dayTabs
    required property real nowMs
    property bool logosOn: true

    // The schedule column, as the host computed it.
    required property string scheduleTitle
    required property string scheduleHeading
    required property bool scheduleLoading
    required property bool scheduleFailed
    required property string scheduleEmptyText
    required property var programmeRows

    signal dayTapped(int day)
    signal categoryTapped(int index)
    signal channelTapped(int index)
    signal programmeTapped(int index)
    signal actionTapped(int index)
    signal backTapped()

    readonly property bool narrow: width < 600
    readonly property int selectedChannel: channelIndex < 0 ? -1
                                           : Math.max(0, Math.min(channelIndex, channelCount - 1))

    Rectangle {
        anchors.fill: parent
        color: "#8C070B12"
    }

    Item {
        id: content
        x: overlay.width * 0.025
        y: overlay.height * 0.02
        width: overlay.width * 0.95
        height: overlay.height - y - (26 + overlay.height * 0.02)

        GuideHeader {
            id: header
            objectName: "guideHeader"
            width: content.width
            height: implicitHeight
            day: overlay.day
            tabsFocused: overlay.pane === GuidePanes.Dates
            narrow: overlay.narrow
            hasTouch: overlay.hasTouch
            clockText: overlay.clockText
            dayTabs: overlay.dayTabs
            onDayTapped: d => overlay.dayTapped(d)
            onBackTapped: overlay.backTapped()
        }

        Item {
            id: body
            y: header.height + 12
            width: content.width
            height: content.height - y

            readonly property real categoryWidth: overlay.narrow ? width : Math.max(150, Math.min(260, overlay.width * 0.19))
            readonly property real channelWidth: overlay.narrow ? width : Math.max(220, Math.min(380, overlay.width * 0.28))

            Loader {
                id: categoryPane
                objectName: "categoryPane"
                active: !overlay.narrow || overlay.pane === GuidePanes.Categories
                width: body.categoryWidth
                height: body.height
                sourceComponent: GuideCategoryColumn {
                    categoryIndex: overlay.categoryIndex
                    sourceLabels: overlay.sourceLabels
                    sourcesLoaded: overlay.sourcesLoaded
                    sourcesBusy: overlay.sourcesBusy
                    focusedColumn: overlay.pane === GuidePanes.Categories
                    categoryQuery: overlay.categoryQuery
                    showSearch: overlay.showSearch
                    hasTouch: overlay.hasTouch
                    onCategoryTapped: i => overlay.categoryTapped(i)
                }
            }
            Loader {
                id: channelPane
                objectName: "channelPane"
                active: !overlay.narrow || overlay.pane === GuidePanes.Channels || overlay.pane === GuidePanes.Dates
                x: overlay.narrow ? 0 : body.categoryWidth + 8
                width: body.channelWidth
                height: body.height
                sourceComponent: GuideChannelColumn {
                    channelModel: overlay.channelModel
                    selected: overlay.selectedChannel
                    playingStreamId: overlay.playingStreamId
                    dimmed: overlay.pane !== GuidePanes.Channels
                    sourceLabel: overlay.sourceLabel
                    channelQuery: overlay.channelQuery
                    showSearch: overlay.showSearch
                    hasTouch: overlay.hasTouch
                    logosOn: overlay.logosOn
                    nowMs: overlay.nowMs
                    onChannelTapped: i => overlay.channelTapped(i)
                }
            }
            Loader {
                id: schedulePane
                objectName: "schedulePane"
                active: !overlay.narrow || overlay.pane === GuidePanes.Programmes
                x: overlay.narrow ? 0 : body.categoryWidth + 8 + body.channelWidth + 8
                width: overlay.narrow ? body.width : body.width - x
                height: body.height
                sourceComponent: GuideScheduleColumn {
                    channelTitle: overlay.scheduleTitle
                    heading: overlay.scheduleHeading
                    loading: overlay.scheduleLoading
                    failed: overlay.scheduleFailed
                    emptyText: overlay.scheduleEmptyText
                    rows: overlay.programmeRows
                    selected: overlay.pane === GuidePanes.Programmes ? overlay.programmeIndex : -1
                    actionIndex: overlay.actionIndex
                    focusedColumn: overlay.pane === GuidePanes.Programmes
                    hasTouch: overlay.hasTouch
                    onProgrammeTapped: i => overlay.programmeTapped(i)
                    onActionTapped: i => overlay.actionTapped(i)
                }
            }
        }
    }
}
