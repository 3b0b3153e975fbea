pragma ComponentBehavior: Bound
import QtQuick

// A channel being recorded: a red dot that pulses while it is shown.
Rectangle {
    width: 12
    height: 12
    radius: 6
    color: "#E53935"
    SequentialAnimation on opacity {
        loops: Animation.Infinite
        running: true
        NumberAnimation { from: 1.0; to: 0.35; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.35; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
    }
}
