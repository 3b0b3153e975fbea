pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// A finished recording: the main area (picture in a TV set, name, details, retention line)
// plays it; beside it the padlock keeps or releases it and the bin deletes it.
FocusScope {
    id: root

    required property int index
    required property string path
    required property string name
    required property string details
    required property string retention
    required property color retentionColor
    required property bool kept
    readonly property Item mainArea: main
    readonly property color green: "#1DB954"

    signal playRequested()
    signal keepToggled()
    signal deleteRequested()
    // Up (-1) or Down (+1) from any of its buttons.
    signal step(int step)

    objectName: "recordingRow:" + index
    implicitHeight: 104

    function focusMain() { main.forceActiveFocus() }

    Keys.onUpPressed: root.step(-1)
    Keys.onDownPressed: root.step(1)

    RowLayout {
        anchors.fill: parent
        spacing: 8

        ZelvoFocusable {
            id: main
            // The first row's focus node.
            objectName: root.index === 0 ? "recordings-first-row" : "recordingMain:" + root.index
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 12
            showRing: false
            focus: true
            KeyNavigation.right: keep
            onTap: root.playRequested()

            Rectangle {
                anchors.fill: parent
                radius: 12
                color: main.focused ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 14
                TvFrame {
                    Layout.preferredWidth: 112
                    Layout.alignment: Qt.AlignVCenter
                    focused: main.focused
                    // This computer's recorder gives no pictures.
                    Rectangle {
                        anchors.fill: parent
                        color: ZelvoTheme.bgTertiary
                        ZelvoIcon {
                            anchors.centerIn: parent
                            name: "play_circle_outline"
                            size: 28
                            color: ZelvoTheme.textSecondary
                        }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 3
                    ZelvoText {
                        objectName: "recordingName"
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textStyle: ZelvoTheme.titleMedium
                        text: root.name
                    }
                    ZelvoText {
                        objectName: "recordingDetails"
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textStyle: ZelvoTheme.bodySmall
                        color: ZelvoTheme.textSecondary
                        text: root.details
                    }
                    ZelvoText {
                        objectName: "recordingRetention"
                        horizontalAlignment: Text.AlignLeft
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        textStyle: ZelvoTheme.bodySmall
                        color: root.retentionColor.valid ? root.retentionColor : ZelvoTheme.textTertiary
                        text: root.retention
                    }
                }
            }
        }
        ZelvoFocusable {
            id: keep
            objectName: "recordingKeep:" + root.index
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            KeyNavigation.left: main
            KeyNavigation.right: bin
            onTap: root.keepToggled()
            ZelvoIcon {
                anchors.centerIn: parent
                name: root.kept ? "lock" : "lock_open"
                size: 22
                color: root.kept ? root.green : ZelvoTheme.textSecondary
            }
        }
        ZelvoFocusable {
            id: bin
            objectName: "recordingDelete:" + root.index
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            KeyNavigation.left: keep
            onTap: root.deleteRequested()
            ZelvoIcon {
                anchors.centerIn: parent
                name: "delete_outline"
                size: 22
                color: ZelvoTheme.textSecondary
            }
        }
    }
}
