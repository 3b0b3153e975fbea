pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A dialog's pill-shaped action. In a destructive confirmation the confirming button sets
// `danger` and the dismissing one `autofocus`, so an immediate OK is the safe choice.
ZelvoFocusable {
    id: root

    required property string label
    property bool danger: false
    readonly property color tone: danger ? ZelvoTheme.dark.error : ZelvoTheme.accent
    readonly property color labelColor: !focused ? tone : (danger ? "white" : ZelvoTheme.onAccent)

    signal pressed()

    radius: 24
    showRing: false
    scaleOnFocus: false
    onTap: root.pressed()

    Rectangle {
        objectName: "dialogButtonFace"
        implicitWidth: caption.implicitWidth + 36
        implicitHeight: caption.implicitHeight + 20
        radius: 24
        color: root.focused ? root.tone : "transparent"
        border.width: 1.5
        border.color: root.focused ? root.tone : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }

        ZelvoText {
            id: caption
            anchors.centerIn: parent
            textStyle: ZelvoTheme.titleMedium
            font.weight: Font.Bold
            color: root.labelColor
            text: root.label
            Behavior on color { ColorAnimation { duration: 120 } }
        }
    }
}
