pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The header's back arrow: a 44 px target.
Item {
    id: button

    signal tapped()

    width: 44
    height: 44

    ZelvoIcon {
        anchors.centerIn: parent
        name: "arrow_back"
        size: 26
        color: "white"
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.tapped()
    }
}
