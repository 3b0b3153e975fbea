pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The guide grid on a page of its own, under a bar naming its category; the bar opens the
// category picker. Pushed on the navigator with the category ("" for all channels) and the
// channel to open on. Neither the bar nor the grid takes the focus by itself; Up or Left that
// the grid leaves unhandled go to the bar.
FocusScope {
    id: page

    property Navigator navigator
    property string categoryId
    property string initialStreamId
    readonly property Item bar: categoryBar.pill
    readonly property Item grid: epgGrid

    focus: true
    Component.onCompleted: ScreenTrace.shown("standaloneGuide")

    StandaloneGuideController {
        id: guide
        categoryId: page.categoryId
        view: page
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Rectangle {
        id: titleBar
        width: parent.width
        height: 56
        color: ZelvoTheme.bgSecondary

        ZelvoIcon {
            id: backIcon
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_back"
            size: 24
            color: "white"
            TapHandler {
                onTapped: if (page.navigator) page.navigator.maybePop()
            }
        }
        ZelvoText {
            anchors.left: backIcon.right
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.titleLarge
            color: "white"
            text: AppStringsX.tr("guide")
        }
    }

    // Before anything has the focus, an arrow key gives it to the grid. Keys the grid and the
    // bar pass on end here unhandled (Down on the last row stays a dead end).
    Keys.onPressed: (event) => {
        if (!page.activeFocus || epgGrid.activeFocus || categoryBar.pill.activeFocus)
            return
        if (event.key === Qt.Key_Up || event.key === Qt.Key_Down || event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
            epgGrid.forceActiveFocus()
            event.accepted = true
        }
    }

    Item {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        GuideCategoryBar {
            id: categoryBar
            width: parent.width
            label: guide.barLabel
            canPick: guide.canPick
            onPick: guide.pick()
        }

        FocusScope {
            id: gridRegion
            objectName: "guideGridRegion"
            anchors.top: categoryBar.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            activeFocusOnTab: false

            // Keys the grid leaves: Up on its first row and Left at its window's start.
            Keys.onPressed: (event) => {
                if (event.isAutoRepeat || (event.key !== Qt.Key_Up && event.key !== Qt.Key_Left))
                    return
                event.accepted = DpadFocus.moveFocus(categoryBar.pill)
            }

            EpgGridScreen {
                id: epgGrid
                objectName: "guideGrid"
                anchors.fill: parent
                focus: true
                categoryId: guide.categoryId
                initialStreamId: page.initialStreamId
                autofocus: false
            }
        }
    }
}
