pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The hub hero's pill: 38 px high, filled with the accent while focused.
//
//     HubHeroButton { label: "Explore Sports"; onTap: hero.open() }
ZelvoFocusable {
    id: root

    property string label

    objectName: "hubHeroButton"
    implicitWidth: text.implicitWidth + 40
    height: 38
    radius: 19
    showRing: false
    scaleOnFocus: false
    activeFocusOnTab: true

    Rectangle {
        width: root.width
        height: root.height
        radius: root.radius
        color: root.focused ? ZelvoTheme.accent : Qt.rgba(1, 1, 1, 0.16)
        border.width: root.focused ? 2 : 1
        border.color: root.focused ? "white" : Qt.rgba(1, 1, 1, 0.35)
        Behavior on color { ColorAnimation { duration: 130 } }

        ZelvoText {
            id: text
            anchors.centerIn: parent
            textStyle: ZelvoTheme.bodyMedium
            font.weight: Font.Bold
            color: root.focused ? ZelvoTheme.onAccent : "white"
            text: root.label
        }
    }
}
