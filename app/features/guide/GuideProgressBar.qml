pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// How far the programme on now has run: a 3 px bar; nothing below 0.
Item {
    id: bar

    required property real fraction
    required property bool highlighted

    height: 3
    visible: fraction >= 0

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Qt.rgba(1, 1, 1, 0.18)
    }
    Rectangle {
        width: parent.width * Math.max(0, Math.min(1, bar.fraction))
        height: parent.height
        radius: 2
        color: bar.highlighted ? "white" : ZelvoTheme.accentHover
    }
}
