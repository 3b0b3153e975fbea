import QtQuick
import ZelvoView

// The cursor in a gap: the half-hour slot holding it, outlined as a focused block is.
Rectangle {
    objectName: "cursorMarker"
    width: 120
    radius: 4
    color: "transparent"
    border.width: 2.5
    border.color: "white"

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: 7
        color: "transparent"
        border.width: 3
        border.color: Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.5)
    }
    ZelvoText {
        anchors.centerIn: parent
        color: ZelvoTheme.textTertiary
        text: "—"
    }
}
