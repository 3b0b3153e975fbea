pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// One group on the management page: a star, the name with its member count and a chevron
// (opens the members page), a pencil (rename) and a red bin (delete).
Item {
    id: tile

    required property string groupName
    required property int count
    property alias mainArea: openArea

    signal open()
    signal rename()
    signal remove()

    implicitHeight: 64

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: ZelvoTheme.bgSecondary
    }

    ZelvoIcon {
        id: star
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "star"
        size: 24
        color: ZelvoTheme.accent
    }

    ZelvoFocusable {
        id: openArea
        objectName: "groupOpen"
        anchors.left: star.right
        anchors.leftMargin: 8
        anchors.right: renameButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        height: 52
        radius: 8
        onTap: tile.open()

        Item {
            width: openArea.width
            height: openArea.height
            Column {
                x: 8
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - chevron.width - 24
                spacing: 2
                ZelvoText {
                    objectName: "groupName"
                    width: parent.width
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                    textStyle: ZelvoTheme.titleMedium
                    text: tile.groupName
                }
                ZelvoText {
                    objectName: "groupCount"
                    textStyle: ZelvoTheme.bodySmall
                    color: ZelvoTheme.textSecondary
                    text: String(tile.count)
                }
            }
            ZelvoIcon {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                size: 24
                color: ZelvoTheme.textTertiary
            }
        }
    }

    ZelvoFocusable {
        id: renameButton
        objectName: "groupRename"
        anchors.right: deleteButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 22
        onTap: tile.rename()
        ZelvoIcon {
            anchors.centerIn: parent
            name: "edit_outlined"
            size: 22
            color: ZelvoTheme.textSecondary
        }
    }

    ZelvoFocusable {
        id: deleteButton
        objectName: "groupDelete"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 44
        height: 44
        radius: 22
        onTap: tile.remove()
        ZelvoIcon {
            anchors.centerIn: parent
            name: "delete"
            size: 22
            color: "#E53935"
        }
    }
}
