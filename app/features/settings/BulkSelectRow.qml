pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A row of a page in selection mode: a tick box and the label. Activation toggles it; Left,
// pressed or held, runs the page's left action (back to the bar's buttons) and goes no further.
ZelvoFocusable {
    id: row

    required property string label
    property bool selected: false
    signal toggled()
    signal leftPressed()

    radius: 8
    showRing: true
    scaleOnFocus: false
    width: parent ? parent.width : implicitWidth
    implicitHeight: 52
    onTap: row.toggled()

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Left) {
            row.leftPressed()
            event.accepted = true
        }
    }

    ZelvoIcon {
        id: tick
        objectName: "selectTick"
        // Anchored, not placed: a right-to-left page mirrors anchors only.
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: row.selected ? "check_box" : "check_box_outline_blank"
        size: 24
        color: row.selected ? ZelvoTheme.accent : ZelvoTheme.textTertiary
    }
    ZelvoText {
        objectName: "selectLabel"
        anchors.left: tick.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        textFormat: Text.PlainText
        // Stated, so a right-to-left page mirrors it (the English fallbacks would keep to the left).
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.titleMedium
        color: row.selected ? "white" : ZelvoTheme.textTertiary
        text: row.label
    }
}
