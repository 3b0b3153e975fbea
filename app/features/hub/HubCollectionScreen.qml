import QtQuick
import QtQuick.Controls
import ZelvoView

// Not bound (ComponentBehavior): its cells are made by a GridView.
// One collection of the free hub as a grid of video tiles that grows page by page: the header
// (back, title, "<loaded> of <count>"), then the tiles and, until the end, a progress cell or
// after a failed page a retry cell. Scrolling within 800 px of the end, or moving the focus
// down there, asks for the next page. Pushed by pushHubCollectionScreen.
FocusScope {
    id: page

    property Navigator navigator
    property var collectionId: 0
    property string title
    property int count: 0
    readonly property HubCollectionController controller: pageState
    readonly property GridView grid: cells

    objectName: "hubCollectionScreen"
    focus: true
    Component.onCompleted: {
        ScreenTrace.shown("hubCollection", String(page.collectionId))
        // A page kept failed from an earlier visit asks again once the screen is up.
        Qt.callLater(() => pageState.shown())
    }
    Keys.onUpPressed: back.forceActiveFocus()
    Keys.onDownPressed: {
        // The grid's current cell may be the trailing one that stood alone before the first
        // page came in; from the header the walk starts on a tile.
        if (cells.currentIndex >= pageState.loadedCount && pageState.loadedCount > 0)
            cells.currentIndex = 0
        cells.forceActiveFocus()
    }

    HubCollectionController {
        id: pageState
        collectionId: page.collectionId
        count: page.count
    }

    // Off the retry cell first, which the progress cell replaces while the page loads: up a
    // row, else to the cell before it, else to the back button.
    function retry() {
        if (cells.activeFocus) {
            const last = cells.count - 1
            const to = cells.currentIndex - cells.columns >= 0 ? cells.currentIndex - cells.columns : last - 1
            if (to >= 0)
                cells.currentIndex = to
            else
                back.forceActiveFocus()
        }
        pageState.loadMore()
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Item {
        id: header
        width: page.width
        height: 16 + 40 + 12

        HubBackButton {
            id: back
            objectName: "hubCollectionBack"
            x: 24
            y: 16
            focus: true
            onTap: if (page.navigator) page.navigator.maybePop()
        }
        ZelvoText {
            id: titleText
            objectName: "hubCollectionTitle"
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.verticalCenter: back.verticalCenter
            width: Math.min(implicitWidth, page.width - back.width - 48 - 24 - countText.implicitWidth - 12)
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.titleLarge
            color: "white"
            maximumLineCount: 1
            elide: Text.ElideRight
            text: page.title
        }
        ZelvoText {
            id: countText
            objectName: "hubCollectionCount"
            anchors.left: titleText.right
            anchors.leftMargin: 12
            anchors.verticalCenter: back.verticalCenter
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textSecondary
            text: pageState.countText
        }
    }

    BusyIndicator {
        objectName: "hubCollectionLoading"
        anchors.centerIn: parent
        visible: pageState.firstLoading
        running: visible
        palette.dark: ZelvoTheme.accent
    }

    HubCellGrid {
        id: cells
        objectName: "hubCollectionGrid"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        spanWidth: Math.max(0, page.width - 48)
        visible: !pageState.firstLoading
        model: pageState.tiles
        onContentYChanged: pageState.scrolled(contentHeight + originY - height - contentY)
        // New tiles go in before the trailing cell, and the current index follows that cell;
        // the focus belongs on the first of them, where the cell stood.
        property int seenCount: 0
        onCountChanged: {
            const before = seenCount
            seenCount = count
            if (count > before && before > 0 && currentIndex === count - 1 && pageState.trailing !== "")
                currentIndex = before - 1
        }

        delegate: FocusScope {
            id: cell
            required property int index
            required property var card
            required property string trailing
            readonly property bool isTrailing: trailing !== ""

            objectName: isTrailing ? "hubCollectionTrailing" : "hubCollectionCell" + index
            width: cells.tileWidth
            height: cells.tileHeight

            Loader {
                anchors.fill: parent
                focus: true
                sourceComponent: !cell.isTrailing ? tile : cell.trailing === "retry" ? retryCell : progressCell
            }
            Component {
                id: tile
                HubVideoCard {
                    objectName: "hubCollectionTile" + cell.index
                    focus: true
                    zoomOnFocus: false
                    pictureHeight: width * 9 / 16
                    fallbackIcon: "play_circle_outline"
                    card: cell.card
                    onTap: pageState.play(cell.index)
                }
            }
            Component {
                id: retryCell
                Item {
                    ZelvoFocusable {
                        objectName: "hubCollectionRetry"
                        anchors.centerIn: parent
                        width: 44
                        height: 44
                        radius: 24
                        focus: true
                        onTap: page.retry()
                        Rectangle {
                            width: 44
                            height: 44
                            radius: 22
                            color: ZelvoTheme.bgSecondary
                        }
                        ZelvoIcon {
                            anchors.centerIn: parent
                            name: "refresh"
                            size: 28
                            color: "white"
                        }
                    }
                }
            }
            Component {
                id: progressCell
                Item {
                    BusyIndicator {
                        objectName: "hubCollectionMore"
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        running: true
                        palette.dark: ZelvoTheme.accent
                    }
                }
            }
        }
    }
}
