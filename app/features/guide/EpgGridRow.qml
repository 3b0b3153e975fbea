pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One 64 px row of the grid: the channel's programme blocks in the window, "no_guide_data"
// when it has none, and on the cursor row the cursor marker when no programme lies under it.
// Only a row in use watches its schedule; a pooled one lets it go.
Item {
    id: row

    required property int index
    required property EpgGridController grid
    // Where the row's block items come from and go back to.
    required property EpgGridBlockPool blockPool
    // False while the row waits in the list's reuse pool.
    readonly property bool inUse: rowModel.active

    objectName: "gridRow"
    height: 64

    ListView.onPooled: rowModel.active = false
    ListView.onReused: rowModel.active = true

    EpgGridRowModel {
        id: rowModel
        grid: row.grid
        row: row.index
    }

    EpgGridBlocks {
        model: rowModel
        pool: row.blockPool
    }
    // One for the row's blocks: the block under the tap opens its sheet.
    TapHandler {
        onTapped: point => {
            const index = rowModel.blockAt(point.position.x, point.position.y)
            if (index >= 0)
                rowModel.openDetails(index)
        }
    }
    ZelvoText {
        x: 12
        height: row.height
        verticalAlignment: Text.AlignVCenter
        visible: rowModel.empty
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textTertiary
        text: AppStringsX.tr("no_guide_data")
    }
    EpgCursorMarker {
        x: rowModel.markerX
        y: 2
        height: row.height - 4
        visible: rowModel.markerX >= 0
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 0.5
        color: Qt.rgba(1, 1, 1, 0.08)
    }
}
