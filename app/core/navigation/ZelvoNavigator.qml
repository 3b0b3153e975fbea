pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Shows a Navigator: each pushed route becomes a page of the stack, each pop takes the top
// page down. The first route is made from `initialPage` once the view is complete.
//
//     ZelvoNavigator {
//         id: nav
//         root: true
//         initialPage: Component { HomeChain {} }
//     }
//     nav.navigator.push(settingsPage, {})
//     nav.navigator.push(playerPage, {}, { kind: "fade", enterMs: 220, exitMs: 160, barrier: "black" })
//
// A fade route's page lies in a frame of its barrier colour that the stack holds through a
// slot of its own. On pop the frame leaves the slot for the exit layer above the stack, where
// the page fades out over the barrier; the stack is already back on the page below.
FocusScope {
    id: view

    property Component initialPage
    property bool root: false
    readonly property Navigator navigator: nav

    Navigator {
        id: nav
        root: view.root
        onRoutePushed: (route) => {
            if (route.transitionKind === "fade")
                return view.pushFaded(route)
            // Components are made here, in their own context, so bound components work too.
            const page = route.page
            const made = page && typeof page.createObject === "function"
            const item = made ? page.createObject(stack, route.properties)
                              : stack.push(page, route.properties, StackView.Immediate)
            if (made && item)
                stack.push(item, {}, stack.depth === 0 ? StackView.Immediate : StackView.PushTransition)
            route.item = item
            route.ownedByView = made
            if (item)
                item.forceActiveFocus()
        }
        onRoutePopped: (route) => {
            if (route.transitionKind === "fade")
                return view.popFaded(route)
            stack.pop(StackView.Immediate)
            if (route.ownedByView && route.item)
                route.item.destroy()
            // The page below takes the keys again, on the control that had them.
            if (stack.currentItem)
                stack.currentItem.forceActiveFocus()
        }
    }

    function pushFaded(route: NavRoute) {
        const page = route.page
        const component = typeof page.createObject === "function" ? page : Qt.createComponent(page)
        const slot = fadeSlot.createObject(view)
        const frame = fadeFrame.createObject(view, { color: route.barrierColor })
        frame.parent = slot
        const item = component.createObject(frame, route.properties)
        if (!item)
            console.warn("ZelvoNavigator: cannot make the page", page, component.errorString())
        stack.push(slot, {}, StackView.Immediate)
        slot.frame = frame
        route.item = item
        route.ownedByView = true
        if (item)
            frame.show(item, route.enterMs)
    }

    function popFaded(route: NavRoute) {
        const slot = stack.pop(StackView.Immediate)
        const frame = slot ? slot.frame : null
        if (frame)
            frame.leave(exitLayer, route.exitMs)
        if (slot)
            slot.destroy()
        if (stack.currentItem)
            stack.currentItem.forceActiveFocus()
    }

    // What the stack holds for a fade route; the frame can leave it without the stack noticing.
    Component {
        id: fadeSlot
        FocusScope {
            property Item frame
        }
    }

    Component {
        id: fadeFrame
        Rectangle {
            id: frame
            property Item page
            property bool leaving: false
            anchors.fill: parent
            enabled: !leaving

            NumberAnimation {
                id: fade
                target: frame.page
                property: "opacity"
                onFinished: if (frame.leaving) frame.destroy()
            }

            function show(item: Item, ms: int) {
                frame.page = item
                item.anchors.fill = frame
                item.opacity = 0
                item.forceActiveFocus()
                fadeTo(1, ms)
            }
            // Destroys the frame, and the page with it, once the page has faded out.
            function leave(layer: Item, ms: int) {
                frame.leaving = true
                frame.parent = layer
                if (frame.page && ms > 0)
                    fadeTo(0, ms)
                else
                    frame.destroy()
            }
            function fadeTo(to: real, ms: int) {
                fade.stop()
                fade.from = frame.page.opacity
                fade.to = to
                fade.duration = ms
                fade.start()
            }
        }
    }

    StackView {
        id: stack
        objectName: "navigatorStack"
        anchors.fill: parent
        focus: true
    }

    Item {
        id: exitLayer
        objectName: "navigatorExitLayer"
        anchors.fill: parent
    }

    Component.onCompleted: if (initialPage) nav.push(initialPage, {})
}
