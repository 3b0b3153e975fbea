pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// That recordings need this computer awake and the program open.
RowLayout {
    id: root

    required property string text

    spacing: 8

    ZelvoIcon {
        name: "computer"
        size: 18
        color: ZelvoTheme.textTertiary
    }
    ZelvoText {
        objectName: "pcNote"
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textTertiary
        text: root.text
    }
}
