pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The small disc that stands for a playlist on chips, rows and cards: dark, ringed in the
// playlist's colour, holding its chosen icon or, without one, a dot of that colour. A blank id
// draws nothing and takes no room.
Item {
    id: root

    property string playlistId
    property real size: 13
    readonly property PlaylistMarkState mark: markState

    implicitWidth: markState.shown ? size + 8 : 0
    implicitHeight: implicitWidth
    visible: markState.shown

    PlaylistMarkState {
        id: markState
        playlistId: root.playlistId
    }

    Rectangle {
        objectName: "markDisc"
        anchors.centerIn: parent
        width: root.size + 8
        height: width
        radius: width / 2
        color: "#CC0B0F14"
        border.width: 1.5
        border.color: Qt.rgba(markState.color.r, markState.color.g, markState.color.b, 0.9)

        ZelvoIcon {
            objectName: "markIcon"
            anchors.centerIn: parent
            visible: markState.icon !== ""
            name: markState.icon
            size: root.size
            color: markState.color
        }
        Rectangle {
            objectName: "markDot"
            anchors.centerIn: parent
            visible: markState.icon === ""
            width: root.size * 0.72
            height: width
            radius: width / 2
            color: markState.color
        }
    }
}
