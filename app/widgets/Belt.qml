pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One rail of a browsing screen: a header line (only with a title) over a row of equally tall
// cells that scrolls sideways, ended by a view-all tile when the rail has a view-all action.
//
//     Belt {
//         width: parent.width
//         title: AppStringsX.tr("continue_watching")
//         itemCount: films.length
//         itemHeight: 270
//         itemBuilder: Component { PosterCard { required property int index } }
//         trailing: BeltTextAction { label: AppStringsX.tr("suggest_something_else"); onTap: pick() }
//         onViewAll: openAll()
//     }
//
// Cells are made as the row reaches them, each from `itemBuilder` with its `index`; a card that
// scrolls out is handed the index coming in, so its bindings must follow `index`. The row draws
// unclipped, so a grown focused cell may spill over its neighbours and the header, and
// it remembers its offset on its page under "belt-" and the title ("belt-discover" without
// one). Focus and keys: BeltFocusReveal.
BeltFocusReveal {
    id: belt

    property string title
    // Shown before the title, 8 px from it.
    property Item leadingIcon
    // A second text after the title, 12 px from it, taking what room is left.
    property Item caption
    // Ends the header line (a BeltTextAction, a button).
    property Item trailing
    required property int itemCount
    required property Component itemBuilder
    required property real itemHeight
    property real itemSpacing: 12
    property real sideInset: 16
    property string viewAllLabel
    readonly property int cellCount: itemCount + (hasViewAll ? 1 : 0)
    readonly property bool hasHeader: title !== ""

    objectName: "beltReveal"
    header: headerPart
    row: rowPart
    implicitHeight: headerPart.height + rowPart.height

    Item {
        id: headerPart
        objectName: "beltHeader"
        width: belt.width
        height: belt.hasHeader ? line.height + 16 + 6 : 0
        visible: belt.hasHeader

        Item {
            id: line

            readonly property real free: Math.max(0, width - leadSlot.width - trailSlot.width)

            x: 16
            y: 16
            width: Math.max(0, parent.width - 16 - 8)
            height: Math.max(titleText.implicitHeight, leadSlot.height, captionSlot.height, trailSlot.height)

            Item {
                id: leadSlot
                anchors.verticalCenter: parent.verticalCenter
                width: belt.leadingIcon ? belt.leadingIcon.width + 8 : 0
                height: belt.leadingIcon ? belt.leadingIcon.height : 0
                children: belt.leadingIcon ? [belt.leadingIcon] : []
            }
            BeltTitle {
                id: titleText
                objectName: "beltTitle"
                x: leadSlot.width
                anchors.verticalCenter: parent.verticalCenter
                width: belt.caption ? Math.min(implicitWidth, line.free) : line.free
                text: belt.title
            }
            Item {
                id: captionSlot
                x: titleText.x + titleText.width + 12
                anchors.verticalCenter: parent.verticalCenter
                width: belt.caption ? Math.max(0, line.free - titleText.width - 12) : 0
                height: belt.caption ? belt.caption.height : 0
                children: belt.caption ? [belt.caption] : []
            }
            Binding {
                when: belt.caption !== null
                target: belt.caption
                property: "width"
                value: captionSlot.width
            }
            Item {
                id: trailSlot
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: belt.trailing ? belt.trailing.width : 0
                height: belt.trailing ? belt.trailing.height : 0
                children: belt.trailing ? [belt.trailing] : []
            }
        }
    }

    Item {
        id: rowPart
        objectName: "beltRow"
        y: headerPart.height
        width: belt.width
        height: belt.itemHeight + 20

        ListView {
            id: list
            objectName: "beltList"
            anchors.fill: parent
            orientation: ListView.Horizontal
            // The arrows belong to the focus movement, not to the list's current index.
            keyNavigationEnabled: false
            spacing: belt.itemSpacing
            leftMargin: belt.sideInset
            rightMargin: belt.sideInset
            model: belt.cellCount

            // A cell that scrolls out keeps what it holds and is handed the index coming in:
            // a card gets its new index, so its bindings must all follow `index`. The view-all
            // tile is no card; a cell that changes between the two makes the other anew.
            reuseItems: true

            delegate: Item {
                id: slot

                required property int index
                readonly property bool holdsTile: belt.hasViewAll && index === belt.itemCount
                property Item content: null
                property bool contentIsTile: false

                function fill() {
                    if (content && contentIsTile === holdsTile) {
                        if (!holdsTile)
                            content.index = slot.index
                        return
                    }
                    if (content) {
                        // Out of the cell's size now, not when the deferred destroy comes.
                        content.parent = null
                        content.destroy()
                    }
                    contentIsTile = holdsTile
                    content = holdsTile ? viewAllTile.createObject(stop) : belt.itemBuilder.createObject(stop, { index: slot.index })
                }

                width: stop.width
                height: list.height
                ListView.onReused: {
                    enabled = true
                    fill()
                }
                // A card scrolled out with the focus lets it go, as a destroyed one would,
                // rather than take it to the index it is handed next; so does one that is only
                // its scope's choice for when the focus comes back. Set aside, it is no focus
                // target either (the view only hides it from drawing).
                ListView.onPooled: {
                    enabled = false
                    const focused = slot.Window.activeFocusItem
                    for (let at = focused; at; at = at.parent) {
                        if (at === slot) {
                            focused.focus = false
                            break
                        }
                    }
                    if (content)
                        content.focus = false
                }
                onHoldsTileChanged: fill()

                EdgeStop {
                    id: stop
                    y: 10
                    width: childrenRect.width
                    height: childrenRect.height
                    isFirst: slot.index === 0
                    isLast: slot.index === belt.cellCount - 1
                    layoutDirection: list.effectiveLayoutDirection
                    Component.onCompleted: slot.fill()
                }
            }

            PageScrollMemory {
                objectName: "beltScrollMemory"
                target: list
                key: "belt-" + (belt.hasHeader ? belt.title : "discover")
            }
        }
    }

    Component {
        id: viewAllTile
        ViewAllTile {
            objectName: "viewAllTile"
            height: belt.itemHeight
            label: belt.viewAllLabel
            onTap: belt.viewAll()
        }
    }
}
