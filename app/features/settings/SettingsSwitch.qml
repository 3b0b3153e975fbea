import QtQuick
import ZelvoView

// The look of a switch, nothing more: whatever holds it decides when it flips.
Rectangle {
    id: track

    property bool checked: false

    objectName: "switchTrack"
    width: 44
    height: 24
    radius: 12
    color: checked ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
    Rectangle {
        width: 18
        height: 18
        radius: 9
        y: 3
        x: track.checked ? track.width - width - 3 : 3
        color: "white"
    }
}
