pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The desktop volume in one dark pill: the icon, a bar of fixed length and the number.
Rectangle {
    id: root

    required property int level
    required property bool muted

    readonly property bool silent: muted || level <= 0
    readonly property int shownLevel: muted ? 0 : level

    implicitWidth: row.implicitWidth + 32
    implicitHeight: row.implicitHeight + 20
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.72)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 12

        ZelvoIcon {
            objectName: "volumeIcon"
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            name: root.silent ? "volume_off" : root.level < 50 ? "volume_down" : "volume_up"
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 120
            height: 6
            radius: 3
            color: Qt.rgba(1, 1, 1, 0.25)
            Rectangle {
                objectName: "volumeFill"
                width: parent.width * Math.max(0, Math.min(root.shownLevel, 100)) / 100
                height: parent.height
                radius: 3
                color: "white"
            }
        }
        // Wide enough for "100", so the pill does not change size while the number does.
        Item {
            anchors.verticalCenter: parent.verticalCenter
            width: widest.advanceWidth
            height: number.implicitHeight
            TextMetrics {
                id: widest
                font: number.font
                text: "100"
            }
            ZelvoText {
                id: number
                objectName: "volumeNumber"
                anchors.right: parent.right
                textStyle: ZelvoTheme.bodyMedium
                color: "white"
                text: String(root.shownLevel)
            }
        }
    }
}
