import QtQuick
import ZelvoView

// The 32 px gap with a hairline between the parts of a settings page.
Item {
    width: parent ? parent.width : 0
    height: 32
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 1
        color: ZelvoTheme.bgTertiary
    }
}
