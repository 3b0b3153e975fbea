pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The small red marker of live views: a dot and the label, upper-cased.
Rectangle {
    id: root

    property string label: "LIVE"
    readonly property color red: "#FFE53935"

    implicitWidth: row.implicitWidth + 10
    implicitHeight: row.implicitHeight + 4
    radius: 4
    color: Qt.rgba(red.r, red.g, red.b, 0.18)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 6
            height: 6
            radius: 3
            color: root.red
        }
        ZelvoText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.labelSmall
            color: root.red
            textFormat: Text.PlainText
            text: root.label.toUpperCase()
        }
    }
}
