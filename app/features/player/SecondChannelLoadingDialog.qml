pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// "Loading …" over the screen while the second-channel picker waits on a playlist. Neither a
// press outside nor Escape closes it: the picker does, when its wait ends.
Popup {
    id: dialog
    objectName: "secondChannelLoadingDialog"

    required property string text

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: parent
    padding: 20

    background: Rectangle {
        radius: 14
        color: ZelvoTheme.bgSecondary
    }

    contentItem: Row {
        spacing: 14
        LayoutMirroring.enabled: AppStringsX.rightToLeft
        LayoutMirroring.childrenInherit: true

        BusyIndicator {
            width: 28
            height: 28
            running: dialog.visible
            anchors.verticalCenter: parent.verticalCenter
        }
        ZelvoText {
            anchors.verticalCenter: parent.verticalCenter
            textStyle: ZelvoTheme.bodyLarge
            color: "white"
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            text: dialog.text
        }
    }
}
