import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// Makes its content selectable and activatable the same way by remote, keyboard and mouse:
//
//     ZelvoFocusable {
//         scaleOnFocus: true
//         onTap: player.open(card.channel)
//         onMore: menu.openFor(card.channel)      // leave it out and the more inputs do nothing
//         PosterCard { focused: parent.focused }
//     }
//
// Content that depends on the focus binds to `focused`. The padding lies outside the ring and
// outside the clickable area.
FocusableItem {
    id: root

    default property alias content: face.data
    property real radius: 8
    property bool scaleOnFocus: false
    property bool showRing: true
    property real padding: 0
    property real leftPadding: padding
    property real rightPadding: padding
    property real topPadding: padding
    property real bottomPadding: padding
    readonly property alias hovered: hover.hovered

    implicitWidth: face.childrenRect.width + leftPadding + rightPadding
    implicitHeight: face.childrenRect.height + topPadding + bottomPadding

    Item {
        id: frame
        objectName: "focusFrame"

        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        scale: zoomLook.item ? zoomLook.item.zoom : 1.0

        // The zoom and the accent glow, made only for a focusable that zooms: stacked rings stand
        // in for a blurred shadow (16 px, 55 %).
        Loader {
            id: zoomLook
            anchors.fill: parent
            active: root.showRing && root.scaleOnFocus
            sourceComponent: Item {
                id: look
                property real zoom: root.focused ? 1.08 : 1.0
                property real glow: root.focused ? 1 : 0
                Behavior on zoom { NumberAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
                Behavior on glow { NumberAnimation { duration: 130 } }

                GlowRings {
                    ringName: "focusGlow"
                    cornerRadius: root.radius
                    level: look.glow
                }
            }
        }

        Item {
            id: face
            anchors.fill: parent
        }

        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            radius: root.radius
            color: root.hovered && !root.focused ? Qt.rgba(1, 1, 1, 0.07) : "transparent"
            border.width: !root.showRing ? 0 : (root.hovered && !root.focused ? 1.5 : 3)
            border.color: !root.showRing ? "transparent"
                        : root.focused ? "white"
                        : root.hovered ? Qt.rgba(1, 1, 1, 0.4) : "transparent"
            Behavior on color { ColorAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
            Behavior on border.color { ColorAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
        }

        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
        // One handler for both buttons: a secondary click, like a long press, asks for more.
        TapHandler {
            // A release after a long press is not a click as well.
            property bool heldLong: false
            acceptedButtons: Qt.LeftButton | Qt.RightButton
            // Without a more action a long hold is still a plain click.
            longPressThreshold: root.hasMore ? 0.5 : 3600
            onPressedChanged: if (pressed) heldLong = false
            onLongPressed: { heldLong = true; root.requestMore() }
            onTapped: (eventPoint, button) => {
                if (button === Qt.RightButton)
                    root.requestMore()
                else if (!heldLong)
                    root.activate()
            }
        }
    }
}
