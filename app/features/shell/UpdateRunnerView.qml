import QtQuick
import QtQuick.Controls
import ZelvoView

// Not bound (ComponentBehavior): Qt 6.4's Loader cannot make bound components.
// What installing an update shows: the progress dialog (no way out while it runs), the
// failure screen over everything, and the notices about the install permission.
Item {
    id: host

    required property UpdateRunner runner
    property Navigator navigator

    anchors.fill: parent

    Popup {
        id: progressDialog
        objectName: "updateProgressDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, (parent ? parent.width : 420) - 48)
        padding: 24
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: host.runner.progressOpen

        // Back is taken and does nothing while the download runs.
        QtObject {
            id: ignoreBack
            function close() {}
        }
        onOpened: if (host.navigator) host.navigator.addDialog(ignoreBack)
        onClosed: if (host.navigator) host.navigator.removeDialog(ignoreBack)

        background: Rectangle {
            color: ZelvoTheme.bgSecondary
            radius: 8
        }
        contentItem: Column {
            spacing: 16
            LayoutMirroring.enabled: AppStringsX.rightToLeft
            LayoutMirroring.childrenInherit: true
            ZelvoText {
                objectName: "updateProgressTitle"
                width: parent.width
                wrapMode: Text.Wrap
                textStyle: ZelvoTheme.titleLarge
                text: AppStringsX.tr("downloading_update")
            }
            ProgressBar {
                id: bar
                width: parent.width
                height: 6
                from: 0
                to: 1
                indeterminate: host.runner.progress < 0
                value: Math.max(0, host.runner.progress)
                background: Rectangle {
                    radius: 3
                    color: ZelvoTheme.bgTertiary
                }
                contentItem: Item {
                    Rectangle {
                        width: bar.indeterminate ? parent.width / 3 : bar.visualPosition * parent.width
                        height: parent.height
                        radius: 3
                        color: ZelvoTheme.accent
                    }
                }
            }
            ZelvoText {
                textStyle: ZelvoTheme.bodyMedium
                color: ZelvoTheme.textSecondary
                text: host.runner.progress < 0 ? AppStringsX.tr("starting") : Math.round(host.runner.progress * 100) + "%"
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: host.runner.failed
        z: 2
        sourceComponent: UpdateScreen {
            objectName: "updateScreen"
            navigator: host.navigator
            onLater: host.runner.later()
            onConfirm: host.runner.retry()
        }
        onLoaded: item.forceActiveFocus()
    }

    // The permission notices stay until answered or dismissed.
    Rectangle {
        objectName: "updateNotice"
        visible: host.runner.notice !== ""
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
        width: Math.min(420, (parent ? parent.width : 468) - 48)
        height: noticeRow.implicitHeight + 24
        radius: 8
        color: ZelvoTheme.bgTertiary
        Row {
            id: noticeRow
            x: 12
            y: 12
            width: parent ? parent.width - 24 : 0
            spacing: 12
            ZelvoText {
                width: (parent ? parent.width : 0) - (noticeAction.visible ? noticeAction.width + 12 : 0)
                wrapMode: Text.Wrap
                textStyle: ZelvoTheme.bodyMedium
                text: host.runner.notice !== "" ? AppStringsX.tr(host.runner.notice) : ""
            }
            ZelvoFocusable {
                id: noticeAction
                visible: host.runner.noticeAction !== ""
                width: actionText.implicitWidth + 16
                height: actionText.implicitHeight + 8
                onTap: host.runner.actOnNotice()
                ZelvoText {
                    id: actionText
                    anchors.centerIn: parent
                    color: ZelvoTheme.accent
                    font.weight: Font.Bold
                    text: host.runner.noticeAction !== "" ? AppStringsX.tr(host.runner.noticeAction) : ""
                }
            }
        }
    }
}
