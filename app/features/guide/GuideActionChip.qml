pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One action of the selected programme: an icon and a label; white when it has the keys.
Rectangle {
    id: chip

    required property string icon
    required property string label
    required property bool focusedChip
    required property bool hasTouch

    signal tapped()

    // The record dot stays red on a focused chip.
    readonly property color iconColor: !focusedChip ? "white" : (icon === "fiber_manual_record" ? "#E53935" : ZelvoTheme.accent)

    implicitWidth: content.implicitWidth + 20
    height: 30
    radius: 4
    color: focusedChip ? "white" : Qt.rgba(1, 1, 1, 0.14)
    border.width: focusedChip ? 0 : 1
    border.color: Qt.rgba(1, 1, 1, 0.35)

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.icon
            size: 16
            color: chip.iconColor
        }
        ZelvoText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.labelSmall
            font.weight: Font.Bold
            color: chip.focusedChip ? ZelvoTheme.bgPrimary : "white"
            text: chip.label
        }
    }
    MouseArea {
        // A little more room above and below for a finger.
        anchors.fill: parent
        anchors.topMargin: -7
        anchors.bottomMargin: -7
        enabled: chip.hasTouch
        onClicked: chip.tapped()
    }
}
