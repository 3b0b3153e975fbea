pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A turning three-quarter ring in the accent colour, for a wait of unknown length.
Item {
    id: root

    property real size: 40
    property color color: ZelvoTheme.accent

    implicitWidth: size
    implicitHeight: size

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = Math.max(3, root.size / 10)
            ctx.lineCap = "round"
            ctx.strokeStyle = root.color
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, (Math.min(width, height) - ctx.lineWidth) / 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections {
            target: root
            function onColorChanged() { arc.requestPaint() }
        }
        RotationAnimator on rotation {
            running: root.visible
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}
