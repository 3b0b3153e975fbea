pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A round button of frosted glass over the picture: an icon, a tooltip, a white ring with the
// focus. Click, Return, Enter or Space answer `clicked`.
ZelvoFocusable {
    id: root

    required property string icon
    property string tooltip

    signal clicked()

    width: 48
    height: 48
    radius: 24
    showRing: false
    onTap: root.clicked()

    ToolTip.visible: root.hovered && root.tooltip !== ""
    ToolTip.delay: 500
    ToolTip.text: root.tooltip

    Rectangle {
        objectName: "glassFace"
        width: root.width
        height: root.height
        radius: width / 2
        color: root.focused ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.45)
        border.width: root.focused ? 3 : 1
        border.color: root.focused ? "white" : Qt.rgba(1, 1, 1, 0.35)

        ZelvoIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 24
            color: "white"
        }
    }
}
