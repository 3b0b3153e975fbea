pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Placeholder root until the root screen chain arrives.
Rectangle {
    id: root
    color: "#0b0d12"

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: AppInfo.productName
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: 48
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Version " + AppInfo.version + " (" + AppInfo.buildNumber + ")"
            textFormat: Text.PlainText
            color: "#9aa3b2"
            font.pixelSize: 18
        }
    }
}
