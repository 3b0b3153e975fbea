pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The catalogue's paged poster grid under its header (title, count badge, sort button), the
// optional selector row (playlist picker, category selector) and the search box. Everything it
// shows and every rule is the CatalogGridModel's, which the owning screen's controller feeds:
//
//     CatalogGrid { model: screen.grid }
//
// The owner moves the focus in through sortButton, searchBox, categorySelector,
// playlistPicker and focusFirstTile().
FocusScope {
    id: root

    required property CatalogGridModel model
    readonly property bool tvMode: root.model ? root.model.tvMode : false
    readonly property Item sortButton: sortPill
    readonly property Item searchBox: root.tvMode ? tvSearch : deskSearchBox
    readonly property Item categorySelector: categoryPill
    readonly property Item playlistPicker: playlistChip
    readonly property GridView gridView: posters.view
    // The first tiles of each selection, for the whole-program tests and the grid bench.
    readonly property string tilesTrace: root.model && root.model.body === CatalogGridModel.Tiles && root.model.tileCount > 0
                                         ? root.model.title + " · " + root.model.selectorLabel : ""
    onTilesTraceChanged: if (tilesTrace !== "") ScreenTrace.shown("catalogTiles", tilesTrace)

    // The first tile, or the recheck button that stands in for it while the playlist is
    // unusable.
    function focusFirstTile(): bool {
        if (!root.model)
            return false
        if (root.model.body === CatalogGridModel.Expired && expired.item) {
            expired.item.recheckButton.forceActiveFocus()
            return expired.item.recheckButton.activeFocus
        }
        return root.model.body === CatalogGridModel.Tiles && posters.focusFirst()
    }
    function jumpToTop() {
        const view = posters.view
        const offset = view.contentY - view.originY + view.topMargin
        if (!root.model.animatesToTop(offset)) {
            toTop.stop()
            view.contentY = view.originY - view.topMargin
            return
        }
        toTop.from = view.contentY
        toTop.to = view.originY - view.topMargin
        toTop.restart()
    }
    function checkLoadMore() {
        const view = posters.view
        if (!root.model || !view.visible)
            return
        const offset = view.contentY - view.originY + view.topMargin
        const maxOffset = Math.max(0, view.contentHeight + view.topMargin + view.bottomMargin - view.height)
        root.model.maybeLoadMore(offset, maxOffset)
    }

    NumberAnimation {
        id: toTop
        target: posters.view
        property: "contentY"
        duration: 320
        easing.type: Easing.OutCubic
    }

    Connections {
        target: root.model
        function onScrollToTopRequested() {
            toTop.stop()
            posters.view.contentY = posters.view.originY - posters.view.topMargin
        }
        function onSearchTextChanged() {
            if (deskSearch.text !== root.model.searchText)
                deskSearch.text = root.model.searchText
        }
    }

    Column {
        id: header
        objectName: "catalogHeader"
        width: root.width
        topPadding: 8
        spacing: 8

        // The heading row; a double-click goes back to the top.
        Item {
            objectName: "catalogHeadingRow"
            x: 16
            width: parent.width - 32
            height: Math.max(titleText.implicitHeight, sortPill.height)

            TapHandler {
                onDoubleTapped: root.jumpToTop()
            }

            Row {
                anchors.left: parent.left
                anchors.right: sortPill.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                ZelvoText {
                    id: titleText
                    objectName: "catalogTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                    textStyle: ZelvoTheme.displaySmall
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: root.model ? root.model.title : ""
                }
                Rectangle {
                    id: badge
                    objectName: "catalogCountBadge"
                    readonly property string count: root.model ? root.model.countText : ""
                    readonly property string percent: root.model ? root.model.percentText : ""
                    anchors.verticalCenter: parent.verticalCenter
                    visible: count !== "" || percent !== ""
                    width: badgeRow.implicitWidth + 20
                    height: badgeRow.implicitHeight + 8
                    radius: height / 2
                    color: Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, percent !== "" ? 0.10 : 0.16)

                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 5

                        ZelvoText {
                            objectName: "catalogCountText"
                            visible: text !== ""
                            textStyle: ZelvoTheme.titleMedium
                            font.weight: Font.Bold
                            color: ZelvoTheme.accent
                            text: badge.count
                        }
                        ZelvoText {
                            objectName: "catalogPercentText"
                            visible: badge.percent !== ""
                            textStyle: ZelvoTheme.bodyMedium
                            color: ZelvoTheme.accent
                            opacity: 0.62
                            text: badge.percent + "%"
                        }
                    }
                }
            }

            ZelvoFocusable {
                id: sortPill
                objectName: "catalogSortButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: sortRow.implicitWidth + 28
                implicitHeight: 40
                radius: 20
                showRing: true
                onTap: root.model.openSortMenu(sortPill)

                ToolTip.visible: sortPill.hovered
                ToolTip.delay: 600
                ToolTip.text: AppStringsX.tr("sort")

                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: ZelvoTheme.bgSecondary
                }
                Row {
                    id: sortRow
                    anchors.centerIn: parent
                    spacing: 6

                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sort"
                        size: 18
                        color: ZelvoTheme.textSecondary
                    }
                    ZelvoText {
                        objectName: "catalogSortLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.bodyMedium
                        color: "white"
                        text: root.model ? root.model.sortLabel : ""
                    }
                    ZelvoIcon {
                        objectName: "catalogSortArrow"
                        anchors.verticalCenter: parent.verticalCenter
                        name: root.model && root.model.reverse ? "arrow_upward" : "arrow_downward"
                        size: 16
                        color: ZelvoTheme.textSecondary
                    }
                }
            }
        }

        // The selector row: one part playlist picker, three parts category selector.
        Item {
            id: selectorRow
            objectName: "catalogSelectorRow"
            x: 16
            width: parent.width - 32
            height: visible ? Math.max(playlistChip.implicitHeight, 44) : 0
            visible: root.model ? root.model.showSelectors : false

            Keys.onPressed: (event) => {
                // The picker comes first: it sits at the row's start, on the right when mirrored.
                const step = DpadFocus.logicalStep(event.key, selectorRow.LayoutMirroring.enabled ? Qt.RightToLeft : Qt.LeftToRight)
                if (event.key === Qt.Key_Up) {
                    sortPill.forceActiveFocus()
                    event.accepted = sortPill.activeFocus
                } else if (step < 0 && categoryPill.activeFocus) {
                    playlistChip.forceActiveFocus()
                    event.accepted = playlistChip.activeFocus
                } else if (step > 0 && playlistChip.activeFocus) {
                    categoryPill.forceActiveFocus()
                    event.accepted = categoryPill.activeFocus
                }
            }

            PlaylistSelector {
                id: playlistChip
                objectName: "catalogPlaylistPicker"
                width: (selectorRow.width - 8) / 4
                // Anchored, not placed at x 0: the selector is anchored to it, and only anchors
                // follow a mirrored layout.
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                scope: PlaylistSelectorState.VodScope
                showAll: true
                scopeOnly: true
                onChanged: root.model.playlistPicked()
            }
            CatalogCategorySelector {
                id: categoryPill
                objectName: "catalogCategorySelector"
                anchors.left: playlistChip.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                grid: root.model
            }
        }

        // The search box: a text field, or the TV search button in TV mode.
        Item {
            x: 16
            width: parent.width - 32
            height: 48

            Rectangle {
                id: deskSearchBox
                objectName: "catalogSearchBox"
                anchors.fill: parent
                visible: !root.tvMode
                radius: 12
                color: ZelvoTheme.bgSecondary
                border.width: deskSearch.activeFocus ? 2 : 0
                border.color: ZelvoTheme.accent
                activeFocusOnTab: false

                // The box itself hands the focus to its field.
                onActiveFocusChanged: if (activeFocus) deskSearch.forceActiveFocus()

                ZelvoIcon {
                    id: searchIcon
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "search"
                    size: 20
                    color: ZelvoTheme.textSecondary
                }
                TextField {
                    id: deskSearch
                    objectName: "catalogSearchField"
                    font.family: ZelvoTheme.bodyMedium.family
                    font.pixelSize: ZelvoTheme.bodyMedium.pixelSize
                    anchors.left: searchIcon.right
                    anchors.right: clear.visible ? clear.left : parent.right
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    background: null
                    color: ZelvoTheme.textPrimary
                    placeholderText: root.model ? root.model.searchHint : ""
                    placeholderTextColor: ZelvoTheme.textSecondary
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextEdited: root.model.setQuery(text)
                    Keys.onDownPressed: (event) => event.accepted = root.focusFirstTile()
                }
                ZelvoIcon {
                    id: clear
                    objectName: "catalogSearchClear"
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    visible: deskSearch.text !== ""
                    name: "close"
                    size: 20
                    color: ZelvoTheme.textSecondary
                    TapHandler {
                        onTapped: {
                            deskSearch.text = ""
                            root.model.setQuery("")
                            deskSearch.forceActiveFocus()
                        }
                    }
                }
            }
            TvSearchField {
                id: tvSearch
                objectName: "catalogTvSearch"
                anchors.fill: parent
                visible: root.tvMode
                hint: root.model ? root.model.searchHint : ""
                text: root.model ? root.model.searchText : ""
                onEdited: (value) => root.model.setQuery(value)
                downHandler: () => root.focusFirstTile()
            }
        }
    }

    // The body below the header.
    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        readonly property int shows: root.model ? root.model.body : CatalogGridModel.Skeleton
        readonly property string emptyIconName: root.model ? root.model.emptyIcon : ""

        GridSkeleton {
            objectName: "catalogGridSkeleton"
            anchors.fill: parent
            visible: body.shows === CatalogGridModel.Skeleton
        }
        Loader {
            id: expired
            anchors.fill: parent
            active: body.shows === CatalogGridModel.Expired
            sourceComponent: PlaylistExpiredEmpty {
                objectName: "catalogExpired"
                focusRecheck: false
            }
        }
        EmptyState {
            objectName: "catalogEmptyState"
            anchors.fill: parent
            visible: body.shows === CatalogGridModel.Empty
            icon: body.emptyIconName
            title: root.model ? root.model.emptyTitle : ""
            message: root.model ? root.model.emptyMessage : ""
        }
        PosterGrid {
            id: posters
            objectName: "catalogPosterGrid"
            anchors.fill: parent
            visible: body.shows === CatalogGridModel.Tiles
            // By what the body shows, not by `visible`: a page pushed over the grid hides it, and
            // dropping the posters then would lose the focused one and the scroll offset.
            itemCount: body.shows === CatalogGridModel.Tiles && root.model ? root.model.tileCount : 0
            upHandler: () => {
                if (!root.model || !root.model.handlesUpFromFirstRow)
                    return false
                root.model.upFromFirstRow()
                return true
            }
            itemBuilder: Component {
                CatalogGridTile {
                    grid: root.model
                }
            }

            Binding {
                target: root.model
                property: "columns"
                value: posters.gridState.columns
                when: root.model !== null
            }
            Connections {
                target: posters.view
                function onContentYChanged() { root.checkLoadMore() }
                function onContentHeightChanged() { root.checkLoadMore() }
                function onHeightChanged() { root.checkLoadMore() }
            }
        }
    }

    // One cell: the poster of a shown item, or a placeholder of the row below them.
    component CatalogGridTile: FocusScope {
        id: tile

        required property int index
        required property CatalogGridModel grid
        readonly property var entry: {
            void tile.grid.shownCount
            return tile.grid.tile(tile.index)
        }
        readonly property bool placeholder: tile.entry.placeholder !== false

        objectName: tile.index === 0 ? "catalogFirstTile" : "catalogTile" + tile.index
        activeFocusOnTab: !placeholder
        // Whole-program tests follow the focused tile by its title.
        onActiveFocusChanged: if (activeFocus && !placeholder) ScreenTrace.shown("catalogFocus", tile.entry.title ?? "")

        PosterCard {
            anchors.fill: parent
            visible: !tile.placeholder
            enabled: !tile.placeholder
            focus: true
            name: tile.entry.title ?? ""
            posterUrl: tile.entry.poster ?? ""
            subtitle: tile.entry.year ?? ""
            rating: tile.entry.rating ?? ""
            contentId: tile.entry.itemId ?? ""
            isSeries: tile.grid.isSeries
            playlistId: tile.entry.playlistId ?? ""
            showPlaylistMark: tile.grid.showPlaylistMarks
            adult: tile.entry.adult === true
            onTap: tile.grid.open(tile.index)
        }
        CardSkeleton {
            anchors.fill: parent
            visible: tile.placeholder
        }
    }

    // A poster-shaped block and a caption bar.
    component CardSkeleton: Item {
        id: card

        Rectangle {
            id: block
            width: card.width
            height: Math.min(card.width * 1.5, Math.max(0, card.height - 20))
            radius: 8
            color: ZelvoTheme.bgSecondary
        }
        Rectangle {
            anchors.top: block.bottom
            anchors.topMargin: 8
            width: card.width
            height: 12
            radius: 4
            color: ZelvoTheme.bgSecondary
        }
    }

    // Four rows of placeholders in the grid's geometry, inset 16 px all round, not scrollable.
    component GridSkeleton: Item {
        id: skeleton

        PosterGridState {
            id: geometry
            itemCount: 0
            availableWidth: skeleton.width
            availableHeight: skeleton.height
            padding: 16
            gridSpacing: 16
            upHandler: () => false
        }
        Item {
            anchors.fill: parent
            anchors.margins: 16
            clip: true

            Grid {
                columns: geometry.columns
                columnSpacing: 16
                rowSpacing: 16

                Repeater {
                    model: 4 * geometry.columns
                    CardSkeleton {
                        width: geometry.posterWidth
                        height: geometry.posterHeight
                    }
                }
            }
        }
    }
}
