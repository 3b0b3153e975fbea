import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): its bodies and layouts are Loader components, and the column
// header and playlist chip it hands to bound pieces are loaded there too; Qt 6.4's Loader
// cannot make bound components.
//
// The Live tab: the playlist-problem view, the "no live TV" state, or the browser: the header
// over the mode's body, three panes (rail | column | preview, flex 1, 1, 2) from 600 px of body
// width, the portrait layout below. Its state is LiveScreenController's; this lays it out and
// routes focus between the pieces.
FocusScope {
    id: screen
    objectName: "liveScreen"

    property Navigator navigator
    readonly property LiveScreenController controller: live

    LiveScreenController {
        id: live
        view: screen
        bodyWidth: screen.width
    }

    Component.onCompleted: ScreenTrace.shown("live")

    Loader {
        id: body
        objectName: "liveBody"
        anchors.fill: parent
        focus: true
        sourceComponent: {
            switch (live.body) {
            case LiveScreenController.PlaylistProblem:
                return problemBody
            case LiveScreenController.NoLiveTv:
                return noLiveTvBody
            default:
                return browserBody
            }
        }
    }

    Component {
        id: problemBody
        PlaylistExpiredEmpty {
            objectName: "livePlaylistProblem"
        }
    }

    Component {
        id: noLiveTvBody
        EmptyState {
            objectName: "liveNoLiveTv"
            icon: "live_tv"
            title: AppStringsX.tr("no_live_tv_yet")
            message: AppStringsX.tr("add_xtream_to_watch_live")
        }
    }

    Component {
        id: browserBody

        DpadRescue {
            id: rescue
            objectName: "liveBrowser"
            focus: true

            // A hidden header piece (no playlists, a narrow body) is no focus target.
            function focusShown(item: Item): bool {
                return item !== null && item.visible && DpadFocus.moveFocus(item)
            }
            // The chip of the current mode, else "All Channels".
            function focusModeChip(): bool {
                return rescue.focusShown(header.chipFor(live.mode)) || rescue.focusShown(header.allChannelsButton)
            }

            onLost: {
                const layout = layoutLoader.item
                if (layout && layout.focusFirstChannel())
                    return
                // The portrait layout has neither a first-row target nor a header: its column's
                // first row, so that the keys never lose the screen.
                if (!rescue.focusModeChip() && layout && layout.focusFallback !== undefined)
                    layout.focusFallback()
            }
            // From the header itself Up is left to the window's search (the navigation bar).
            upMove: () => !rescue.inHeader() && rescue.focusModeChip()
            function inHeader(): bool {
                for (let item = rescue.Window.activeFocusItem; item; item = item.parent) {
                    if (item === header)
                        return true
                }
                return false
            }

            LiveHeaderRow {
                id: header
                objectName: "liveHeader"
                width: rescue.width
                controller: live
                onPickerRequested: picker.show()
            }

            // Up from the top of the content climbs to the chip of the current mode.
            Item {
                id: content
                objectName: "liveContent"
                y: header.height
                width: rescue.width
                height: rescue.height - header.height
                Keys.onPressed: (event) => {
                    if (live.mode !== LiveScreenController.Guide && header.visible)
                        event.accepted = SectionChipFocus.handleChipContentUp(content, event.key, header.chipFor(live.mode) ?? header.allChannelsButton)
                }

                Loader {
                    id: layoutLoader
                    anchors.fill: parent
                    focus: true
                    sourceComponent: {
                        if (live.mode === LiveScreenController.Recordings)
                            return recordingsBody
                        if (live.sharedListBody)
                            return listAndPreview
                        if (live.wide)
                            return threePanes
                        return live.mode === LiveScreenController.Reminders ? remindersBody : portrait
                    }
                }
            }

            LivePlaylistPicker {
                id: picker
                objectName: "livePlaylistPicker"
                rows: live.pickerRows
                anchorItem: header.switcher
                navigator: screen.navigator
                onAnswered: (result) => {
                    live.pickerChosen(result)
                    // A closing popup hands the focus to the window; it belongs on the switcher
                    // again unless a page opens for the answer.
                    if (!result.startsWith("__"))
                        Qt.callLater(() => rescue.focusShown(header.switcher))
                }
                onEditRequested: (id) => live.editPlaylist(id)
            }

            Component {
                id: threePanes

                Row {
                    id: panes
                    objectName: "liveThreePanes"

                    readonly property real unit: Math.max(0, width - 2) / 4

                    function focusFirstChannel(): bool {
                        return middle.item !== null && middle.item.focusFirstRow !== undefined && middle.item.focusFirstRow()
                    }

                    CategoryRail {
                        id: rail
                        objectName: "liveRail"
                        width: panes.unit
                        height: panes.height
                        selectedId: live.railSelection
                        guideSelected: live.mode === LiveScreenController.Guide
                        onEntrySelected: (id, label) => live.selectCategory(id, label)
                        onGuideRequested: live.openGuideChip()
                        onLeaveUp: rescue.focusShown(header.switcher) || rescue.focusModeChip()
                        onLeaveToColumn: {
                            if (live.middleIsReminders)
                                middle.item !== null && middle.item.focusFirstRow()
                            else
                                live.restoreChannelFocus()
                        }
                    }
                    Rectangle {
                        width: 1
                        height: panes.height
                        color: ZelvoTheme.bgTertiary
                    }
                    Loader {
                        id: middle
                        objectName: "liveMiddle"
                        width: panes.unit
                        height: panes.height
                        sourceComponent: live.middleIsReminders ? remindersPane : channelPane
                    }
                    Rectangle {
                        width: 1
                        height: panes.height
                        color: ZelvoTheme.bgTertiary
                    }
                    PreviewPane {
                        id: pane
                        objectName: "livePreview"
                        width: panes.width - 2 * panes.unit - 2
                        height: panes.height
                        selectionId: live.railSelection
                        previewId: live.selectedIdentity
                        channel: live.selectedChannel
                        previewUrl: live.previewUrl
                        browsedChannel: live.browseHighlight
                        onFullscreenRequested: (channels, index) => live.goFullscreen(channels, index)
                        onMoreRequested: (channel) => live.showChannelMenu(channel)
                        onRecordRequested: (channel) => live.record(channel)
                    }

                    Component {
                        id: channelPane
                        ChannelColumn {
                            objectName: "liveColumn"
                            entryId: live.railSelection
                            highlightedIdentity: live.selectedIdentity
                            entryLabel: live.railLabel
                            showFavouritesBar: live.showFavouritesBar
                            showRecentsBar: live.showRecentsBar
                            groupEntryId: live.groupEntryId
                            showSharedBar: live.railSelection === "__shared_with_me__" || live.railSelection === "__shared_by_me__"
                            attributions: live.columnAttributions
                            canMoveToPreview: pane.fullscreenButton !== null && pane.fullscreenButton.visible
                            onChannelTapped: (channel, shownList, index) => live.tapChannel(channel, shownList, index)
                            onChannelBrowsed: (channel) => live.browseChannel(channel)
                            onBrowseCleared: live.clearBrowse()
                            onMoveToPreview: DpadFocus.moveFocus(pane.fullscreenButton)
                            onMoveUp: rescue.focusModeChip()
                            onGroupSelected: (id, label) => live.selectCategory(id, label)
                            onSharedDirectionRequested: (byMe) => live.selectMode(byMe ? LiveScreenController.SharedByMe
                                                                                       : LiveScreenController.SharedWithMe)
                        }
                    }
                    Component {
                        id: remindersPane
                        UpcomingRemindersView {
                            firstRowName: "liveFirstReminder"
                            moveOnAction: () => DpadFocus.moveFocus(pane.fullscreenButton)
                            mayMoveOn: () => pane.fullscreenButton !== null && pane.fullscreenButton.visible
                            moveBackAction: () => live.restoreCategoryFocus()
                        }
                    }
                }
            }

            Component {
                id: portrait

                Column {
                    id: narrow
                    objectName: "livePortrait"

                    function focusFirstChannel(): bool { return false }
                    function focusFallback(): bool {
                        return narrowMiddle.item !== null && narrowMiddle.item.focusFirstRow !== undefined && narrowMiddle.item.focusFirstRow()
                    }

                    Rectangle {
                        width: narrow.width
                        height: 1
                        color: ZelvoTheme.bgTertiary
                    }
                    PreviewPane {
                        id: compactPane
                        objectName: "livePreview"
                        width: narrow.width
                        height: Math.min(Math.round(width * 9 / 16) + 120, Math.round(0.4 * (screen.Window.height > 0 ? screen.Window.height : screen.height)))
                        compact: true
                        selectionId: live.railSelection
                        previewId: live.selectedIdentity
                        channel: live.selectedChannel
                        previewUrl: live.previewUrl
                        onFullscreenRequested: (channels, index) => live.goFullscreen(channels, index)
                        onMoreRequested: (channel) => live.showChannelMenu(channel)
                        onRecordRequested: (channel) => live.record(channel)
                    }
                    Rectangle {
                        width: narrow.width
                        height: 1
                        color: ZelvoTheme.bgTertiary
                    }
                    CategoryChipStrip {
                        objectName: "liveDropdownStrip"
                        x: 8
                        width: narrow.width - 16
                        height: implicitHeight + 8
                        part: CategoryChipStrip.Dropdown
                        selectedId: live.railSelection
                        mode: live.mode
                        sharedBadge: live.unseenShared
                        onEntrySelected: (id, label) => live.selectCategory(id, label)
                        onModeRequested: (mode) => live.selectMode(mode)
                    }
                    Loader {
                        id: narrowMiddle
                        objectName: "liveMiddle"
                        width: narrow.width
                        height: Math.max(0, narrow.height - y)
                        sourceComponent: live.middleIsReminders ? narrowReminders : narrowColumn
                    }

                    Component {
                        id: narrowColumn
                        ChannelColumn {
                            objectName: "liveColumn"
                            entryId: live.railSelection
                            highlightedIdentity: live.selectedIdentity
                            entryLabel: live.railLabel
                            header: chipsHeader
                            attributions: live.columnAttributions
                            onChannelTapped: (channel, shownList, index) => live.tapChannel(channel, shownList, index)
                        }
                    }
                    Component {
                        id: narrowReminders
                        UpcomingRemindersView {}
                    }
                }
            }

            // The chips part of the strip, heading the portrait column, with the compact
            // playlist chip.
            Component {
                id: chipsHeader
                CategoryChipStrip {
                    objectName: "liveChipsStrip"
                    part: CategoryChipStrip.Chips
                    selectedId: live.railSelection
                    mode: live.mode
                    sharedBadge: live.unseenShared
                    playlistSelector: compactSelector
                    onEntrySelected: (id, label) => live.selectCategory(id, label)
                    onModeRequested: (mode) => live.selectMode(mode)
                }
            }
            Component {
                id: compactSelector
                PlaylistSelector {
                    objectName: "liveCompactPlaylistSelector"
                    compact: true
                }
            }

            // The shared modes' list-and-preview body under the direction toggle: the compact
            // preview over the column of the side chosen.
            Component {
                id: listAndPreview

                Column {
                    id: stack
                    objectName: "liveListAndPreview"

                    function focusFirstChannel(): bool { return sharedColumn.focusFirstRow() }
                    function focusToggle(): bool {
                        return sharedToggle.visible && DpadFocus.moveFocus(live.sharedSentSide ? sharedToggle.byMeFocus : sharedToggle.withMeFocus)
                    }

                    Item {
                        width: stack.width
                        height: sharedToggle.visible ? sharedToggle.implicitHeight + 16 : 0
                        visible: sharedToggle.visible
                        SharedDirectionToggle {
                            id: sharedToggle
                            objectName: "liveSharedToggle"
                            x: 16
                            y: 8
                            visible: live.showSharedToggle
                            byMe: live.sharedSentSide
                            upHandler: () => rescue.focusModeChip()
                            onChanged: (byMe) => live.chooseSharedSide(byMe)
                            Keys.onDownPressed: (event) => { event.accepted = sharedColumn.focusFirstRow() }
                        }
                    }
                    PreviewPane {
                        id: sharedPane
                        objectName: "livePreview"
                        width: stack.width
                        height: Math.min(Math.round(width * 9 / 16) + 120, Math.round(0.4 * (screen.Window.height > 0 ? screen.Window.height : screen.height)))
                        compact: true
                        selectionId: live.sharedEntryId
                        previewId: live.selectedIdentity
                        channel: live.selectedChannel
                        previewUrl: live.previewUrl
                        onFullscreenRequested: (channels, index) => live.goFullscreen(channels, index)
                        onMoreRequested: (channel) => live.showChannelMenu(channel)
                        onRecordRequested: (channel) => live.record(channel)
                    }
                    Rectangle {
                        width: stack.width
                        height: 1
                        color: ZelvoTheme.bgTertiary
                    }
                    ChannelColumn {
                        id: sharedColumn
                        objectName: "liveColumn"
                        width: stack.width
                        height: Math.max(0, stack.height - y)
                        entryId: live.sharedEntryId
                        highlightedIdentity: live.selectedIdentity
                        entryLabel: live.sharedEntryLabel
                        attributions: live.sharedBodyAttributions
                        onChannelTapped: (channel, shownList, index) => live.tapChannel(channel, shownList, index)
                        onChannelBrowsed: (channel) => live.browseChannel(channel)
                        onBrowseCleared: live.clearBrowse()
                        onMoveUp: stack.focusToggle() || rescue.focusModeChip()
                    }
                }
            }

            Component {
                id: remindersBody
                UpcomingRemindersView {
                    firstRowName: "liveFirstReminder"
                    function focusFirstChannel(): bool { return focusFirstRow() }
                }
            }
            Component {
                id: recordingsBody
                RecordingsScreen {
                    objectName: "liveRecordings"
                    embedded: true
                    function focusFirstChannel(): bool { return focusFirst() }
                    onLeaveUp: rescue.focusModeChip()
                }
            }
        }
    }
}
