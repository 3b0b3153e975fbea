pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One 64 px cell of the logo column: the channel's known logo (on a light plate when it asks
// for one), else its TV tile. The cursor row's cell is tinted, with an accent bar at its left.
Item {
    id: cell

    required property int index
    required property string name
    required property string logoUrl
    required property bool logoPlate
    property bool cursorRow: false

    objectName: "logoCell"
    height: 64

    Rectangle {
        anchors.fill: parent
        color: cell.cursorRow ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.18) : "transparent"
    }
    Rectangle {
        width: 3
        height: parent.height
        color: cell.cursorRow ? ZelvoTheme.accent : "transparent"
    }
    Item {
        anchors.fill: parent
        anchors.margins: 5

        LiveTvTile {
            anchors.fill: parent
            visible: logo.status !== Image.Ready
            channel: ({ name: cell.name })
        }
        Rectangle {
            anchors.fill: parent
            visible: cell.logoPlate && logo.status === Image.Ready
            radius: 4
            color: "#F2F4F6FA"
        }
        Image {
            id: logo
            anchors.fill: parent
            anchors.margins: cell.logoPlate ? 3 : 0
            source: cell.logoUrl
            visible: status === Image.Ready
            fillMode: Image.PreserveAspectFit
            sourceSize.width: 160
            asynchronous: true
            cache: true
            opacity: status === Image.Ready ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 0.5
        color: Qt.rgba(1, 1, 1, 0.08)
    }
}
