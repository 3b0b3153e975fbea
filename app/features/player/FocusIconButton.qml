pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A round icon button of the player's bars. `clicked` answers a click and Return, Enter or
// Space; Left (Right when mirrored) calls `leftAction` when one is given, else the focus moves
// on as usual. A disabled button keeps its place and greys its icon.
ZelvoFocusable {
    id: root

    required property string icon
    property string tooltip
    property real iconSize: 24
    property color iconColor: "white"
    // Called instead of the plain focus move off the start edge; null for none.
    property var leftAction: null

    signal clicked()

    width: iconSize + 16
    height: iconSize + 16
    radius: width / 2
    showRing: false
    scaleOnFocus: false
    onTap: if (root.enabled) root.clicked()

    // The key that points off the bar's start edge: Left, or Right where the layout is mirrored
    // (the bar then starts at the right).
    Keys.onPressed: (event) => {
        const outward = root.LayoutMirroring.enabled ? Qt.Key_Right : Qt.Key_Left
        if (event.key === outward && root.leftAction) {
            root.leftAction()
            event.accepted = true
        }
    }

    // Takes the press for itself, so a click here is not also a tap on the screen behind.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.activate()
    }

    ToolTip.visible: root.hovered && root.tooltip !== ""
    ToolTip.delay: 500
    ToolTip.text: root.tooltip

    // The accent glow: stacked rings stand in for a blur.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            anchors.centerIn: parent
            width: root.width + 2 * (2 + index * 3)
            height: width
            radius: width / 2
            color: ZelvoTheme.accent
            opacity: root.focused ? 0.12 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }

    Rectangle {
        objectName: "iconButtonFace"
        anchors.fill: parent
        radius: width / 2
        color: root.focused ? Qt.rgba(1, 1, 1, 0.16) : "transparent"
        border.width: 2
        border.color: root.focused ? "white" : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }

    ZelvoIcon {
        objectName: "iconButtonIcon"
        anchors.centerIn: parent
        name: root.icon
        size: root.iconSize
        color: root.enabled ? root.iconColor : ZelvoTheme.textTertiary
    }
}
