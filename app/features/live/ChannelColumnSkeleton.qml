pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// What the channel column shows while its list loads: 12 placeholder rows, not scrollable.
Column {
    id: skeleton

    objectName: "channelSkeleton"
    clip: true

    Repeater {
        model: 12
        Item {
            width: skeleton.width
            height: 48
            Rectangle {
                x: 12
                width: parent.width - 24
                height: 14
                anchors.verticalCenter: parent.verticalCenter
                radius: 7
                color: ZelvoTheme.bgTertiary
            }
        }
    }
}
