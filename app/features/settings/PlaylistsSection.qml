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

    BusyIndicator {
        objectName: "playlistsLoading"
        visible: controller.loading
        running: visible
        x: parent ? (parent.width - width) / 2 : 0
    }
    ZelvoText {
        objectName: "playlistsError"
        visible: controller.errorText !== ""
        width: parent ? parent.width : 0
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        // Stated, so a right-to-left page mirrors it: an implicit one follows each text's own
        // direction, and the English fallbacks would stay at the left.
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.bodyMedium
        text: controller.errorText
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
                anchors.left: parent.left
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

    SettingsDivider {
        objectName: "offHereDivider"
        visible: controller.offHereHeading !== ""
    }
    ZelvoText {
        objectName: "offHereHeading"
        visible: text !== ""
        width: parent ? parent.width : 0
        leftPadding: 16
        rightPadding: 16
        bottomPadding: 8
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        textStyle: ZelvoTheme.titleMedium
        color: ZelvoTheme.textSecondary
        text: controller.offHereHeading
    }
    Repeater {
        model: controller.offHere
        delegate: SettingsTile {
            required property var modelData
            objectName: "offHereRow_" + modelData.id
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

    // The playlist's menu beside its "more" button, on the page's inner side and inside the
    // window. It is registered with the navigator while open, so Back closes it, not the page,
    // and the button has the focus again afterwards.
    Popup {
        id: menu
        objectName: "playlistMenu"

        property string playlistId
        property var actions: []
        property Item anchorItem: null
        readonly property Navigator navigator: DetailMetrics.rootNavigator()

        function openFor(id: string, actions: var, anchor: Item) {
            menu.playlistId = id
            menu.actions = actions
            menu.anchorItem = anchor
            menu.open()
        }

        parent: Overlay.overlay
        modal: true
        focus: true
        padding: 8
        width: Math.round(340 * ZelvoTheme.textScale)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { color: ZelvoTheme.bgSecondary; radius: 8 }

        QtObject {
            id: menuDismisser
            function close() { menu.close() }
        }

        onAboutToShow: {
            const anchor = menu.anchorItem
            if (!anchor)
                return
            const at = anchor.mapToItem(null, AppStringsX.rightToLeft ? 0 : anchor.width - menu.width, anchor.height)
            const room = parent ? parent.width : menu.width
            const tall = parent ? parent.height : menu.height
            menu.x = Math.max(8, Math.min(at.x, room - menu.width - 8))
            menu.y = Math.max(8, Math.min(at.y + 4, tall - menu.height - 8))
        }
        onOpened: {
            if (menu.navigator)
                menu.navigator.addDialog(menuDismisser)
            if (entries.count > 0)
                entries.itemAt(0).forceActiveFocus()
        }
        onClosed: {
            if (menu.navigator)
                menu.navigator.removeDialog(menuDismisser)
            if (menu.anchorItem && menu.anchorItem.visible)
                menu.anchorItem.forceActiveFocus()
        }

        // The overlay lies outside the mirrored root, so the entries mirror on their own.
        contentItem: Column {
            LayoutMirroring.enabled: AppStringsX.rightToLeft
            LayoutMirroring.childrenInherit: true

            Repeater {
                id: entries
                model: menu.actions
                delegate: SettingsTile {
                    required property string modelData
                    required property int index
                    readonly property var labels: ({ activate: "set_active", edit: "edit",
                                                     remove_here: "remove_this_device", delete: "delete_from_account" })
                    objectName: "playlistMenuEntry_" + modelData
                    // The page's arrows do not reach the overlay: the entries lead to each other.
                    KeyNavigation.up: index > 0 ? entries.itemAt(index - 1) : null
                    KeyNavigation.down: entries.count > index + 1 ? entries.itemAt(index + 1) : null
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

        // Mirrored on its own, as the menu is.
        contentItem: Column {
            spacing: 12
            LayoutMirroring.enabled: AppStringsX.rightToLeft
            LayoutMirroring.childrenInherit: true
            ZelvoText {
                width: parent.width
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleLarge
                text: AppStringsX.tr("enter_pin")
            }
            ZelvoText {
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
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
                horizontalAlignment: Text.AlignLeft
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
