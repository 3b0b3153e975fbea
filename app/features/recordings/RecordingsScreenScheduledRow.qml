pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// A booking: clock icon (a red dot while it records), title, sub-line, close mark. The whole
// row is one focusable; activating it asks to cancel the booking.
ZelvoFocusable {
    id: root

    required property int index
    required property real bookingId
    required property string title
    required property string subLine
    required property bool running
    readonly property color red: "#E23B3B"

    signal cancelRequested()

    objectName: "scheduledRow:" + index
    implicitHeight: 64
    radius: 12
    onTap: root.cancelRequested()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: ZelvoTheme.bgSecondary
        border.width: 1.5
        border.color: root.running ? root.red : Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.35)
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12
        Item {
            implicitWidth: 24
            implicitHeight: 24
            ZelvoIcon {
                anchors.centerIn: parent
                visible: !root.running
                name: "schedule"
                size: 22
                color: ZelvoTheme.accent
            }
            Rectangle {
                anchors.centerIn: parent
                visible: root.running
                width: 12
                height: 12
                radius: 6
                color: root.red
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            ZelvoText {
                objectName: "scheduledTitle"
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: ZelvoTheme.titleMedium
                text: root.title
            }
            ZelvoText {
                objectName: "scheduledSubLine"
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: ZelvoTheme.bodySmall
                color: root.running ? root.red : ZelvoTheme.textSecondary
                text: root.subLine
            }
        }
        ZelvoIcon {
            name: "close"
            size: 20
            color: ZelvoTheme.textSecondary
        }
    }
}
