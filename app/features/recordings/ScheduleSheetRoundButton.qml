import QtQuick
import ZelvoView

// A round 44-pixel button of the schedule sheet's steppers: a white icon on the third
// background colour.
ZelvoFocusable {
    id: root

    property string icon

    signal pressed()

    width: 44
    height: 44
    radius: 22
    onTap: root.pressed()

    Rectangle {
        width: 44
        height: 44
        radius: 22
        color: ZelvoTheme.bgTertiary

        ZelvoIcon {
            anchors.centerIn: parent
            name: root.icon
            size: 24
            color: "white"
        }
    }
}
