pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The focus frame of hub cards and of the detail screens' buttons, episode cards and
// dropdown: while `focused` the face grows to `zoom`, a white (or `ringColor`) 3 px ring lies
// over it and an accent glow behind it; unfocused the ring is there but transparent, so the
// face never moves.
//
//     HubCardFrame {
//         focused: button.focused
//         radius: 11
//         Rectangle { width: 120; height: 44; radius: 8 }
//     }
Item {
    id: root

    property bool focused: false
    property real radius: 8
    property real zoom: 1.04
    property color ringColor: "white"
    default property alias content: face.data

    implicitWidth: face.childrenRect.x + face.childrenRect.width
    implicitHeight: face.childrenRect.y + face.childrenRect.height
    scale: focused ? zoom : 1
    Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }

    // The accent glow (45 %, blur 14): stacked rings stand in for a blurred shadow, made only
    // while focused.
    Repeater {
        model: root.focused ? 5 : 0
        Rectangle {
            objectName: "hubFrameGlow"
            required property int index
            anchors.fill: parent
            anchors.margins: -(1 + index * 3)
            radius: root.radius + 1 + index * 3
            color: ZelvoTheme.accent
            opacity: 0.09
        }
    }

    Item {
        id: face
        anchors.fill: parent
    }

    Rectangle {
        objectName: "hubFrameRing"
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 3
        border.color: root.focused ? root.ringColor : "transparent"
        Behavior on border.color { ColorAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
}
