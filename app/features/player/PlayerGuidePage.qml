pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The full guide grid pushed from the player's controls: a bar titled "guide" with the clock at
// its end, and the grid opening on the channel on screen. A channel picked in the grid goes
// back to the player through `guide`, which closes this page.
FocusScope {
    id: page

    property Navigator navigator
    property PlayerGuideController guide
    property string categoryId
    property string initialStreamId

    focus: true
    Component.onCompleted: ScreenTrace.shown("playerGuide")

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Rectangle {
        id: appBar
        objectName: "playerGuideBar"
        width: parent.width
        height: 56
        color: ZelvoTheme.bgSecondary

        ZelvoIcon {
            id: backIcon
            objectName: "playerGuideBack"
            // Anchored, not placed at x 16: only anchors follow a mirrored layout, where the
            // arrow also turns to point at the start.
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: page.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
            size: 24
            color: "white"
            TapHandler {
                onTapped: if (page.navigator) page.navigator.maybePop()
            }
        }
        ZelvoText {
            objectName: "playerGuideTitle"
            anchors.left: backIcon.right
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.titleLarge
            color: "white"
            text: AppStringsX.tr("guide")
        }
        GuideClock {
            objectName: "playerGuideClock"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    EpgGridScreen {
        id: grid
        objectName: "playerGuideGrid"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        focus: true
        categoryId: page.categoryId
        initialStreamId: page.initialStreamId
        autofocus: true
        handsPlayBack: true
        onPlayRequested: playable => { if (page.guide) page.guide.pickFromGrid(playable) }
    }
}
