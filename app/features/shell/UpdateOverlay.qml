pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// A full-window message over the shell with a later and a confirm button, and optionally a
// third, full-width action below them that is never focused first. The confirm button takes
// the focus once the first frame is up and again after each of `regrabMs`, in case something
// under the cover took it meanwhile. Back acts as Later.
FocusScope {
    id: overlay

    property string icon: "system_update"
    property color iconColor: ZelvoTheme.accent
    property string title
    property string body
    property string laterLabel: AppStringsX.tr("later")
    property string confirmLabel: AppStringsX.tr("update")
    // Shown only with a label; its action is the `third` signal.
    property string thirdLabel
    property Navigator navigator
    property list<int> regrabMs: [250]

    signal later()
    signal confirm()
    signal third()

    readonly property Item confirmButton: confirmBtn

    focus: true
    // Also over the overlay layer and in scenes without the root view, which mirrors the rest.
    LayoutMirroring.enabled: AppStringsX.rightToLeft
    LayoutMirroring.childrenInherit: true

    function grabConfirm() {
        if (!confirmBtn.activeFocus)
            confirmBtn.forceActiveFocus()
    }

    QtObject {
        id: backAsLater
        function close() { overlay.later() }
    }

    Component.onCompleted: {
        if (navigator)
            navigator.addDialog(backAsLater)
        Qt.callLater(overlay.grabConfirm)
        for (const ms of regrabMs) {
            const timer = regrab.createObject(overlay, { interval: ms })
            timer.start()
        }
    }
    Component.onDestruction: if (navigator) navigator.removeDialog(backAsLater)
    Keys.onEscapePressed: (event) => { overlay.later(); event.accepted = true }
    Keys.onBackPressed: (event) => { overlay.later(); event.accepted = true }

    Component {
        id: regrab
        Timer { onTriggered: { overlay.grabConfirm(); destroy() } }
    }

    // Swallows the pointer too, so nothing under the cover is reached.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(520, overlay.width - 64)
        spacing: 16

        ZelvoIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: overlay.icon
            size: 44
            color: overlay.iconColor
        }
        ZelvoText {
            objectName: "updateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.displaySmall
            textFormat: Text.PlainText
            text: overlay.title
        }
        Flickable {
            width: parent.width
            height: Math.min(260, bodyText.implicitHeight)
            contentHeight: bodyText.implicitHeight
            clip: true
            ZelvoText {
                id: bodyText
                objectName: "updateBody"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textStyle: ZelvoTheme.bodyLarge
                textFormat: Text.PlainText
                color: ZelvoTheme.textSecondary
                text: overlay.body
            }
        }
        Column {
            width: parent.width
            spacing: 12
            Row {
                width: parent.width
                spacing: 16
                ExitButton {
                    id: laterBtn
                    objectName: "updateLaterBtn"
                    width: (parent.width - 16) / 2
                    label: overlay.laterLabel
                    fill: ZelvoTheme.bgSecondary
                    KeyNavigation.right: confirmBtn
                    KeyNavigation.down: thirdBtn.visible ? thirdBtn : null
                    onTap: overlay.later()
                }
                ExitButton {
                    id: confirmBtn
                    objectName: "updateConfirmBtn"
                    width: (parent.width - 16) / 2
                    label: overlay.confirmLabel
                    fill: ZelvoTheme.accent
                    KeyNavigation.left: laterBtn
                    KeyNavigation.down: thirdBtn.visible ? thirdBtn : null
                    onTap: overlay.confirm()
                }
            }
            ExitButton {
                id: thirdBtn
                objectName: "updateThirdBtn"
                visible: overlay.thirdLabel !== ""
                width: parent.width
                label: overlay.thirdLabel
                fill: ZelvoTheme.bgSecondary
                KeyNavigation.up: confirmBtn
                onTap: overlay.third()
            }
        }
    }
}
