import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): the shell's Loader makes this screen.
// The Movies tab.
VodTabScreen {
    objectName: "moviesScreen"
    kind: 0
    Component.onCompleted: ScreenTrace.shown("movies")
}
