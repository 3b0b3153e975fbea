pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import ZelvoView

// A box with rounded corners filled with a gradient from its top left to its bottom right
// corner (a Rectangle's gradient runs only along one axis). Children sit above the fill.
Shape {
    id: root

    property real radius: 0
    property color startColor
    property color endColor

    readonly property real corner: Math.max(0, Math.min(radius, width / 2, height / 2))

    ShapePath {
        strokeWidth: -1
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: root.width; y2: root.height
            GradientStop { position: 0; color: root.startColor }
            GradientStop { position: 1; color: root.endColor }
        }
        startX: root.corner; startY: 0
        PathLine { x: root.width - root.corner; y: 0 }
        PathArc { x: root.width; y: root.corner; radiusX: root.corner; radiusY: root.corner }
        PathLine { x: root.width; y: root.height - root.corner }
        PathArc { x: root.width - root.corner; y: root.height; radiusX: root.corner; radiusY: root.corner }
        PathLine { x: root.corner; y: root.height }
        PathArc { x: 0; y: root.height - root.corner; radiusX: root.corner; radiusY: root.corner }
        PathLine { x: 0; y: root.corner }
        PathArc { x: root.corner; y: 0; radiusX: root.corner; radiusY: root.corner }
    }
}
