pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The Live tab's list of channels: a search field, an optional header (the narrow layout's
// chip strip), the selection's caption, the favourites, recents and shared pill bars, and one
// 48 px row per channel, built only when scrolled into view. Focus on a row browses its
// channel; activating it asks to play it. The list, its filter, the highlight, contention,
// guide priming and where focus returns are LiveChannelColumnModel's.
FocusScope {
    id: root

    // "" lists all channels.
    property string entryId
    // The identity of the channel the Live screen has selected.
    property string highlightedIdentity
    property string entryLabel
    property bool showFavouritesBar: false
    property bool showRecentsBar: false
    // The favourites group selected in the favourites mode.
    property string groupEntryId
    property Component header: null
    // Whether the arrow towards the preview (after the column in the layout's direction) may
    // leave the column now.
    property bool canMoveToPreview: false
    // Stream id to a note at the right of its row.
    property var attributions: ({})
    // The favourites bar also offers "My Favourites" and one pill per group.
    property bool offersGroups: false
    // The shared bar for the two shared selections.
    property bool showSharedBar: false
    // The arrow towards the category rail (before the column in the layout's direction) goes to
    // it from a row; not in the narrow layout.
    property bool besideRail: header === null

    readonly property LiveChannelColumnModel columnModel: column
    readonly property Item searchField: search
    readonly property ListView listView: list

    signal channelTapped(var channel, var shownList, int index)
    signal channelBrowsed(var channel)
    signal browseCleared()
    signal moveToPreview()
    signal moveUp()
    signal groupSelected(string id, string label)
    signal sharedDirectionRequested(bool byMe)

    function focusFirstRow() {
        if (column.count === 0)
            return false
        list.currentIndex = 0
        list.positionViewAtBeginning()
        list.forceActiveFocus()
        return true
    }

    // The first attached of the reorder pill, the recents edit pill and, from the search
    // field, the first row; from the first row, the search field.
    function focusAboveRows() {
        if (root.showFavouritesBar && DpadFocus.moveFocus(reorderPill))
            return true
        if (root.showRecentsBar && DpadFocus.moveFocus(recentsEditPill))
            return true
        return DpadFocus.moveFocus(search.buttonItem)
    }
    function focusBelowSearch() {
        if (root.showFavouritesBar && DpadFocus.moveFocus(reorderPill))
            return true
        if (root.showRecentsBar && DpadFocus.moveFocus(recentsEditPill))
            return true
        return root.focusFirstRow()
    }

    LiveChannelColumnModel {
        id: column
        selectionId: root.entryId
        selectedIdentity: root.highlightedIdentity
        attributions: root.attributions
        listsGroups: root.showFavouritesBar && root.offersGroups

        onSearchFocusRequested: column.retryFocus(() => search.buttonItem.activeFocus || DpadFocus.moveFocus(search.buttonItem), false)
        onRowFocusRequested: (index) => {
            const top = index * 48
            if (top < list.contentY || top + 48 > list.contentY + list.height)
                list.contentY = Math.max(0, Math.min(top, list.contentHeight - list.height))
            list.currentIndex = index
            Qt.callLater(() => column.retryFocus(() => {
                if (list.currentIndex !== index)
                    list.currentIndex = index
                if (!list.currentItem)
                    return false
                if (!list.currentItem.activeFocus)
                    list.forceActiveFocus()
                return list.currentItem.activeFocus
            }, true))
        }
    }

    Column {
        id: heading
        width: root.width
        spacing: 8

        TvSearchField {
            id: search
            objectName: "liveSearchField"
            width: parent.width
            focus: true
            hint: root.entryId === ""
                  ? AppStringsX.tr("search") + " " + AppStringsX.tr("all") + " " + AppStringsX.tr("live")
                  : AppStringsX.tr("search") + " " + root.entryLabel
            text: column.searchText
            onEdited: (value) => column.searchText = value
            downHandler: () => root.focusBelowSearch()
            upHandler: () => root.moveUp()
        }

        Loader {
            width: parent.width
            active: root.header !== null
            visible: active
            sourceComponent: root.header
        }

        ZelvoText {
            objectName: "sectionCaption"
            width: parent.width
            visible: root.entryId.startsWith("__")
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textTertiary
            maximumLineCount: 1
            elide: Text.ElideRight
            text: root.entryLabel.toUpperCase()
        }

        Flow {
            objectName: "favouritesBar"
            width: parent.width
            spacing: 8
            visible: root.showFavouritesBar
            Keys.onUpPressed: (event) => event.accepted = DpadFocus.moveFocus(search.buttonItem)

            ChannelColumnPill {
                id: reorderPill
                objectName: "liveFavReorder"
                icon: "swap_vert"
                label: AppStringsX.tr("reorder")
                onTap: column.openReorder()
            }
            ChannelColumnPill {
                visible: root.offersGroups && column.groups.length > 0
                icon: "favorite"
                label: AppStringsX.tr("my_favourites")
                selected: root.groupEntryId === ""
                onTap: root.groupSelected("", AppStringsX.tr("my_favourites"))
            }
            ChannelColumnPill {
                icon: "playlist_add"
                label: AppStringsX.tr("edit_groups")
                onTap: column.openEditGroups()
            }
            Repeater {
                model: root.offersGroups ? column.groups : []
                ChannelColumnPill {
                    required property var modelData
                    icon: "star"
                    label: modelData.name
                    selected: root.groupEntryId === modelData.id
                    onTap: root.groupSelected(modelData.id, modelData.name)
                }
            }
        }

        Flow {
            objectName: "recentsBar"
            width: parent.width
            spacing: 8
            visible: root.showRecentsBar
            Keys.onUpPressed: (event) => event.accepted = DpadFocus.moveFocus(search.buttonItem)

            ChannelColumnPill {
                id: recentsEditPill
                objectName: "liveRecentsEdit"
                icon: "playlist_remove"
                label: AppStringsX.tr("live_recents_edit")
                onTap: column.openRecentsEdit()
            }
            ChannelColumnPill {
                objectName: "liveRecentsClear"
                icon: "cleaning_services"
                label: AppStringsX.tr("live_recents_clear")
                onTap: column.clearRecents()
            }
        }

        Flow {
            objectName: "sharedBar"
            width: parent.width
            spacing: 8
            visible: root.showSharedBar && (root.entryId === "__shared_with_me__" || root.entryId === "__shared_by_me__")
            Keys.onUpPressed: (event) => event.accepted = DpadFocus.moveFocus(search.buttonItem)

            ChannelColumnPill {
                icon: "call_received"
                label: AppStringsX.tr("shared_with_me")
                selected: root.entryId !== "__shared_by_me__"
                onTap: root.sharedDirectionRequested(false)
            }
            ChannelColumnPill {
                icon: "call_made"
                label: AppStringsX.tr("shared_by_me")
                selected: root.entryId === "__shared_by_me__"
                onTap: root.sharedDirectionRequested(true)
            }
        }
    }

    Item {
        id: area
        anchors.top: heading.bottom
        anchors.topMargin: 8
        anchors.bottom: parent.bottom
        width: root.width

        ChannelColumnSkeleton {
            width: parent.width
            height: parent.height
            visible: column.listState === LiveChannelColumnModel.Loading
        }

        EmptyState {
            objectName: "channelsError"
            anchors.fill: parent
            visible: column.listState === LiveChannelColumnModel.Failed
            icon: "error_outline"
            title: AppStringsX.tr("couldnt_load_channels")
            message: AppStringsX.tr("pull_down_to_retry")
        }

        EmptyState {
            objectName: "channelsEmpty"
            anchors.fill: parent
            readonly property bool ofFavourites: column.emptyView === "favourites"
            visible: ofFavourites || column.emptyView === "channels"
            icon: ofFavourites ? "favorite_border" : "tv"
            title: AppStringsX.tr(ofFavourites ? "no_favourite_channels" : "no_channels_here")
            message: AppStringsX.tr(ofFavourites ? "add_favourites_hint" : "try_category_or_search")
            onVisibleChanged: if (visible) ScreenTrace.shown("channelsEmpty", title)
        }

        Loader {
            objectName: "channelsExpired"
            anchors.fill: parent
            active: column.emptyView === "expired"
            source: active ? Qt.resolvedUrl("PlaylistExpiredEmpty.qml") : ""
        }

        ListView {
            id: list
            objectName: "channelList"
            anchors.fill: parent
            visible: column.listState === LiveChannelColumnModel.Ready && column.count > 0
            clip: true
            model: column
            cacheBuffer: 96
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            currentIndex: -1
            // 28 px of room after the last row.
            bottomMargin: 28

            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Down) {
                    if (list.currentIndex < column.count - 1)
                        list.incrementCurrentIndex()
                    event.accepted = true
                } else if (event.key === Qt.Key_Up) {
                    if (list.currentIndex > 0)
                        list.decrementCurrentIndex()
                    else if (!event.isAutoRepeat)
                        root.focusAboveRows()
                    event.accepted = true
                } else if (DpadFocus.logicalStep(event.key, list.effectiveLayoutDirection) > 0) {
                    if (root.canMoveToPreview) {
                        root.moveToPreview()
                        event.accepted = true
                    }
                } else if (DpadFocus.logicalStep(event.key, list.effectiveLayoutDirection) < 0) {
                    if (root.besideRail) {
                        if (!event.isAutoRepeat)
                            column.requestRailFocus()
                        event.accepted = true
                    }
                }
            }

            delegate: ChannelColumnRow {
                id: channelRow
                required property var channel
                width: ListView.view.width
                showMark: column.showPlaylistMarks
                focus: ListView.isCurrentItem
                onTap: {
                    list.currentIndex = channelRow.index
                    root.channelTapped(channelRow.channel, column.shownList, channelRow.index)
                }
                onMore: column.openContextMenu(channelRow.index)
                onActiveFocusChanged: {
                    column.rowFocusChanged(channelRow.index, activeFocus)
                    if (activeFocus) {
                        ScreenTrace.shown("liveFocus", channelRow.name)
                        if (channelRow.attribution !== "")
                            ScreenTrace.shown("liveFocusAttribution", channelRow.attribution)
                        root.channelBrowsed(channelRow.channel)
                    } else {
                        root.browseCleared()
                    }
                }
            }
        }
    }
}
