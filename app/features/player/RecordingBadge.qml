pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A dark pill with the red dot and the running time of the recording.
Rectangle {
    id: root

    required property string timeText

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 12
    radius: height / 2
    color: Qt.rgba(0, 0, 0, 0.6)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: "#FFE53935"
        }
        ZelvoText {
            objectName: "recordingText"
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.bodyMedium
            color: "white"
            font.weight: 600
            text: AppStringsX.tr("rec") + " " + root.timeText
        }
    }
}
