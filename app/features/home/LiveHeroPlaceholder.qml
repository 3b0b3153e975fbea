pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// What the hero's live preview shows until its picture runs: the slide's blue gradient with a
// faint live TV mark.
Item {
    id: root

    DiagonalGradientBox {
        anchors.fill: parent
        startColor: "#FF1D4ED8"
        endColor: "#FF071634"
    }
    ZelvoIcon {
        anchors.centerIn: parent
        name: "live_tv"
        size: 64
        color: Qt.rgba(1, 1, 1, 0.18)
    }
}
