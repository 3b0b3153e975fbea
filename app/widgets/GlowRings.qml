pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The accent glow around a focused box: six stacked rings, 3 px apart, stand in for a blurred
// shadow (16 px, 55 % at full level). It fills its parent, the box.
Item {
    id: root

    // The rings' object name, for the tests that look for them.
    property string ringName: "glowRing"
    property real cornerRadius: 8
    // 0 shows nothing, 1 the full glow.
    property real level: 1

    anchors.fill: parent

    component Ring: Rectangle {
        required property int ring

        objectName: root.ringName
        anchors.fill: parent
        anchors.margins: -(1 + ring * 3)
        radius: root.cornerRadius + 1 + ring * 3
        color: ZelvoTheme.accent
        opacity: 0.12 * root.level
    }

    Ring { ring: 0 }
    Ring { ring: 1 }
    Ring { ring: 2 }
    Ring { ring: 3 }
    Ring { ring: 4 }
    Ring { ring: 5 }
}
