pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The playlists of this device and the account's others; PlaylistsSectionController holds the
// rules and asks the confirmations itself.
SettingsScaffold {
    id: page

    title: AppStringsX.tr("playlists")

    PlaylistsSectionController {
        id: controller
        onNotice: (text) => page.showNotice(text)
        onRestartRequested: RestartWidget.restart(page)
        onEditRequested: (playlistId, accountPin) => {
            const nav = DetailMetrics.rootNavigator()
            if (nav)
                nav.push(SettingsKit.pageOf("add_playlist"),
                         { isFromShell: true, showBack: true, playlistId: playlistId, accountPin: accountPin })
        }
        // The account's PIN check passes everything until the account library exists.
        onPinRequested: controller.cancelPin()
    }

    Repeater {
        model: controller.rows
        delegate: SettingsTile {
            required property var modelData
            required property int index
            wantsAutofocus: index === 0
            icon: modelData.active ? "radio_button_checked" : "radio_button_unchecked"
            title: modelData.name
            subtitle: modelData.expiry !== "" ? modelData.subtitle + "\n" + modelData.expiry : modelData.subtitle
            action: () => {
                if (!modelData.active)
                    controller.select(modelData.id)
            }
            Keys.onMenuPressed: menu.openFor(modelData.id, modelData.actions, this)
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
        action: () => {
            const nav = DetailMetrics.rootNavigator()
            if (nav)
                nav.push(SettingsKit.pageOf("add_playlist"), { isFromShell: true, showBack: true })
        }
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
}
