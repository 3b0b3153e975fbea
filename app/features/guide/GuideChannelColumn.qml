pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The channels of the open source: a search row, then one 64 px row per channel. The selected
// row sits about three rows below the top.
Item {
    id: column

    required property var channelModel
    required property int selected
    required property string playingStreamId
    required property bool dimmed
    required property string sourceLabel
    required property string channelQuery
    required property bool showSearch
    required property bool hasTouch
    required property bool logosOn
    required property real nowMs

    signal channelTapped(int index)

    readonly property alias list: list
    readonly property int rowHeight: 64

    function targetY() {
        const top = Math.max(0, list.contentHeight - list.height)
        return Math.max(0, Math.min((column.selected - 3) * column.rowHeight, top))
    }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(0, 0, 0, column.dimmed ? 0.62 : 0.76)
    }

    ZelvoText {
        id: title
        objectName: "channelColumnTitle"
        x: 10
        y: 8
        width: column.width - 20
        // Stated: the source's name, a provider's category, would align by its own script.
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.labelSmall
        font.weight: Font.Bold
        color: ZelvoTheme.textTertiary
        text: (column.sourceLabel.length > 0 ? column.sourceLabel : "Channels").toUpperCase()
        elide: Text.ElideRight
    }
    GuideSearchRow {
        id: search
        objectName: "channelSearchRow"
        visible: column.showSearch
        x: 6
        y: title.y + title.height + 6
        width: column.width - 12
        query: column.channelQuery
        hint: "Search channels"
        focusedRow: column.selected < 0 && !column.dimmed
    }
    ListView {
        id: list
        objectName: "channelList"
        x: 6
        y: (column.showSearch ? search.y + search.height : title.y + title.height) + 6
        width: column.width - 12
        height: column.height - y - 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        model: column.channelModel
        delegate: GuideChannelRow {
            id: channelRow
            objectName: "channelRow" + index
            width: ListView.view.width
            focusedRow: index === column.selected && !column.dimmed
            playing: column.playingStreamId.length > 0 && column.playingStreamId === streamId
            logosOn: column.logosOn
            nowMs: column.nowMs
            MouseArea {
                anchors.fill: parent
                enabled: column.hasTouch
                onClicked: column.channelTapped(channelRow.index)
            }
        }
        NumberAnimation on contentY {
            id: scrolling
            running: false
            duration: 140
            easing.type: Easing.OutCubic
        }
        Component.onCompleted: contentY = Math.max(0, (column.selected - 3) * column.rowHeight)
    }

    onSelectedChanged: {
        if (list.height <= 0 || list.count === 0)
            return
        scrolling.stop()
        scrolling.to = targetY()
        scrolling.start()
    }
}
