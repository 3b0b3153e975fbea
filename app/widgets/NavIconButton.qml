pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// A round icon button of the top bar with a tooltip while hovered or focused.
ZelvoFocusable {
    id: root

    property string icon
    property string tip
    property color iconColor: ZelvoTheme.textSecondary

    radius: 20
    width: 44
    height: 44
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    Accessible.name: tip

    ZelvoIcon {
        anchors.centerIn: parent
        size: 24
        name: root.icon
        color: root.iconColor
    }
    ToolTip.visible: (root.hovered || root.focused) && root.tip !== ""
    ToolTip.text: root.tip
}
