pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import ZelvoView

// How much recording time the disk still holds: an amber box with no room or little room, a
// plain row with the drive's icon otherwise. The texts come from the controller.
Item {
    id: root

    required property RecordingsScreenController controller
    readonly property bool boxed: controller.bannerKind !== RecordingsScreenController.Room

    implicitHeight: layout.implicitHeight + (boxed ? 24 : 8)

    Rectangle {
        objectName: "storageBox"
        anchors.fill: parent
        visible: root.boxed
        radius: 10
        color: Qt.rgba(root.controller.bannerTone.r, root.controller.bannerTone.g, root.controller.bannerTone.b, 0.10)
        border.width: 1
        border.color: Qt.rgba(root.controller.bannerTone.r, root.controller.bannerTone.g, root.controller.bannerTone.b, 0.50)
    }

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: root.boxed ? 14 : 0
        anchors.rightMargin: root.boxed ? 14 : 0
        spacing: 12

        ZelvoIcon {
            Layout.alignment: Qt.AlignTop
            name: root.controller.bannerIcon
            size: 24
            color: root.boxed ? root.controller.bannerTone : ZelvoTheme.textSecondary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            ZelvoText {
                objectName: "storageTitle"
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                visible: text !== ""
                wrapMode: Text.Wrap
                textStyle: ZelvoTheme.titleMedium
                color: root.controller.bannerKind === RecordingsScreenController.Low ? root.controller.bannerTone : ZelvoTheme.textPrimary
                text: root.controller.bannerTitle
            }
            ZelvoText {
                objectName: "storageBody"
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textStyle: ZelvoTheme.bodySmall
                color: root.controller.bannerKind === RecordingsScreenController.NoSpace ? "white" : ZelvoTheme.textSecondary
                text: root.controller.bannerBody
            }
        }
    }
}
