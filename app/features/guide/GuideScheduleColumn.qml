pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The selected channel's programmes for one day. The host computes the rows; the selected one
// sits about two rows below the top.
Item {
    id: column

    required property string channelTitle
    required property string heading
    required property bool loading
    required property bool failed
    required property string emptyText
    required property var rows
    required property int selected
    required property int actionIndex
    required property bool focusedColumn
    required property bool hasTouch

    signal programmeTapped(int index)
    signal actionTapped(int index)

    readonly property alias list: list

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Qt.rgba(0, 0, 0, column.focusedColumn ? 0.76 : 0.62)
    }
    Column {
        id: head
        x: 12
        y: 8
        width: column.width - 24
        ZelvoText {
            width: parent.width
            // Stated: a channel name left alone would align by its own script.
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleMedium
            font.weight: Font.Bold
            color: "white"
            text: column.channelTitle
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        ZelvoText {
            objectName: "scheduleHeading"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textTertiary
            text: column.heading
        }
    }
    BusyIndicator {
        visible: column.loading
        running: visible
        anchors.centerIn: parent
        width: 32
        height: 32
    }
    ZelvoText {
        objectName: "scheduleEmpty"
        visible: !column.loading && (column.failed || column.rows.length === 0)
        anchors.centerIn: parent
        width: column.width - 40
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textSecondary
        text: column.failed ? "No guide data" : column.emptyText
    }
    ListView {
        id: list
        objectName: "programmeList"
        visible: !column.loading && !column.failed
        x: 6
        y: head.y + head.height + 8
        width: column.width - 12
        height: column.height - y - 6
        clip: true
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        model: visible ? column.rows : []
        delegate: GuideProgrammeRow {
            objectName: "programmeRow" + index
            width: ListView.view.width
            actionIndex: column.actionIndex
            hasTouch: column.hasTouch
            onProgrammeTapped: i => column.programmeTapped(i)
            onActionTapped: i => column.actionTapped(i)
        }
        NumberAnimation on contentY {
            id: scrolling
            running: false
            duration: 140
            easing.type: Easing.OutCubic
        }
    }

    onSelectedChanged: {
        if (list.height <= 0 || list.count === 0)
            return
        const top = Math.max(0, list.contentHeight - list.height)
        scrolling.stop()
        scrolling.to = column.selected < 0 ? 0 : Math.max(0, Math.min((column.selected - 2) * 62, top))
        scrolling.start()
    }
}
