pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One dot per slide; the current one is wider and in the accent colour. Takes no pointer input.
Row {
    id: root

    required property int count
    required property int currentIndex
    property color accent: ZelvoTheme.accent
    property color dim: Qt.rgba(1, 1, 1, 0.5)

    objectName: "heroPageDots"
    spacing: 6

    Repeater {
        model: root.count
        Rectangle {
            required property int index
            readonly property bool current: index === root.currentIndex
            objectName: current ? "pageDotCurrent" : "pageDot"
            width: current ? 18 : 6
            height: 6
            radius: 3
            color: current ? root.accent : root.dim
            Behavior on width { NumberAnimation { duration: 250 } }
        }
    }
}
