pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A button of the selection bar. A disabled one stays a focus stop, drawn dim, and does
// nothing, so focus never skips over it as counts change.
ZelvoFocusable {
    id: button

    property string icon
    property string label
    property var action: null
    property bool actionEnabled: true

    radius: 8
    scaleOnFocus: false
    showRing: true
    autofocus: false
    implicitHeight: box.implicitHeight
    onTap: if (button.actionEnabled && typeof button.action === "function") button.action()

    Rectangle {
        id: box
        width: button.width
        height: button.height
        implicitHeight: content.implicitHeight + 24
        radius: 8
        color: ZelvoTheme.bgTertiary

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            ZelvoIcon {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 20
                color: button.actionEnabled ? "white" : ZelvoTheme.textTertiary
            }
            ZelvoText {
                objectName: "actionLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.width - 24 - glyph.width - 8)
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleMedium
                color: button.actionEnabled ? "white" : ZelvoTheme.textTertiary
                text: button.label
            }
        }
    }
}
