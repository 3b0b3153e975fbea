import QtQuick
import ZelvoView

// A pill of the schedule sheet: accent with the on-accent text when selected.
ZelvoFocusable {
    id: root

    property string label
    property bool selected: false

    signal pressed()

    radius: 18
    onTap: root.pressed()

    Rectangle {
        objectName: "chipFace"
        implicitWidth: caption.implicitWidth + 32
        implicitHeight: 36
        radius: 18
        color: root.selected ? ZelvoTheme.accent : ZelvoTheme.bgTertiary

        ZelvoText {
            id: caption
            anchors.centerIn: parent
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            font.weight: root.selected ? 600 : Font.Normal
            color: root.selected ? ZelvoTheme.onAccent : ZelvoTheme.textSecondary
            text: root.label
        }
    }
}
