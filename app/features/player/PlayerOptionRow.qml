pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One choice of the audio and subtitle sheet: the icon and the label; a selected row is
// tinted and carries a check mark.
ZelvoFocusable {
    id: root

    required property string icon
    required property string label
    required property bool selected

    signal chosen()

    implicitHeight: Math.max(52, caption.implicitHeight + 16)
    radius: 8
    showRing: true
    scaleOnFocus: false
    onTap: root.chosen()

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.selected ? Qt.rgba(ZelvoTheme.accent.r, ZelvoTheme.accent.g, ZelvoTheme.accent.b, 0.12) : "transparent"
    }
    ZelvoIcon {
        id: glyph
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: root.icon
        size: 22
        color: root.selected ? ZelvoTheme.accent : ZelvoTheme.textSecondary
    }
    ZelvoText {
        id: caption
        objectName: "optionLabel"
        anchors.left: glyph.right
        anchors.leftMargin: 14
        anchors.right: check.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        textStyle: ZelvoTheme.bodyLarge
        font.weight: root.selected ? Font.Bold : Font.Normal
        color: root.selected ? "white" : ZelvoTheme.textSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
        text: root.label
    }
    ZelvoIcon {
        id: check
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: root.selected
        name: "check"
        size: 20
        color: ZelvoTheme.accent
    }
}
