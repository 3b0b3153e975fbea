pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The tab sections' pill button: an icon and a label, left-aligned on the surface colour.
// Down asks downHandler (handled only when it returns true); Up runs upHandler.
ZelvoFocusable {
    id: root

    property string icon
    property string label
    // () => bool, or null.
    property var downHandler: null
    // () => void, or null.
    property var upHandler: null

    radius: 24
    implicitWidth: row.implicitWidth + 32
    implicitHeight: 44

    Keys.onDownPressed: (event) => event.accepted = root.downHandler !== null && root.downHandler()
    Keys.onUpPressed: (event) => {
        event.accepted = root.upHandler !== null
        if (event.accepted)
            root.upHandler()
    }

    Rectangle {
        width: root.width
        height: root.height
        radius: 24
        color: ZelvoTheme.bgSecondary
    }
    Row {
        id: row
        x: 16
        height: root.height
        spacing: 8
        ZelvoIcon {
            name: root.icon
            size: 18
            color: ZelvoTheme.textSecondary
            anchors.verticalCenter: parent.verticalCenter
        }
        ZelvoText {
            text: root.label
            textStyle: ZelvoTheme.titleMedium
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
