pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Every title of one list that a row only samples, under an app bar with the list's title (and
// its playlist's name), in a catalogue grid without the selector row. Pushed by
// openViewAllScreen with the title, the list (a ViewAllSource) and an optional playlist id.
FocusScope {
    id: page

    property Navigator navigator
    property string title
    property var source
    property string playlistId
    readonly property ViewAllController controller: viewAll
    readonly property CatalogGrid grid: catalogGrid

    focus: true
    Component.onCompleted: ScreenTrace.shown("viewAllSeries")

    ViewAllController {
        id: viewAll
        source: page.source
        playlistId: page.playlistId
        view: page
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }
    ViewAllAppBar {
        id: appBar
        width: page.width
        title: page.title
        playlistName: viewAll.playlistName
        navigator: page.navigator
    }
    CatalogGrid {
        id: catalogGrid
        objectName: "viewAllGrid"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        model: viewAll.grid
    }
}
