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
        id: knob
        objectName: "switchKnob"
        width: 18
        height: 18
        radius: 9
        y: 3
        // On lies toward the row's end, which a right-to-left page puts at the left.
        x: track.checked !== knob.LayoutMirroring.enabled ? track.width - width - 3 : 3
        color: "white"
    }
}
