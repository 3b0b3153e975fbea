pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The bar under a poster grid while several titles are picked: "n selected", then Remove,
// Add to Favourites, My List and Done. The owner does the work:
//
//     PosterSelectBar {
//         count: tab.selectedCount; busy: tab.busy; removeLabelKey: "select_remove"
//         onRemove: tab.removeSelected()
//         onAddFavourites: tab.addSelectedToFavourites()
//         onAddMyList: tab.addSelectedToMyList()
//         onDone: tab.leaveSelectMode()
//     }
Item {
    id: root

    property int count: 0
    property bool busy: false
    property string removeLabelKey: "select_remove"
    readonly property PosterSelectBarState barState: bar

    signal remove()
    signal addFavourites()
    signal addMyList()
    signal done()

    // The action at `index` (0 Remove … 3 Done) takes the focus.
    function focusAction(index: int): bool {
        const pill = pills.itemAt(index)
        if (!pill)
            return false
        pill.forceActiveFocus()
        return true
    }

    implicitWidth: label.implicitWidth + 16 + actionRow.implicitWidth
    implicitHeight: Math.max(label.implicitHeight, actionRow.implicitHeight)

    PosterSelectBarState {
        id: bar
        count: root.count
        busy: root.busy
        removeLabelKey: root.removeLabelKey
        onRemoveRequested: root.remove()
        onAddFavouritesRequested: root.addFavourites()
        onAddMyListRequested: root.addMyList()
        onDoneRequested: root.done()
    }

    ZelvoText {
        id: label
        objectName: "selectBarLabel"
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZelvoTheme.titleMedium
        text: bar.label
    }

    // Takes no focus itself: it only turns Left and Right into moves between the pills.
    Flow {
        id: actionRow
        objectName: "selectBarActions"
        x: label.width + 16
        width: Math.max(0, root.width - x)
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Keys.onPressed: (event) => event.accepted = bar.handleKey(event.key)

        Repeater {
            id: pills
            // A fixed count, so a change of state restyles the pills instead of rebuilding them
            // (which would drop the focus).
            model: 4
            onItemAdded: bar.setNodes([itemAt(0), itemAt(1), itemAt(2), itemAt(3)])

            ZelvoFocusable {
                id: pill
                required property int index
                readonly property var look: bar.actions[index]
                readonly property int tone: look.tone
                readonly property bool enabledAction: look.enabled
                readonly property color inkColor: tone === PosterSelectBarState.Danger || enabledAction
                                                  ? "white" : ZelvoTheme.textTertiary

                objectName: "selectBar_" + index
                radius: 24
                scaleOnFocus: true
                width: pillContent.implicitWidth + 32
                height: 44
                onTap: bar.activate(index)

                Rectangle {
                    anchors.fill: parent
                    radius: 24
                    color: pill.tone === PosterSelectBarState.Danger ? "#E53935"
                         : pill.tone === PosterSelectBarState.Idle ? ZelvoTheme.bgSecondary : ZelvoTheme.bgTertiary
                }
                Row {
                    id: pillContent
                    anchors.centerIn: parent
                    spacing: 8
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: pill.look.icon
                        size: 18
                        color: pill.inkColor
                    }
                    ZelvoText {
                        objectName: "selectBarActionLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.bodyMedium
                        color: pill.inkColor
                        text: pill.look.label
                    }
                }
            }
        }
    }
}
