pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One button of the hide-all / show-all bar: a 20 px icon and a one-line label, centred.
// Activation (OK, Enter, click) emits tap.
ZelvoFocusable {
    id: button

    property string icon
    property string label

    radius: 8
    scaleOnFocus: false
    implicitHeight: 48

    Rectangle {
        width: button.width
        height: button.height
        radius: 8
        color: ZelvoTheme.bgSecondary

        Row {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 16)
            spacing: 8
            ZelvoIcon {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                name: button.icon
                size: 20
                color: "white"
            }
            ZelvoText {
                objectName: "bulkButtonLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, button.width - 16 - glyph.width - 8)
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleMedium
                text: button.label
            }
        }
    }
}
