pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The hero's pill button: an icon and a label, filled with the accent (primary) or translucent
// dark with a thin light outline. Without an action (actionable false) it is drawn the same but
// takes neither focus nor clicks.
ZelvoFocusable {
    id: root

    property string icon
    property string label
    property bool primary: false
    property bool compact: false
    property bool actionable: true
    // The least width; 0 is the default of 132 (compact) or 160.
    property real minWidth: 0

    signal pressed()

    enabled: actionable
    radius: 24
    showRing: true
    scaleOnFocus: false
    padding: 0
    implicitWidth: Math.max(minWidth > 0 ? minWidth : (compact ? 132 : 160), row.implicitWidth + (compact ? 24 : 32))
    implicitHeight: compact ? 38 : 40
    onTap: root.pressed()

    Rectangle {
        objectName: "heroButtonFill"
        width: root.width
        height: root.height
        radius: 24
        color: root.primary ? ZelvoTheme.accent : "#8C000000"
        border.width: root.primary ? 0 : 1
        border.color: Qt.rgba(1, 1, 1, 0.3)
        Behavior on color { ColorAnimation { duration: 200 } }

        Row {
            id: row
            anchors.centerIn: parent
            spacing: root.compact ? 4 : 8

            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.icon
                size: root.compact ? 16 : 18
                color: root.primary ? ZelvoTheme.onAccent : "white"
                visible: root.icon !== ""
            }
            ZelvoText {
                objectName: "heroButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: root.compact ? ZelvoTheme.bodyMedium : ZelvoTheme.titleMedium
                font.pixelSize: root.compact ? ZelvoTheme.bodyMedium.pixelSize : Math.round(15 * ZelvoTheme.textScale)
                font.weight: Font.DemiBold
                color: root.primary ? ZelvoTheme.onAccent : "white"
                text: root.label
            }
        }
    }
}
