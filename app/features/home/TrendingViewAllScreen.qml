pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Every entry of the top ten in a poster grid without rank numbers, under an app bar titled
// "Trending Now". Pushed by openTrendingViewAll with the entries, whose list it keeps: later
// changes of the top ten do not reach it.
FocusScope {
    id: page

    property Navigator navigator
    property TrendingEntries entries
    readonly property GridView grid: cells

    focus: true
    Component.onCompleted: ScreenTrace.shown("trendingViewAll")
    Keys.onUpPressed: back.forceActiveFocus()
    Keys.onDownPressed: cells.forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Item {
        id: appBar
        width: page.width
        height: 56

        ZelvoFocusable {
            id: back
            objectName: "trendingBack"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            onTap: if (page.navigator) page.navigator.maybePop()
            ZelvoIcon {
                anchors.centerIn: parent
                name: back.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                size: 24
                color: ZelvoTheme.textSecondary
            }
        }
        ZelvoText {
            objectName: "trendingTitle"
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.displaySmall
            color: "white"
            elide: Text.ElideRight
            maximumLineCount: 1
            text: AppStringsX.tr("trending_now")
        }
    }

    GridView {
        id: cells
        objectName: "trendingGrid"

        readonly property real gap: 12
        // As many columns as keep a cell at most 150 wide.
        readonly property int columns: Math.max(1, Math.ceil((page.width - 32 + gap) / (150 + gap)))
        readonly property real tileWidth: Math.max(0, (page.width - 32 - gap * (columns - 1)) / columns)

        x: 16
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        // Each cell carries its gap on the right and below.
        width: columns * cellWidth
        topMargin: 16
        bottomMargin: 16 - gap
        cellWidth: tileWidth + gap
        cellHeight: tileWidth * 1.5 + gap
        clip: true
        focus: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.entries ? page.entries.count : 0

        delegate: FocusScope {
            id: cell

            required property int index
            readonly property var entry: page.entries ? (page.entries.cells[cell.index] ?? ({})) : ({})

            objectName: "trendingCell" + index
            width: cells.tileWidth
            height: cells.tileWidth * 1.5

            ZelvoFocusable {
                anchors.fill: parent
                focus: true
                showRing: true
                scaleOnFocus: false
                onTap: page.entries.open(cell.index)

                RoundedArtwork {
                    width: cell.width
                    height: cell.height
                    url: cell.entry.image ?? ""
                    fallbackIcon: cell.entry.fallbackIcon ?? "movie"
                }
            }
        }
    }
}
