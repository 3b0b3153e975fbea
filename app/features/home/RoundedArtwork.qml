pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import ZelvoView

// Artwork with rounded corners: the picture (or its fallback) masked by a rounded box. The
// two sources stay hidden, the mask draws them.
Item {
    id: root

    property string url
    property string fallbackIcon: "movie"
    property real radius: 8

    Artwork {
        id: art
        anchors.fill: parent
        visible: false
        url: root.url
        fallbackIcon: root.fallbackIcon
        fit: Image.PreserveAspectCrop
        alignment: Qt.AlignCenter
        decodeWidth: 360
    }
    Rectangle {
        id: corners
        anchors.fill: parent
        radius: root.radius
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        source: art
        maskSource: corners
    }
}
