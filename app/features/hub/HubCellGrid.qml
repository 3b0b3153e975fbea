pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The grid of the hub's collection and cam group pages: cells at most 200 px wide (as many
// columns as fit), each 44:37, 16 px between rows and 12 between columns, 24 px from the sides
// and the bottom. The arrows walk it by index, Left and Right as seen in a mirrored layout too.
GridView {
    id: cells

    // The width the tiles span; the grid is one gap wider and lies 24 px from the page's side.
    required property real spanWidth
    readonly property real gap: 12
    readonly property real rowGap: 16
    readonly property int columns: Math.max(1, Math.ceil(spanWidth / (200 + gap)))
    readonly property real tileWidth: Math.max(0, (spanWidth - gap * (columns - 1)) / columns)
    readonly property real tileHeight: tileWidth * 37 / 44

    x: 24
    width: spanWidth + gap
    bottomMargin: 24 - rowGap
    // Each cell carries its gaps on the trailing side and below.
    cellWidth: tileWidth + gap
    cellHeight: tileHeight + rowGap
    clip: true
    focus: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    cacheBuffer: 600
}
