pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The preview's list of programmes to come: a box of 3 rows of 20 px (compact) or 5 of 22, the
// cursor row highlighted while the list holds the focus, moved by keys or a click. It takes the
// focus itself, as one focus target: a scope holding the focus with nothing inside it counts as
// no target, and the shell would take its arrows for the navigation bar.
Item {
    id: schedule

    // One map per programme: {start, title}.
    property var rows: []
    property bool compact: false
    // The channel's identity: a new one puts the cursor back on the first row.
    property string key
    // Where Up from the first row goes.
    property Item pill

    readonly property alias cursor: cursorState.cursor
    readonly property alias rowHeight: cursorState.rowHeight
    readonly property alias visibleRows: cursorState.visibleRows
    readonly property Item list: list

    // OK on the cursor row, or a click on a row.
    signal activated(int index)
    // The arrow towards the channel column, which lies before the preview in the layout's
    // direction.
    signal towardsColumn()

    implicitHeight: cursorState.rowHeight * cursorState.visibleRows
    activeFocusOnTab: true

    PreviewScheduleState {
        id: cursorState
        compact: schedule.compact
        rowCount: schedule.rows ? schedule.rows.length : 0
        key: schedule.key
    }

    onActiveFocusChanged: if (activeFocus) cursorState.reveal()

    Keys.onPressed: event => {
        if (DpadFocus.logicalStep(event.key, list.effectiveLayoutDirection) < 0) {
            schedule.towardsColumn()
            event.accepted = true
            return
        }
        switch (event.key) {
        case Qt.Key_Down:
            cursorState.down()
            event.accepted = true
            break
        case Qt.Key_Up:
            if (!cursorState.up())
                DpadFocus.moveFocusFirst([schedule.pill])
            event.accepted = true
            break
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Select:
            if (!event.isAutoRepeat)
                schedule.activated(cursorState.cursor)
            event.accepted = true
            break
        default:
            event.accepted = false
        }
    }

    ListView {
        id: list
        objectName: "scheduleList"
        anchors.fill: parent
        clip: true
        interactive: false
        model: schedule.rows
        contentY: cursorState.offset

        delegate: Rectangle {
            id: row
            required property int index
            required property var modelData
            readonly property bool current: schedule.activeFocus && index === cursorState.cursor

            objectName: "scheduleRow" + index
            width: ListView.view.width
            height: cursorState.rowHeight
            color: current ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.18) : "transparent"
            radius: 4

            Row {
                anchors.fill: parent
                anchors.leftMargin: 4
                // Stated alignments, so that a mirrored layout starts both on the right.
                ZelvoText {
                    width: 58
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignLeft
                    textStyle: ZelvoTheme.bodySmall
                    color: row.current ? "white" : ZelvoTheme.textSecondary
                    text: row.modelData.start
                }
                ZelvoText {
                    width: parent.width - 62
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignLeft
                    textStyle: ZelvoTheme.bodySmall
                    color: row.current ? "white" : ZelvoTheme.textTertiary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                    text: row.modelData.title
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    cursorState.moveTo(row.index)
                    schedule.forceActiveFocus()
                    schedule.activated(row.index)
                }
            }
        }
    }
}
