pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// An open chevron at the billboard's edge, brighter while the billboard has focus; it repaints
// only when its direction or colour changes and takes no pointer input.
Canvas {
    id: root

    property bool pointsRight: false
    property bool lit: false
    readonly property color stroke: Qt.rgba(1, 1, 1, lit ? 0.9 : 0.4)

    width: 11
    height: 19
    onPointsRightChanged: requestPaint()
    onStrokeChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = root.stroke
        ctx.lineWidth = 2.5
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        const far = root.pointsRight ? 1.25 : width - 1.25
        const near = root.pointsRight ? width - 1.25 : 1.25
        ctx.beginPath()
        ctx.moveTo(far, 1.25)
        ctx.lineTo(near, height / 2)
        ctx.lineTo(far, height - 1.25)
        ctx.stroke()
    }
}
