pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The round back button of the hub's grid pages: an arrow of 24 px in a pill with the kit's
// focus ring. It points the way back in a mirrored layout too.
ZelvoFocusable {
    id: root

    width: 40
    height: 40
    radius: 24

    Rectangle {
        width: root.width
        height: root.height
        radius: 20
        color: ZelvoTheme.bgSecondary
    }
    ZelvoIcon {
        anchors.centerIn: parent
        name: root.LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
        size: 24
        color: "white"
    }
}
