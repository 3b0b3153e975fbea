pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One row of the recording sheet: an icon and its label.
ZelvoFocusable {
    id: entry

    required property string icon
    required property color iconColor
    required property string label

    radius: 8
    implicitHeight: 48

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12
        ZelvoIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: entry.icon
            size: 24
            color: entry.iconColor
        }
        ZelvoText {
            objectName: "entryLabel"
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            textStyle: ZelvoTheme.bodyLarge
            text: entry.label
        }
    }
}
