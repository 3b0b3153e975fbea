pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The time-by-channel programme guide: a logo column, a time header and one row of programme
// blocks per channel over the eight hours from the current half hour. No bar of its own; hosts
// put it under theirs. Keys it does not use (Up on the first row, Left at the window's start,
// Down on the last row) pass on to the parent.
FocusScope {
    id: grid

    // "" = all channels of the active playlist.
    property string categoryId: ""
    // When set, a list of channels shown exactly as given.
    property var channels: undefined
    property string initialStreamId: ""
    property bool autofocus: false
    // True: watching a channel emits playRequested instead of opening the player.
    property bool handsPlayBack: false

    signal playRequested(var playable)

    readonly property EpgGridController controller: gridState
    // Set while one vertical list is moved to the other's offset.
    property bool mirroring: false

    objectName: "epgGrid"
    focus: autofocus
    clip: true

    Keys.onPressed: event => event.accepted = gridState.handleKey(event.key)

    // The focused block's white border and accent glow. The grid has two, over the rows: the
    // focus moves from one to the other, so no block changes on a key and the frame it left
    // lets its border go as a block's would.
    component FocusFrame: Item {
        id: frame
        property bool shown: false
        property real borderWidth: shown ? 2.5 : 0
        Behavior on borderWidth { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

        height: 60
        z: 3
        visible: borderWidth > 0

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 7
            visible: frame.shown
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.5)
        }
        Rectangle {
            anchors.fill: parent
            radius: 4
            color: "transparent"
            border.width: frame.borderWidth
            border.color: "white"
        }
    }
    // Which of the two frames holds the focus.
    property int focusFrame: 0

    EpgGridController {
        id: gridState
        categoryId: grid.categoryId
        channels: grid.channels
        initialStreamId: grid.initialStreamId
        autofocus: grid.autofocus
        handsPlayBack: grid.handsPlayBack
        view: grid
        onPlayRequested: playable => grid.playRequested(playable)
        onFocusRequested: if (!grid.activeFocus) grid.forceActiveFocus()
        onSheetClosed: if (grid.visible) grid.forceActiveFocus()
        onInitialScrollRequested: offset => rows.contentY = Math.max(0, Math.min(offset, rows.contentHeight - rows.height))
        onScrollToCursorRequested: {
            const x = gridState.cursorScrollTarget(across.contentX, across.width)
            if (!isNaN(x)) { acrossAnimation.to = x; acrossAnimation.restart() }
        }
        onFocusBoxChanged: grid.placeFocus()
        onScrollToRowRequested: row => {
            const y = gridState.rowScrollTarget(row, rows.contentY, rows.height)
            if (!isNaN(y)) { downAnimation.to = y; downAnimation.restart() }
        }
    }

    EpgGridBlockPool {
        id: blockItems
        objectName: "blockPool"
        // 2 px in from the row's top and bottom.
        delegate: EpgProgrammeBlock {
            y: 2
            height: 60
        }
    }

    NumberAnimation { id: acrossAnimation; target: across; property: "contentX"; duration: 160; easing.type: Easing.OutCubic }
    NumberAnimation { id: downAnimation; target: rows; property: "contentY"; duration: 160; easing.type: Easing.OutCubic }

    BusyIndicator {
        objectName: "gridSpinner"
        anchors.centerIn: parent
        running: visible
        visible: gridState.listState === EpgGridController.Loading
    }
    EmptyState {
        objectName: "gridFailed"
        anchors.fill: parent
        visible: gridState.listState === EpgGridController.Failed
        icon: "error_outline"
        title: AppStringsX.tr("couldnt_load_guide")
    }
    EmptyState {
        objectName: "gridEmpty"
        anchors.fill: parent
        visible: gridState.listState === EpgGridController.Empty
        icon: "grid_view"
        title: AppStringsX.tr("no_channels_here")
    }

    Item {
        id: body
        anchors.fill: parent
        visible: gridState.listState === EpgGridController.Ready

        ZelvoText {
            id: notice
            objectName: "guideUnavailable"
            width: parent.width
            height: visible ? 28 : 0
            leftPadding: 12
            rightPadding: 12
            verticalAlignment: Text.AlignVCenter
            visible: gridState.guideUnavailable
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
            text: AppStringsX.tr("guide_unavailable")
        }

        ListView {
            id: logos
            objectName: "gridLogos"
            y: notice.height + 32
            width: 118
            height: parent.height - y
            clip: true
            model: gridState.channelModel
            reuseItems: true
            cacheBuffer: 128
            boundsBehavior: Flickable.StopAtBounds
            onContentYChanged: grid.mirror(logos, rows)
            delegate: EpgLogoCell {
                width: 118
                cursorRow: index === gridState.cursorRow
            }
        }

        Flickable {
            id: across
            objectName: "gridAcross"
            x: 118
            y: notice.height
            width: parent.width - x
            height: parent.height - y
            clip: true
            contentWidth: gridState.gridWidth
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds

            EpgTimeHeader {
                width: gridState.gridWidth
                labels: gridState.timeLabels
            }
            ListView {
                id: rows
                objectName: "gridRows"
                y: 32
                width: gridState.gridWidth
                height: across.height - 32
                clip: true
                model: gridState.channelModel
                reuseItems: true
                cacheBuffer: 128
                boundsBehavior: Flickable.StopAtBounds
                onContentYChanged: grid.mirror(rows, logos)
                delegate: EpgGridRow {
                    grid: gridState
                    blockPool: blockItems
                    width: gridState.gridWidth
                }

                // In the content, so they scroll with the rows.
                FocusFrame { id: frameA; objectName: "focusFrame"; parent: rows.contentItem }
                FocusFrame { id: frameB; objectName: "focusFrame"; parent: rows.contentItem }
            }
            EpgNowLine {
                y: 32
                height: Math.min(rows.height, rows.contentHeight)
                x: gridState.nowX
                visible: gridState.nowX >= 0
            }
        }
    }

    // The controller may have placed the focus before the frames were made.
    Component.onCompleted: placeFocus()

    function placeFocus() {
        if (!frameA || !frameB)
            return
        const frames = [frameA, frameB]
        const held = frames[grid.focusFrame]
        const x = gridState.focusX
        const width = Math.max(0, gridState.focusWidth - 2)
        const y = gridState.cursorRow * 64 + 2
        if (gridState.focusWidth > 0 && held.shown && held.x === x && held.y === y && held.width === width)
            return
        held.shown = false
        if (gridState.focusWidth <= 0)
            return
        grid.focusFrame = 1 - grid.focusFrame
        const next = frames[grid.focusFrame]
        next.x = x
        next.y = y
        next.width = width
        next.shown = true
    }

    function mirror(from: ListView, to: ListView) {
        if (grid.mirroring || from.contentY === to.contentY)
            return
        grid.mirroring = true
        to.contentY = Math.max(0, Math.min(from.contentY, to.contentHeight - to.height))
        grid.mirroring = false
    }
}
