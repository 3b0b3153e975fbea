pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// One playlist in the Live playlist picker: its mark (filled when active), name and kind, and
// beside it a pencil that edits the playlist. The active row takes the focus first.
Item {
    id: row

    required property string name
    // "XTREAM" or "M3U".
    property string type
    property color colour: "white"
    property string icon
    property bool active: false
    readonly property Item chooseItem: main
    readonly property Item editItem: editButton

    signal chosen()
    signal editRequested()

    objectName: "playlistPickerRow"
    implicitHeight: Math.max(main.implicitHeight, editButton.implicitHeight)

    ZelvoFocusable {
        id: main
        objectName: "playlistPickerRowMain"
        anchors.left: parent.left
        anchors.right: editButton.left
        height: parent.height
        implicitHeight: mainRow.implicitHeight + 20
        autofocus: row.active
        showRing: true
        onTap: row.chosen()

        RowLayout {
            id: mainRow
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 8
            spacing: 10

            PlaylistDot {
                colour: row.colour
                icon: row.icon
                filled: row.active
            }
            ZelvoText {
                objectName: "pickerRowName"
                Layout.fillWidth: true
                textStyle: ZelvoTheme.bodyMedium
                color: "white"
                font.weight: row.active ? Font.Bold : Font.Normal
                elide: Text.ElideRight
                maximumLineCount: 1
                text: row.name
            }
            ZelvoText {
                objectName: "pickerRowType"
                textStyle: ZelvoTheme.labelSmall
                color: ZelvoTheme.textTertiary
                text: row.type.toUpperCase()
            }
        }
    }

    ZelvoFocusable {
        id: editButton
        objectName: "playlistPickerRowEdit"
        anchors.right: parent.right
        width: implicitWidth
        height: parent.height
        implicitWidth: 20 + 20
        implicitHeight: 20 + 20
        showRing: true
        onTap: row.editRequested()

        ZelvoIcon {
            anchors.centerIn: parent
            name: "edit_outlined"
            size: 20
            color: ZelvoTheme.textSecondary
        }
    }
}
