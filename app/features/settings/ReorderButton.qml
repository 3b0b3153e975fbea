pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A 40 × 48 arrow that moves its category. Without an action the category cannot move that
// way: the arrow stays a focus stop, so focus does not jump over it, but is dimmed and inert.
ZelvoFocusable {
    id: arrow

    property string icon: "arrow_upward"
    property var action: null
    readonly property bool live: typeof action === "function"

    width: 40
    height: 48
    radius: 8
    scaleOnFocus: false
    onTap: if (arrow.live) arrow.action()

    ZelvoIcon {
        objectName: "reorderGlyph"
        anchors.centerIn: parent
        name: arrow.icon
        size: 22
        color: arrow.live ? "white" : ZelvoTheme.textTertiary
        opacity: arrow.live ? 1.0 : 0.35
    }
}
