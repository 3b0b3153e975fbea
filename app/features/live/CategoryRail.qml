pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The Live tab's left column: the guide, recents, favourites with the user's groups, catch-up,
// All, the show/hide page, pinned categories and the playlist's categories, under a search
// field that filters the pinned and playlist categories. It highlights the selection it is
// given and reports choices; its rows and rules are CategoryRailState's.
//
//     CategoryRail { selectedId: screen.railSelection
//                    onEntrySelected: (id, label) => screen.selectCategory(id, label) }
FocusScope {
    id: rail

    // "" for All.
    property string selectedId
    property bool guideSelected: false
    readonly property CategoryRailState controller: railState

    signal entrySelected(string id, string label)
    signal guideRequested()
    // Up on the search field; the arrow towards the channel column, to the rail's right or, when
    // mirrored, its left.
    signal leaveUp()
    signal leaveToColumn()

    // The row of `row`, or the search field for -1 or a row that cannot take the focus.
    function restoreFocus(row: int) {
        if (row >= 0) {
            list.positionViewAtIndex(row, ListView.Contain)
            const item = list.itemAtIndex(row)
            if (item && DpadFocus.moveFocus(item.focusTarget))
                return true
        }
        return DpadFocus.moveFocus(search.buttonItem)
    }

    CategoryRailState {
        id: railState
        view: rail
        selectedId: rail.selectedId
        guideSelected: rail.guideSelected
        onEntrySelected: (id, label) => rail.entrySelected(id, label)
        onGuideRequested: rail.guideRequested()
        onFocusRestoreRequested: (row) => rail.restoreFocus(row)
        onScrollToTopRequested: Qt.callLater(() => list.positionViewAtBeginning())
    }

    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Up && event.key !== Qt.Key_Left && event.key !== Qt.Key_Right)
            return
        // Up counts the whole field; a side arrow only its resting button (its clear button and
        // the inline editor keep their own arrows).
        const searchFocused = event.key === Qt.Key_Up ? search.activeFocus : search.buttonItem.activeFocus
        const atTop = !searchFocused && SectionChipFocus.atChipContentTop(list)
        switch (railState.keyAction(event.key, event.isAutoRepeat, searchFocused, atTop, list.effectiveLayoutDirection)) {
        case CategoryRailState.UpFromSearch:
            rail.leaveUp()
            event.accepted = true
            break
        case CategoryRailState.FocusSearch:
            event.accepted = DpadFocus.moveFocus(search.buttonItem)
            break
        case CategoryRailState.ToColumn:
            rail.leaveToColumn()
            event.accepted = true
            break
        default:
            break
        }
    }

    TvSearchField {
        id: search
        objectName: "liveCatSearch"
        x: 8
        y: 8
        width: rail.width - 16
        hint: AppStringsX.tr("search")
        text: railState.searchText
        onEdited: (text) => railState.searchText = text
        // Up while typing ends the edit and then leaves too.
        upHandler: () => rail.leaveUp()
    }

    ListView {
        id: list
        objectName: "railList"
        anchors.top: search.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 400
        // The arrows move the focus, not the current index.
        keyNavigationEnabled: false
        model: railState.entries
        delegate: RailRow {
            width: list.width
            onActivated: railState.activate(index)
            onMoreRequested: railState.more(index)
        }
    }

    // One row: an entry on a focusable face, or a divider line.
    component RailRow: Item {
        id: row

        required property int index
        required property string kind
        required property string nodeName
        required property string label
        required property bool selected
        required property bool indented
        required property int count
        required property string icon
        required property string iconColor
        readonly property Item focusTarget: face
        readonly property bool isDivider: kind === "divider"

        signal activated()
        signal moreRequested()

        objectName: isDivider ? "railDivider" : nodeName
        implicitHeight: isDivider ? 9 : 44

        Rectangle {
            visible: row.isDivider
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 1
            color: ZelvoTheme.bgTertiary
        }

        ZelvoFocusable {
            id: face
            objectName: "railEntry"
            visible: !row.isDivider
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            radius: 6
            showRing: true
            scaleOnFocus: false
            onTap: row.activated()
            onMore: row.moreRequested()
            onFocusedChanged: if (focused) ScreenTrace.shown("liveRailFocus", row.label)

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: ZelvoTheme.accent
                opacity: row.selected ? 0.34 : 0
            }

            Row {
                objectName: "railRowContent"
                // Anchored, not placed at x: the indent follows a mirrored layout to the right.
                anchors.left: parent.left
                anchors.leftMargin: row.indented ? 30 : 12
                anchors.right: parent.right
                anchors.rightMargin: 12
                height: parent.height
                spacing: 10

                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.icon !== ""
                    name: row.icon
                    size: 20
                    color: row.iconColor !== "" ? row.iconColor : labelText.color
                }
                ScrollingText {
                    id: labelText
                    objectName: "railLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (row.icon !== "" ? 30 : 0) - (countText.visible ? countText.implicitWidth + 10 : 0)
                    // The selected row's label in the bold style of the same size.
                    textStyle: row.selected ? ZelvoTheme.titleMedium : ZelvoTheme.bodyMedium
                    color: row.selected ? "white" : ZelvoTheme.textSecondary
                    text: row.label
                }
                ZelvoText {
                    id: countText
                    objectName: "railCount"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.count >= 0
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textTertiary
                    text: String(row.count)
                }
            }
        }
        // Over the face rather than in it: the face's implicit size follows its children, which an
        // anchor that mirroring turns over would make depend on the face's own width. Anchored,
        // so that it marks the row's start on the right when mirrored.
        Rectangle {
            objectName: "selectedBar"
            anchors.left: face.left
            anchors.top: face.top
            visible: row.selected
            width: 6
            height: face.height
            radius: 3
            color: ZelvoTheme.accent
        }
    }
}
