pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The root of the settings tree. The shell names the activity "Settings" when it opens it.
SettingsScaffold {
    id: screen
    objectName: "settingsScreen"

    title: AppStringsX.tr("settings")
    // It traces itself, relabelled or not.
    traceName: ""
    property bool traced: false
    Component.onCompleted: {
        ScreenTrace.shown("settings", title)
        traced = true
    }
    // A new interface language relabels the page in place.
    onTitleChanged: if (traced) ScreenTrace.shown("settings", title)

    SettingsTreeState { id: tree }

    function open(route: string) { SettingsKit.open(route, screen) }

    SettingsTile {
        objectName: "settingsAccountRow"
        icon: "person_outline"
        title: AppStringsX.tr("settings_account")
        subtitle: tree.accountSubtitle
        wantsAutofocus: true
        action: () => screen.open("account_group")
    }
    SettingsTile {
        objectName: "settingsContentRow"
        icon: "playlist_play"
        title: AppStringsX.tr("settings_content")
        subtitle: tree.contentSubtitle
        action: () => screen.open("content_group")
        onSubtitleChanged: if (subtitle !== "") ScreenTrace.shown("settingsContentRow", subtitle)
    }
    SettingsTile {
        objectName: "settingsFriendsRow"
        icon: "group_outlined"
        title: AppStringsX.tr("friends")
        subtitle: AppStringsX.tr("friends_subtitle")
        badgeCount: tree.friendRequests
        action: () => screen.open("friends")
    }
    SettingsTile {
        objectName: "settingsLinkDevicesRow"
        icon: "devices_other"
        title: AppStringsX.tr("link_devices")
        subtitle: AppStringsX.tr("link_devices_sub")
        action: () => screen.open("linked_devices")
    }
    SettingsTile {
        objectName: "settingsClearHistoryRow"
        icon: "history_toggle_off"
        title: AppStringsX.tr("clear_history")
        subtitle: AppStringsX.tr("clear_history_sub")
        action: () => screen.open("clear_history")
    }
    SettingsTile {
        objectName: "settingsThemeRow"
        icon: "palette_outlined"
        title: AppStringsX.tr("theme")
        subtitle: tree.themeName
        action: () => screen.open("theme")
    }
    SettingsTile {
        objectName: "settingsPlaybackRow"
        icon: "play_circle_outline"
        title: AppStringsX.tr("playback")
        subtitle: AppStringsX.tr("settings_playback_sub")
        action: () => screen.open("playback")
    }
    SettingsTile {
        objectName: "settingsAppearanceRow"
        icon: "palette_outlined"
        title: AppStringsX.tr("settings_appearance")
        subtitle: AppStringsX.tr("settings_appearance_sub")
        action: () => screen.open("appearance_group")
    }
    SettingsTile {
        objectName: "settingsNetworkRow"
        icon: "network_check"
        title: AppStringsX.tr("settings_network")
        subtitle: AppStringsX.tr("settings_network_sub")
        action: () => screen.open("connection")
    }
    SettingsTile {
        objectName: "settingsSystemRow"
        icon: "tune"
        title: AppStringsX.tr("settings_system")
        subtitle: tree.versionText
        action: () => screen.open("system_group")
    }
}
