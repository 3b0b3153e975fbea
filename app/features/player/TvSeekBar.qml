pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The seek bar of a remote: one focusable frame whose Left and Right (and the media rewind and
// fast-forward keys) nudge a pending target that the state commits as one seek. The slider
// only shows; it takes neither focus nor the pointer.
ZelvoFocusable {
    id: root

    property real positionMs: 0
    property real durationMs: 0

    signal seekRequested(real ms)
    signal activity()

    readonly property bool known: durationMs >= 1000

    implicitHeight: 56
    radius: 12
    showRing: false
    scaleOnFocus: false

    TvSeekBarState {
        id: bar
        positionMs: root.positionMs
        durationMs: root.durationMs
        onSeekRequested: (ms) => root.seekRequested(ms)
        onActivity: root.activity()
    }

    Keys.onPressed: (event) => {
        let direction = 0
        if (event.key === Qt.Key_Left || event.key === Qt.Key_AudioRewind)
            direction = -1
        else if (event.key === Qt.Key_Right || event.key === Qt.Key_AudioForward)
            direction = 1
        event.accepted = direction !== 0 && bar.nudge(direction)
    }

    // The accent glow: stacked rings stand in for a blur.
    Repeater {
        model: 4
        Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(2 + index * 3)
            radius: root.radius + 2 + index * 3
            color: ZelvoTheme.accent
            opacity: root.focused ? 0.1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
    Rectangle {
        objectName: "tvSeekFrame"
        anchors.fill: parent
        radius: root.radius
        color: root.focused ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
        border.width: 2
        border.color: root.focused ? "white" : "transparent"
        Behavior on color { ColorAnimation { duration: 120 } }
        Behavior on border.color { ColorAnimation { duration: 120 } }
    }

    ZelvoText {
        id: shown
        objectName: "tvSeekShown"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZelvoTheme.mono
        color: bar.pending ? ZelvoTheme.accent : "white"
        text: bar.shownText
    }
    Item {
        id: track
        anchors.left: shown.right
        anchors.leftMargin: 16
        anchors.right: total.left
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 24

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: bar.pending ? 6 : 4
            radius: height / 2
            color: Qt.rgba(1, 1, 1, 0.25)
            Rectangle {
                width: parent.width * bar.fraction
                height: parent.height
                radius: height / 2
                color: ZelvoTheme.accent
            }
        }
        Rectangle {
            readonly property real size: bar.pending ? 20 : 14
            x: track.width * bar.fraction - size / 2
            anchors.verticalCenter: parent.verticalCenter
            width: size
            height: size
            radius: size / 2
            color: "white"
        }
    }
    ZelvoText {
        id: total
        objectName: "tvSeekTotal"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZelvoTheme.mono
        color: "white"
        text: bar.durationText
    }
}
