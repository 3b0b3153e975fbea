pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// One row of the playlist popup: an icon, a label, and a check at the end of the chosen row.
ZelvoFocusable {
    id: root

    property string icon
    required property string label
    property bool selected: false

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 24

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Item {
            Layout.preferredWidth: 21
            Layout.preferredHeight: 21
            ZelvoIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 16
                color: root.selected ? ZelvoTheme.accent : ZelvoTheme.textSecondary
            }
        }
        ZelvoText {
            objectName: "rowLabel"
            Layout.fillWidth: true
            textStyle: ZelvoTheme.bodyMedium
            color: root.selected ? "white" : ZelvoTheme.textSecondary
            font.weight: root.selected ? Font.Bold : Font.Normal
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.label
        }
        ZelvoIcon {
            objectName: "selectedCheck"
            visible: root.selected
            name: "check"
            size: 18
            color: ZelvoTheme.accent
        }
    }
}
