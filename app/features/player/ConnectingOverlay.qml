pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The first connection to a stream, or the way back to a live one that dropped.
Item {
    id: root

    required property bool reconnecting

    Column {
        anchors.centerIn: parent
        width: Math.min(480, root.width - 48)
        spacing: 12

        PlayerProgressRing {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        ZelvoText {
            objectName: "connectingText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr(root.reconnecting ? "reconnecting" : "connecting")
        }
        ZelvoText {
            objectName: "reconnectingHint"
            visible: root.reconnecting
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textTertiary
            text: AppStringsX.tr("reconnecting_line_hint")
        }
    }
}
