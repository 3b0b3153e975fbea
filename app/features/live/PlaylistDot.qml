pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A playlist's mark in the Live header: its icon in its colour, else a ringed dot in its
// colour, filled when `filled` is set.
Item {
    id: root

    property color colour: "white"
    property bool filled: false
    // A kit icon name; "" for the dot.
    property string icon

    implicitWidth: 24
    implicitHeight: 24

    ZelvoIcon {
        objectName: "playlistDotIcon"
        anchors.centerIn: parent
        visible: root.icon !== ""
        name: root.icon
        size: 18
        color: root.colour
    }
    Rectangle {
        objectName: "playlistDotCircle"
        anchors.centerIn: parent
        visible: root.icon === ""
        width: 12
        height: 12
        radius: 6
        border.width: 2
        border.color: root.colour
        color: root.filled ? root.colour : "transparent"
    }
}
