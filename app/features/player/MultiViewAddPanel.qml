pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The right pane before a second channel was picked: one button in its middle.
Item {
    id: root

    readonly property Item button: addButton

    signal add()

    ZelvoFocusable {
        id: addButton
        objectName: "multiViewAddButton"
        anchors.centerIn: parent
        radius: 28
        showRing: true
        implicitWidth: addRow.implicitWidth + 40
        implicitHeight: 56
        onTap: root.add()

        Rectangle {
            width: addButton.width
            height: addButton.height
            radius: 28
            color: addButton.focused ? ZelvoTheme.accent : Qt.rgba(1, 1, 1, 0.12)
            border.width: addButton.focused ? 2 : 0
            border.color: "white"

            Row {
                id: addRow
                anchors.centerIn: parent
                spacing: 10
                ZelvoIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "add"
                    size: 28
                    color: "white"
                }
                ZelvoText {
                    objectName: "multiViewAddLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: ZelvoTheme.titleMedium
                    color: "white"
                    text: AppStringsX.tr("add_second_channel")
                }
            }
        }
    }
}
