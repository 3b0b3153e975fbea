pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One line of text that, when wider than its space, scrolls its hidden end into view and back,
// with pauses, for as long as it is shown; a line that fits never moves. The cycle is
// ScrollingTextState's; this lays the line out and animates it where the state says.
//
//     ScrollingText { width: 180; text: channel.name; textStyle: ZelvoTheme.titleMedium }
Item {
    id: root

    property string text
    property zelvoTextStyle textStyle: ZelvoTheme.bodyMedium
    property alias color: label.color
    readonly property ScrollingTextState marquee: cycle

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    clip: true

    ScrollingTextState {
        id: cycle
        view: root
        text: root.text
        overflow: Math.max(0, label.implicitWidth - root.width)
        attached: root.width > 0
    }

    ZelvoText {
        id: label
        objectName: "marqueeLabel"
        // A mirrored line starts at the right and scrolls its hidden left end into view.
        x: root.LayoutMirroring.enabled ? root.width - label.implicitWidth + cycle.offset : -cycle.offset
        anchors.verticalCenter: parent.verticalCenter
        textStyle: root.textStyle
        wrapMode: Text.NoWrap
        maximumLineCount: 1
        text: root.text

        Behavior on x {
            enabled: cycle.moveMs > 0
            NumberAnimation {
                duration: cycle.moveMs
                easing.type: cycle.easeOut ? Easing.OutCubic : Easing.Linear
            }
        }
    }
}
