pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Over a pane whose channel failed: the reason and a Retry button.
Rectangle {
    id: root

    readonly property Item retryButton: retry

    signal retried()

    color: Qt.rgba(0, 0, 0, 0.75)

    // A press on the dark layer is not a tap on the pane behind it.
    MouseArea {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 32)
        spacing: 12

        ZelvoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 40
            color: "#EF5350"
        }
        ZelvoText {
            objectName: "multiViewErrorText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, root.width - 32)
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            textStyle: ZelvoTheme.bodyLarge
            color: "white"
            text: AppStringsX.tr("couldnt_play_channel")
        }
        ZelvoFocusable {
            id: retry
            objectName: "multiViewRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            radius: 20
            showRing: false
            implicitWidth: retryRow.implicitWidth + 32
            implicitHeight: 40
            onTap: root.retried()

            Rectangle {
                width: retry.width
                height: retry.height
                radius: 20
                color: retry.focused ? Qt.rgba(1, 1, 1, 0.2) : "transparent"
                border.width: retry.focused ? 2 : 1
                border.color: "white"
                Row {
                    id: retryRow
                    anchors.centerIn: parent
                    spacing: 6
                    ZelvoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "refresh"
                        size: 20
                        color: "white"
                    }
                    ZelvoText {
                        anchors.verticalCenter: parent.verticalCenter
                        textStyle: ZelvoTheme.bodyMedium
                        color: "white"
                        text: AppStringsX.tr("retry")
                    }
                }
            }
        }
    }
}
