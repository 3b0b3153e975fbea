pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects
import ZelvoView

// Artwork with rounded corners: the picture (or its fallback) drawn through a rounded mask.
// The mask is the artwork's own layer effect: a picture inside a hidden effect source never
// shows once it has loaded.
Item {
    id: root

    property string url
    property string fallbackIcon: "movie"
    property real radius: 8

    Artwork {
        id: art
        anchors.fill: parent
        url: root.url
        fallbackIcon: root.fallbackIcon
        fit: Image.PreserveAspectCrop
        alignment: Qt.AlignCenter
        decodeWidth: 360
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: art.width
                height: art.height
                radius: root.radius
            }
        }
    }
}
