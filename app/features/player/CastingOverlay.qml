pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// What the player shows while the item plays on a receiver: who plays it, what plays, and the
// stop button, which holds the focus so OK on a remote stops casting and leaves.
Rectangle {
    id: root
    objectName: "castingOverlay"

    required property string heading
    required property string title
    required property string subtitle

    readonly property Item firstButton: stopButton

    signal stopRequested()

    color: "black"

    Component.onCompleted: {
        stopButton.forceActiveFocus()
        ScreenTrace.shown("casting", root.heading)
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(560, root.width - 48)
        spacing: 14
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true

        ZelvoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "cast_connected"
            size: 96
            color: ZelvoTheme.accent
        }
        ZelvoText {
            objectName: "castingHeading"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: ZelvoTheme.titleLarge
            font.bold: true
            color: "white"
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.heading
        }
        ZelvoText {
            objectName: "castingTitle"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: ZelvoTheme.titleMedium
            color: "white"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: root.title.trim()
        }
        ZelvoText {
            objectName: "castingSubtitle"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            maximumLineCount: 1
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: root.subtitle.trim()
        }
        Item { width: 1; height: 8 }
        ZelvoFocusable {
            id: stopButton
            objectName: "castingStopButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: stopRow.implicitWidth + 40
            height: 52
            radius: 14
            onTap: root.stopRequested()

            Rectangle {
                anchors.fill: parent
                radius: 14
                color: Qt.rgba(1, 1, 1, stopButton.focused ? 0.22 : 0.12)
            }
            Row {
                id: stopRow
                anchors.centerIn: parent
                spacing: 10
                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "stop"
                    size: 24
                    color: "white"
                }
                ZelvoText {
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.bodyLarge
                    color: "white"
                    textFormat: Text.PlainText
                    text: AppStringsX.tr("stop_casting")
                }
            }
        }
    }
}
