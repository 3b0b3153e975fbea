import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): the shell's Loader makes this screen.
// The Series tab.
VodTabScreen {
    objectName: "seriesScreen"
    kind: 1
    Component.onCompleted: ScreenTrace.shown("series")
}
