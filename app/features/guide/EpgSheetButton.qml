pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A button of the programme sheet: a white icon and label on a rounded tertiary box.
ZelvoFocusable {
    id: button

    required property string icon
    required property string label

    radius: 10
    showRing: true
    width: box.width
    height: box.height

    Rectangle {
        id: box
        width: content.implicitWidth + 36
        height: content.implicitHeight + 24
        radius: 10
        color: ZelvoTheme.bgTertiary

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 20
                color: "white"
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                color: "white"
                text: button.label
            }
        }
    }
}
