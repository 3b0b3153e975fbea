pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The large pill button of the shell's questions and update screens.
ZelvoFocusable {
    id: button

    required property string label
    property color fill: ZelvoTheme.accent
    property color textColor: "white"

    radius: 24
    showRing: true
    implicitHeight: 50

    Rectangle {
        anchors.fill: parent
        radius: 24
        color: button.fill
        border.width: button.focused ? 2 : 0
        border.color: "white"
        ZelvoText {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 24)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            textStyle: ZelvoTheme.titleMedium
            font.weight: Font.Bold
            color: button.textColor
            text: button.label
        }
    }
}
