pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A settings row with a switch at its end; activating the row asks for the other value.
ZelvoFocusable {
    id: tile

    property string icon
    property string title
    property string subtitle
    property bool checked: false
    property bool locked: false
    property color iconColor: ZelvoTheme.textSecondary

    signal toggled(bool on)

    radius: 8
    scaleOnFocus: false
    width: parent ? parent.width : implicitWidth
    implicitHeight: Math.max(56, texts.implicitHeight + 24)
    opacity: locked ? 0.6 : 1.0
    onTap: if (!tile.locked) tile.toggled(!tile.checked)

    Item {
        width: tile.width
        height: tile.height

        ZelvoIcon {
            id: leading
            objectName: "tileIcon"
            // Anchored, not placed: a right-to-left page mirrors anchors only.
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: tile.icon
            size: 24
            color: tile.iconColor
        }
        Column {
            id: texts
            anchors.left: leading.right
            anchors.leftMargin: 16
            anchors.right: knob.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            ZelvoText {
                objectName: "tileTitle"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                // Stated, so a right-to-left page mirrors it: an implicit one follows each text's own
                // direction, and the English fallbacks would stay at the left.
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleMedium
                text: tile.title
            }
            ZelvoText {
                width: parent.width
                visible: text !== ""
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: tile.subtitle
            }
        }
        Rectangle {
            id: knob
            objectName: "switchTrack"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 44
            height: 24
            radius: 12
            color: tile.checked ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
            Rectangle {
                objectName: "switchKnob"
                width: 18
                height: 18
                radius: 9
                y: 3
                // On lies toward the row's end, which a right-to-left page puts at the left.
                x: tile.checked !== knob.LayoutMirroring.enabled ? parent.width - width - 3 : 3
                color: "white"
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }
}
