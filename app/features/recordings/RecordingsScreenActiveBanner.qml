pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// A running record-now: red frame, record dot, title, the red "Recording now · 12:34" line and
// its stop button, whose object name is the focus node "rec-stop-<id>".
Rectangle {
    id: root

    required property int index
    required property real recordingId
    required property string title
    required property string subLine
    readonly property Item stopButton: stop
    readonly property color red: "#E23B3B"

    signal stopRequested()

    objectName: "activeBanner:" + index
    implicitHeight: layout.implicitHeight + 24
    radius: 12
    color: Qt.rgba(0.886, 0.231, 0.231, 0.08)
    border.width: 1.5
    border.color: red

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        spacing: 12

        Rectangle {
            width: 12
            height: 12
            radius: 6
            color: root.red
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            ZelvoText {
                objectName: "activeTitle"
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: ZelvoTheme.titleMedium
                text: root.title
            }
            ZelvoText {
                objectName: "activeSubLine"
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: ZelvoTheme.bodySmall
                color: root.red
                text: root.subLine
            }
        }
        ZelvoFocusable {
            id: stop
            objectName: "rec-stop-" + root.recordingId
            radius: 20
            showRing: false
            onTap: root.stopRequested()
            Rectangle {
                implicitWidth: stopRow.implicitWidth + 28
                implicitHeight: 40
                radius: 20
                color: stop.focused ? "white" : root.red
                Row {
                    id: stopRow
                    anchors.centerIn: parent
                    spacing: 6
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "stop"
                        size: 20
                        color: stop.focused ? root.red : "white"
                    }
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.titleMedium
                        font.weight: Font.Bold
                        color: stop.focused ? root.red : "white"
                        text: AppStringsX.tr("stop_recording")
                    }
                }
            }
        }
    }
}
