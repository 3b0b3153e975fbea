pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A pane's channel label: a speaker, with waves on the pane that has the sound, and the title
// cut at 160 px. Activating it gives the pane the sound.
ZelvoFocusable {
    id: root

    required property string title
    required property bool soundOn

    radius: 18
    showRing: false
    implicitWidth: chipRow.implicitWidth + 24
    implicitHeight: 36

    Rectangle {
        objectName: "chipFace"
        width: root.width
        height: root.height
        radius: 18
        color: root.focused ? Qt.rgba(1, 1, 1, 0.3) : Qt.rgba(0, 0, 0, 0.55)
        border.width: root.focused ? 2 : 0
        border.color: "white"

        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 6
            ZelvoIcon {
                objectName: "chipSpeaker"
                anchors.verticalCenter: parent.verticalCenter
                name: root.soundOn ? "volume_up" : "volume_off"
                size: 20
                color: "white"
            }
            ZelvoText {
                objectName: "chipTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, 160)
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodyMedium
                color: "white"
                text: root.title
            }
        }
    }
}
