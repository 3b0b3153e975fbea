pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The row of large actions under a detail title. `actions` are maps: id (play, favourite,
// myList, group, share), icon, label, enabled (false: no handler, dimmed), primary, active,
// autofocus, foldPriority (0 never folds, higher folds earlier), restoresFocus, semanticLabel.
// On a wide screen the row stays on one line: what does not fit folds to icon-only buttons
// (DetailMetrics.foldFor, again on every width change), and a folded button shows its label
// under it while it has the focus from the keyboard. On a narrow screen nothing folds and the
// row wraps. Right on the last button keeps the focus there. `footer` (an Item or a
// Component) follows 8 px below. The buttons are keyed by id: a new list with the same ids
// updates them in place, so a toggled Favourite or My List keeps the focus, and when the ids
// change the focused action is given the focus again on its new button.
//
//     DetailActionBar {
//         width: parent.width
//         actions: controller.actions
//         onActivated: id => controller.run(id)
//     }
Item {
    id: bar

    property var actions: []
    property var footer: null
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property bool wide: DetailMetrics.isWide(screenWidth)
    readonly property var folded: DetailMetrics.foldFor(bar.actions || [], bar.width, bar.screenWidth)

    signal activated(string id)

    // The ids the buttons are made from; set only when they change, since every new list
    // would make the buttons anew and hand the focus to Play's autofocus.
    property var shownIds: []
    // While the buttons are made anew for the focused action: no autofocus takes it.
    property bool keepingFocus: false

    function actionOf(id: string): var {
        const list = bar.actions || []
        for (let i = 0; i < list.length; ++i)
            if (String(list[i].id ?? "") === id)
                return list[i]
        return ({})
    }
    // The button its focus scope would give the focus to, also while a page lies over this one.
    function heldButton(): Item {
        for (let i = 0; i < buttons.count; ++i) {
            const b = buttons.itemAt(i)
            if (b && b.holdsFocus)
                return b
        }
        return null
    }
    function syncIds() {
        const ids = (bar.actions || []).map(a => String(a.id ?? ""))
        if (ids.length === bar.shownIds.length && ids.every((id, i) => id === bar.shownIds[i]))
            return
        const held = bar.heldButton()
        const kept = held ? held.actionId : ""
        const active = held ? held.focused : false
        bar.keepingFocus = kept !== "" && ids.indexOf(kept) >= 0
        bar.shownIds = ids
        const again = bar.keepingFocus ? bar.buttonFor(kept) : null
        if (again && again.enabled) {
            if (active)
                again.takeFocus()
            else
                again.holdFocus()
        }
        bar.keepingFocus = false
    }
    onActionsChanged: syncIds()
    Component.onCompleted: {
        syncIds()
        placeFooter()
    }

    function buttonFor(id: string): Item {
        for (let i = 0; i < buttons.count; ++i) {
            const b = buttons.itemAt(i)
            if (b && b.actionId === id)
                return b
        }
        return null
    }
    // Gives the named button the focus now.
    function focusAction(id: string): bool {
        const b = buttonFor(id)
        if (!b || !b.enabled)
            return false
        b.takeFocus()
        return true
    }
    // After the frame, gives the named button the focus back when it is still shown, its page
    // is on top and it does not hold it already (after a sheet it opened has closed).
    function restoreFocus(id: string) {
        const b = buttonFor(id)
        if (b)
            DetailMetrics.restoreFocusSoon(b)
    }

    implicitHeight: footerSlot.visible ? footerSlot.y + footerSlot.height : row.height

    Item {
        id: row
        objectName: "detailActionRow"
        width: bar.width
        height: flow.implicitHeight

        Keys.onRightPressed: event => { event.accepted = DetailMetrics.holdsRowEnd(row, bar.screenWidth) }

        Flow {
            id: flow
            width: row.width
            spacing: 4

            Repeater {
                id: buttons
                model: bar.shownIds

                DetailAction {
                    id: action

                    required property string modelData
                    readonly property string actionId: modelData
                    readonly property var entry: bar.actionOf(actionId)
                    readonly property bool isFolded: bar.folded.indexOf(actionId) >= 0
                    readonly property bool captionShown: isFolded && action.focused && FocusHighlight.traditional

                    objectName: "detailAction:" + actionId
                    icon: String(entry.icon ?? "")
                    label: String(entry.label ?? "")
                    enabled: entry.enabled !== false
                    primary: !!entry.primary
                    active: !!entry.active
                    autofocus: !!entry.autofocus && !bar.keepingFocus
                    semanticLabel: String(entry.semanticLabel ?? "")
                    iconOnly: isFolded
                    minWidth: actionId === "play" && bar.wide ? 150 : 0
                    activeColor: actionId === "favourite" ? "#E53935" : ZelvoTheme.accent
                    onTapped: bar.activated(actionId)
                    // The whole-program tests follow the focus along the bar, and a toggle on
                    // the button that stays.
                    onFocusedChanged: if (focused) ScreenTrace.shown("detailFocus", actionId)
                    onActiveChanged: ScreenTrace.shown("detailAction", actionId + (active ? " on" : " off"))

                    // Anchored under the button, over whatever lies below; takes no room.
                    Rectangle {
                        objectName: "foldCaption:" + action.actionId
                        visible: action.captionShown
                        z: 10
                        x: Math.round((action.width - width) / 2)
                        y: action.height + 4
                        width: captionText.implicitWidth + 16
                        height: captionText.implicitHeight + 6
                        radius: 6
                        color: ZelvoTheme.bgSecondary
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.14)

                        ZelvoText {
                            id: captionText
                            anchors.centerIn: parent
                            text: action.label
                            textStyle: ZelvoTheme.bodySmall
                            color: "white"
                            font.weight: 600
                            wrapMode: Text.NoWrap
                        }
                    }
                }
            }
        }
    }

    Item {
        id: footerSlot
        objectName: "detailActionFooter"
        y: row.height + 8
        width: bar.width
        height: childrenRect.height
        visible: children.length > 0
    }

    property Item madeFooter: null
    function placeFooter() {
        if (bar.madeFooter) {
            bar.madeFooter.destroy()
            bar.madeFooter = null
        }
        for (let i = footerSlot.children.length - 1; i >= 0; --i)
            if (footerSlot.children[i] !== bar.footer)
                footerSlot.children[i].parent = null
        if (!bar.footer)
            return
        if (typeof bar.footer.createObject === "function") {
            bar.madeFooter = bar.footer.createObject(footerSlot)
            if (bar.madeFooter)
                bar.madeFooter.width = Qt.binding(() => footerSlot.width)
        } else {
            bar.footer.parent = footerSlot
        }
    }
    onFooterChanged: placeFooter()
}
