pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The playlists of this device and the account's others; PlaylistsSectionController holds the
// rules and asks the confirmations itself.
SettingsScaffold {
    id: page
    objectName: "playlistsSection"

    title: AppStringsX.tr("playlists")

    PlaylistsSectionController {
        id: controller
        onNotice: (text) => page.showNotice(text)
        onRestartRequested: RestartWidget.restart(page)
        onEditRequested: (playlistId, accountPin) => controller.openForm(playlistId, accountPin)
        onPinRequested: (errorText, waitSeconds) => pinDialog.ask(errorText, waitSeconds)
    }

    Repeater {
        model: controller.rows
        delegate: Item {
            id: playlistRow
            required property var modelData
            required property int index
            readonly property var expiryColours: [ZelvoTheme.textSecondary, "#FFB020", row.dangerColor]

            objectName: "playlistRow_" + modelData.id
            width: parent ? parent.width : 0
            height: row.height

            SettingsTile {
                id: row
                width: parent.width - more.width - 8
                icon: playlistRow.modelData.active ? "radio_button_checked" : "radio_button_unchecked"
                title: playlistRow.modelData.name
                subtitle: playlistRow.modelData.subtitle
                detail: playlistRow.modelData.expiry
                detailColor: playlistRow.expiryColours[playlistRow.modelData.expiryTone] || ZelvoTheme.textSecondary
                action: () => {
                    if (!playlistRow.modelData.active)
                        controller.select(playlistRow.modelData.id)
                }
                KeyNavigation.right: more
                Keys.onMenuPressed: menu.openFor(playlistRow.modelData.id, playlistRow.modelData.actions, more)
            }
            NavIconButton {
                id: more
                objectName: "playlistMore_" + playlistRow.modelData.id
                anchors.right: parent.right
                icon: "more_vert"
                tip: AppStringsX.tr("more")
                autofocus: playlistRow.index === 0
                KeyNavigation.left: row
                onTap: menu.openFor(playlistRow.modelData.id, playlistRow.modelData.actions, more)
                Keys.onMenuPressed: menu.openFor(playlistRow.modelData.id, playlistRow.modelData.actions, more)
            }
        }
    }

    Repeater {
        model: controller.offHere
        delegate: SettingsTile {
            required property var modelData
            icon: "add"
            title: modelData.name
            subtitle: modelData.subtitle
            action: () => controller.useOnThisDevice(modelData.id)
        }
    }

    SettingsDivider {}
    SettingsTile {
        icon: "playlist_add"
        title: AppStringsX.tr("add_playlist")
        action: () => controller.openForm("", "")
    }
    SettingsTile {
        icon: "live_tv"
        title: AppStringsX.tr("tv_guides")
        subtitle: AppStringsX.tr("tv_guides_subtitle")
        action: () => SettingsKit.open("epg_sources", page)
    }

    Popup {
        id: menu

        property string playlistId
        property var actions: []

        function openFor(id: string, actions: var, anchor: Item) {
            menu.playlistId = id
            menu.actions = actions
            menu.parent = anchor
            menu.open()
        }

        focus: true
        padding: 8
        background: Rectangle { color: ZelvoTheme.bgSecondary; radius: 8 }

        Column {
            Repeater {
                model: menu.actions
                delegate: SettingsTile {
                    required property string modelData
                    readonly property var labels: ({ activate: "set_active", edit: "edit",
                                                     remove_here: "remove_this_device", delete: "delete_from_account" })
                    height: 48
                    title: AppStringsX.tr(labels[modelData])
                    danger: modelData === "delete"
                    action: () => {
                        menu.close()
                        controller.act(menu.playlistId, modelData)
                    }
                }
            }
        }
    }

    // The account's playlist PIN. While a wait for too many wrong answers runs, Unlock waits too.
    Popup {
        id: pinDialog

        property string errorText: ""
        property int waitLeft: 0
        property bool answered: false

        function ask(errorText: string, waitSeconds: int) {
            pinDialog.errorText = errorText
            pinDialog.waitLeft = waitSeconds
            pinDialog.open()
        }
        function unlock() {
            if (pinDialog.waitLeft > 0)
                return
            pinDialog.answered = true
            const typed = pinField.text
            pinDialog.close()
            controller.answerPin(typed)
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(460, (parent ? parent.width : 460) - 48)
        modal: true
        focus: true
        padding: 24
        closePolicy: Popup.CloseOnEscape

        onOpened: {
            answered = false
            pinField.text = ""
            pinField.forceActiveFocus()
            ScreenTrace.shown("playlistPin", AppStringsX.tr("enter_pin"))
        }
        onClosed: {
            pinField.text = ""
            if (!answered)
                controller.cancelPin()
        }

        Timer {
            running: pinDialog.visible && pinDialog.waitLeft > 0
            interval: 1000
            repeat: true
            onTriggered: pinDialog.waitLeft -= 1
        }

        background: Rectangle { color: ZelvoTheme.bgSecondary; radius: 12 }

        contentItem: Column {
            spacing: 12
            ZelvoText {
                width: parent.width
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleLarge
                text: AppStringsX.tr("enter_pin")
            }
            ZelvoText {
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodyMedium
                color: ZelvoTheme.textSecondary
                text: AppStringsX.tr("playlist_protected_pin")
            }
            TextField {
                id: pinField
                objectName: "playlistPinField"
                font.family: ZelvoTheme.bodyLarge.family
                font.pixelSize: ZelvoTheme.bodyLarge.pixelSize
                width: 220
                placeholderText: "••••"
                echoMode: TextInput.Password
                passwordCharacter: "•"
                maximumLength: 4
                inputMethodHints: Qt.ImhDigitsOnly
                horizontalAlignment: TextInput.AlignHCenter
                KeyNavigation.down: unlockButton
                onAccepted: pinDialog.unlock()
            }
            ZelvoText {
                objectName: "playlistPinError"
                readonly property string waitText: pinDialog.waitLeft > 0 ? controller.pinWaitText(pinDialog.waitLeft) : ""
                visible: text !== ""
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: "#E53935"
                text: waitText !== "" ? waitText : pinDialog.errorText
            }
            Row {
                spacing: 12
                ZelvoDialogButton {
                    objectName: "pinCancelButton"
                    label: AppStringsX.tr("cancel")
                    onTap: pinDialog.close()
                }
                ZelvoDialogButton {
                    id: unlockButton
                    objectName: "pinUnlockButton"
                    enabled: pinDialog.waitLeft <= 0
                    label: AppStringsX.tr("unlock")
                    onTap: pinDialog.unlock()
                }
            }
        }
    }
}
