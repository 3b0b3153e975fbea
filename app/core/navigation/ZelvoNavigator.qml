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
FocusScope {
    id: view

    property Component initialPage
    property bool root: false
    readonly property Navigator navigator: nav

    Navigator {
        id: nav
        root: view.root
        onRoutePushed: (route) => {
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
            stack.pop(StackView.Immediate)
            if (route.ownedByView && route.item)
                route.item.destroy()
        }
    }

    StackView {
        id: stack
        objectName: "navigatorStack"
        anchors.fill: parent
        focus: true
    }

    Component.onCompleted: if (initialPage) nav.push(initialPage, {})
}
