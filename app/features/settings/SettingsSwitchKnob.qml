import QtQuick
import ZelvoView

// The look of a settings switch: a track in the accent colour when on, with its knob.
Rectangle {
    id: track
    property bool checked: false
    objectName: "switchTrack"
    width: 44
    height: 24
    radius: 12
    color: track.checked ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
    Rectangle {
        width: 18
        height: 18
        radius: 9
        y: 3
        x: track.checked ? track.width - width - 3 : 3
        color: "white"
        Behavior on x { NumberAnimation { duration: 120 } }
    }
}
