import QtQuick
import QtQuick.Controls
import ZelvoView

// Not bound (ComponentBehavior): its section Loader makes the components below.
// The Movies and Series tabs' one layout over VodTabController: the header of six sections
// (chips, or below 600 px a dropdown with its picker sheet) and the current section. Focus
// nodes register by name, so the controller's routing knows which of them exist.
FocusScope {
    id: root

    // 0 films, 1 series.
    property int kind: 0
    property Navigator navigator
    // The device's TV flag; the desktop build is never a TV.
    property bool tvMode: false
    readonly property VodTabController controller: tab
    // Name -> item of every focus node on screen.
    property var nodes: ({})

    focus: true

    function register(name: string, item: Item) {
        if (name === "" || !item)
            return
        nodes[name] = item
        tab.setAttached(name, true)
    }
    function unregister(name: string, item: Item) {
        if (nodes[name] === item) {
            delete nodes[name]
            tab.setAttached(name, false)
        }
    }
    function focusedNode(): string {
        for (const name in nodes) {
            if (nodes[name] && nodes[name].activeFocus)
                return name
        }
        return ""
    }
    function focusNode(name: string): bool {
        if (name === "")
            return false
        if (name === "grid")
            return content.item !== null && content.item.focusFirstPoster !== undefined && content.item.focusFirstPoster()
        return DpadFocus.moveFocus(nodes[name] ?? null)
    }
    // The node whose item is `item` or holds it, or "".
    function nodeHolding(item: Item): string {
        for (let p = item; p; p = p.parent) {
            for (const name in nodes) {
                if (nodes[name] === p)
                    return name
            }
        }
        return ""
    }
    function routeDown(): bool {
        return root.focusNode(tab.downTarget(root.focusedNode()))
    }
    function focusChip() {
        Qt.callLater(() => root.focusNode(tab.chipNode(0)))
    }

    // Whole-program tests follow the focus by the name of its node.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const name = root.nodeHolding(root.Window.window.activeFocusItem)
            if (name !== "")
                ScreenTrace.shown("vodFocus", name)
        }
    }

    VodTabController {
        id: tab
        kind: root.kind
        tvMode: root.tvMode
        view: root
        onFocusFirstChipRequested: root.focusChip()
        onFocusNodeRequested: (name) => root.focusNode(name)
    }

    EmptyState {
        objectName: "vodTabEmpty"
        anchors.fill: parent
        visible: tab.repoState === "none"
        icon: tab.emptyIcon
        title: tab.emptyTabTitle
        message: tab.emptyTabMessage
    }

    Column {
        id: column
        anchors.fill: parent
        visible: tab.repoState !== "none"
        Keys.onDownPressed: (event) => event.accepted = !event.isAutoRepeat && root.routeDown()

        VodTabHeader {
            id: header
            width: column.width
            controller: tab
            screen: root
            navigator: root.navigator
        }

        Loader {
            id: banner
            active: tab.showsBanner
            width: column.width - 32
            x: 16
            height: item ? item.implicitHeight : 0
            sourceComponent: ProviderDownBanner {}
        }

        Item {
            id: body
            width: column.width
            height: column.height - header.height - banner.height
            Keys.onUpPressed: (event) => {
                const chip = root.nodes[tab.contentUpChip()] ?? null
                event.accepted = SectionChipFocus.handleChipContentUp(body, event.key, chip)
            }

            Loader {
                id: content
                anchors.fill: parent
                focus: true
                sourceComponent: tab.showsProblem ? problemView
                               : tab.section === VodTabController.Categories ? categoriesView
                               : tab.section === VodTabController.Discover ? discoverView
                               : tab.section === VodTabController.SharedWithMe ? sharedView
                               : tab.section === VodTabController.ContinueWatching || tab.section === VodTabController.RecentlyWatched ? watchedView
                               : tab.section === VodTabController.Favourites ? favouritesView
                               : gridView
            }
        }
    }

    Component {
        id: problemView
        PlaylistExpiredEmpty {
            id: problem
            focusRecheck: false
            VodFocusNode { screen: root; name: tab.node("Expired"); target: problem.recheckButton }
        }
    }

    Component {
        id: discoverView
        EmptyState {
            objectName: "discoverEmpty"
            icon: "auto_awesome"
            title: AppStringsX.tr("not_available_yet")
        }
    }

    Component {
        id: categoriesView
        CatalogGrid {
            id: catalogGrid
            objectName: "categoryGrid"
            model: tab.grid
            function focusFirstPoster(): bool { return catalogGrid.focusFirstTile() }
            VodFocusNode { screen: root; name: tab.node("catalogSortStop"); target: catalogGrid.sortButton }
            VodFocusNode { screen: root; name: tab.node("CatDropdown"); target: catalogGrid.categorySelector }
            VodFocusNode { screen: root; name: tab.node("CatSearch"); target: catalogGrid.searchBox }
            VodFocusNode { screen: root; name: tab.node("PlaylistPill"); target: catalogGrid.playlistPicker }
        }
    }

    Component {
        id: gridView
        VodSectionGrid { screen: root; controller: tab }
    }

    Component {
        id: watchedView
        Column {
            id: watched
            function focusFirstPoster(): bool { return watchedGrid.focusFirstPoster() }
            spacing: 8
            topPadding: 8
            RecentlyWatchedButton {
                id: recentButton
                objectName: "recentButton"
                x: 16
                active: tab.section === VodTabController.RecentlyWatched
                backLabelKey: "continue_watching"
                onTap: tab.selectSection(active ? VodTabController.ContinueWatching : VodTabController.RecentlyWatched)
                downHandler: () => watchedGrid.focusFirstPoster()
                upHandler: () => root.focusNode(tab.chipNode(VodTabController.ContinueWatching))
                trailing: [
                    CatalogHeaderButton {
                        objectName: "selectPill"
                        visible: tab.section === VodTabController.ContinueWatching && tab.tiles.length > 0
                        icon: tab.selecting ? "close" : "check_box"
                        label: tab.selecting ? AppStringsX.tr("done") : AppStringsX.tr("select")
                        onTap: tab.toggleSelecting()
                    }
                ]
                VodFocusNode { screen: root; name: tab.node("RecentBtn"); target: recentButton.focusNode }
            }
            RecentlyWatchedHeading {
                x: 16
                visible: tab.section === VodTabController.RecentlyWatched
            }
            CatalogHeaderButton {
                objectName: "recentSelectPill"
                x: 16
                visible: tab.section === VodTabController.RecentlyWatched && tab.recentSelectable && tab.tiles.length > 0
                icon: tab.selecting ? "close" : "check_box"
                label: tab.selecting ? AppStringsX.tr("done") : AppStringsX.tr("select")
                onTap: tab.toggleSelecting()
            }
            VodSectionGrid {
                id: watchedGrid
                screen: root
                controller: tab
                width: watched.width
                height: watched.height - y - (selectBar.visible ? selectBar.height + 8 : 0)
            }
            PosterSelectBar {
                id: selectBar
                objectName: "posterSelectBar"
                x: 16
                width: watched.width - 32
                visible: tab.selecting && (tab.section === VodTabController.ContinueWatching || tab.recentSelectable)
                count: tab.selectedCount
                busy: tab.busy
                removeLabelKey: "select_remove"
                onRemove: tab.removeSelected()
                onAddFavourites: tab.addSelectedToFavourites()
                onAddMyList: tab.addSelectedToMyList()
                onDone: tab.exitSelect()
            }
        }
    }

    Component {
        id: favouritesView
        Column {
            id: favourites
            function focusFirstPoster(): bool { return favGrid.focusFirstPoster() }
            spacing: 8
            topPadding: 8
            Item {
                width: favourites.width
                height: 48
                visible: tab.openGroupId === ""
                ListView {
                    id: groupBar
                    objectName: "groupBar"
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    orientation: ListView.Horizontal
                    spacing: 8
                    model: tab.groups.length + 1
                    Keys.onUpPressed: (event) => event.accepted = root.focusNode(tab.chipNode(VodTabController.Favourites))
                    Keys.onDownPressed: (event) => event.accepted = favGrid.focusFirstPoster()
                    delegate: SectionChip {
                        id: groupChip
                        required property int index
                        readonly property bool isNew: index === tab.groups.length
                        label: isNew ? AppStringsX.tr("new_group") : tab.groups[index].name
                        icon: isNew ? "add" : ""
                        iconColor: ZelvoTheme.accent
                        onTap: isNew ? tab.createGroup() : tab.openGroup(tab.groups[index].id, tab.groups[index].name)
                        VodFocusNode {
                            screen: root
                            name: groupChip.index === 0 ? tab.node("GroupBar")
                                                        : groupChip.isNew ? tab.node("GroupsNew") : ""
                            target: groupChip
                        }
                    }
                }
            }
            CatalogHeaderButton {
                id: groupBack
                objectName: "groupBack"
                x: 16
                visible: tab.openGroupId !== ""
                icon: "arrow_back"
                label: AppStringsX.tr("groups")
                onTap: tab.closeGroup()
                downHandler: () => favGrid.focusFirstPoster()
                upHandler: () => root.focusNode(tab.chipNode(VodTabController.Favourites))
                onVisibleChanged: visible ? root.register(tab.node("GroupBack"), groupBack)
                                          : root.unregister(tab.node("GroupBack"), groupBack)
                Component.onCompleted: if (visible) root.register(tab.node("GroupBack"), groupBack)
                Component.onDestruction: root.unregister(tab.node("GroupBack"), groupBack)
            }
            VodSectionGrid {
                id: favGrid
                screen: root
                controller: tab
                width: favourites.width
                height: favourites.height - y
            }
        }
    }

    Component {
        id: sharedView
        Column {
            id: shared
            function focusFirstPoster(): bool { return sharedGrid.focusFirstPoster() }
            spacing: 8
            topPadding: 8
            SharedDirectionToggle {
                id: toggle
                objectName: "sharedToggle"
                x: 16
                byMe: tab.sharedByMe
                upHandler: () => root.focusNode(tab.chipNode(VodTabController.SharedWithMe))
                onChanged: (byMe) => tab.setSharedDirection(byMe)
                VodFocusNode { screen: root; name: tab.node("SharedWithMeHalf"); target: toggle.withMeFocus }
                VodFocusNode { screen: root; name: tab.node("SharedByMeHalf"); target: toggle.byMeFocus }
            }
            CatalogHeaderButton {
                id: manage
                objectName: "manageShares"
                x: 16
                visible: tab.showsManageShares
                icon: "history_toggle_off"
                label: AppStringsX.tr("manage_shares")
                onTap: tab.manageShares()
                downHandler: () => sharedGrid.focusFirstPoster()
                upHandler: () => root.focusNode(tab.sharedByMe ? tab.node("SharedByMeHalf") : tab.node("SharedWithMeHalf"))
                               || root.focusNode(tab.chipNode(VodTabController.SharedWithMe))
                onVisibleChanged: visible ? root.register(tab.node("ManageShares"), manage)
                                          : root.unregister(tab.node("ManageShares"), manage)
                Component.onCompleted: if (visible) root.register(tab.node("ManageShares"), manage)
                Component.onDestruction: root.unregister(tab.node("ManageShares"), manage)
            }
            VodSectionGrid {
                id: sharedGrid
                screen: root
                controller: tab
                width: shared.width
                height: shared.height - y
            }
        }
    }

}
