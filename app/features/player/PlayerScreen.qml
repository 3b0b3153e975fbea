pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The full-screen player: the picture over black. Back leaves through the controller, which
// saves the position and stops the stream before the page closes.
FocusScope {
    id: root

    required property PlayerLaunch launch

    focus: true
    Component.onCompleted: ScreenTrace.shown("player")

    Rectangle {
        anchors.fill: parent
        color: "black"
    }

    PlayerScreenController {
        id: controller
        objectName: "playerScreenController"
        launch: root.launch
        page: root
    }

    MpvVideoItem {
        objectName: "playerVideo"
        anchors.fill: parent
        engine: controller.engine
    }

    // Back asks the route to pop; the player leaves on its own terms instead.
    PopGuard {
        canPop: false
        onPopRefused: controller.back()
    }
}
