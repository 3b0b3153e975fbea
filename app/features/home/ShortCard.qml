import QtQuick
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// One card of the trending shorts belt: the clip's still in a rounded 9:16 box, a white border
// and the accent glow while focused, and under it the clip's label, scrolling while focused,
// else on two lines at most.
//
//     ShortCard { card: belt.cards[index]; width: 180; onTap: belt.open(index) }
ZelvoFocusable {
    id: root

    // A map of id, label and thumb.
    required property var card

    objectName: "shortCard"
    height: box.height + 6 + 34
    radius: 8
    showRing: false
    scaleOnFocus: false
    activeFocusOnTab: true

    Item {
        id: box
        objectName: "shortThumbBox"
        property real focusLook: root.focused ? 1 : 0

        width: root.width
        height: root.width * 16 / 9
        Behavior on focusLook { NumberAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }

        Loader {
            anchors.fill: parent
            active: box.focusLook > 0
            sourceComponent: GlowRings {
                ringName: "shortGlow"
                cornerRadius: 8
                level: box.focusLook
            }
        }
        RoundedArtwork {
            id: art
            anchors.fill: parent
            url: String(root.card.thumb ?? "")
            fallbackIcon: "play_circle_outline"
        }
        Rectangle {
            objectName: "shortFocusBorder"
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 3
            border.color: Qt.rgba(1, 1, 1, box.focusLook)
        }
    }

    Item {
        objectName: "shortLabelBox"
        y: box.height + 6
        width: root.width
        height: 34

        ScrollingText {
            objectName: "shortMarquee"
            visible: root.focused
            width: parent.width
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textPrimary
            text: String(root.card.label ?? "")
        }
        ZelvoText {
            objectName: "shortLabel"
            visible: !root.focused
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textSecondary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            text: String(root.card.label ?? "")
        }
    }
}
