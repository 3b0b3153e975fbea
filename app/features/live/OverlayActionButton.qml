pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A round 44 px button of the preview's action row. Without an action (`enabled` false) it is
// drawn at half strength and takes no focus.
ZelvoFocusable {
    id: button

    required property string icon
    property string tooltip
    property color backgroundColor: Qt.rgba(0, 0, 0, 0.55)
    property color iconColor: "white"

    width: 44
    height: 44
    radius: 22
    activeFocusOnTab: enabled
    opacity: enabled ? 1 : 0.5
    ToolTip.visible: (hovered || focused) && tooltip !== ""
    ToolTip.text: tooltip

    Rectangle {
        width: 44
        height: 44
        radius: 22
        color: button.backgroundColor
        ZelvoIcon {
            anchors.centerIn: parent
            name: button.icon
            size: 22
            color: button.iconColor
        }
    }
}
