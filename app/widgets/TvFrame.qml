pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A television set around any content: a bezel (dark, or white with a glow when focused) and a
// stand below it. The bezel is as wide as the frame, 1.6 times wider than high; the content sits
// 7 px inside it with rounded corners.
//
//     TvFrame {
//         width: 112
//         focused: card.focused
//         Image { anchors.fill: parent; source: recording.thumbnail }
//     }
Item {
    id: root

    default property alias content: inner.data
    property bool focused: false

    implicitWidth: 112
    implicitHeight: bezel.height + stand.height

    Item {
        id: bezel
        objectName: "tvBezel"
        width: root.width
        height: width / 1.6

        // Blurred shadow and glow stand in as stacked rings: the shadow 10 px at 33 % black,
        // the glow 16 px at 45 % white.
        Repeater {
            model: 4
            Rectangle {
                objectName: "tvShadow"
                required property int index
                anchors.fill: parent
                anchors.margins: -(1 + index * 2.5)
                radius: 12 + 1 + index * 2.5
                color: "black"
                opacity: root.focused ? 0 : 0.1
                Behavior on opacity { NumberAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            }
        }
        Repeater {
            model: 6
            Rectangle {
                objectName: "tvGlow"
                required property int index
                anchors.fill: parent
                anchors.margins: -(1 + index * 3)
                radius: 12 + 1 + index * 3
                color: "white"
                opacity: root.focused ? 0.1 : 0
                Behavior on opacity { NumberAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            }
        }

        Rectangle {
            id: face
            objectName: "tvBezelFace"
            anchors.fill: parent
            radius: 12
            color: root.focused ? "white" : "#15181C"
            border.width: root.focused ? 2 : 1
            border.color: root.focused ? "white" : "#2A2F36"
            Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            Behavior on border.color { ColorAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
        }

        Item {
            id: inner
            objectName: "tvFrameContent"
            anchors.fill: parent
            anchors.margins: 7
            // A square clip; the ring below rounds its corners.
            clip: true
        }
        // Rounds the content's corners to 5 px: a ring in the bezel's colour whose inner edge is
        // the content's edge.
        Rectangle {
            anchors.fill: inner
            anchors.margins: -4
            radius: 9
            color: "transparent"
            border.width: 4
            border.color: face.color
        }
    }

    TvStand {
        id: stand
        objectName: "tvStand"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: bezel.bottom
        width: root.width * 0.74
        height: 16
        color: root.focused ? "white" : "#262B31"
    }
}
