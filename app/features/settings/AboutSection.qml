pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// Version, device id, the update check, the maker's pages, the licences and Delete my data.
SettingsScaffold {
    id: page
    objectName: "aboutSection"
    title: AppStringsX.tr("about")

    AboutSectionState {
        id: about
        onNotice: (text) => page.showNotice(text)
    }

    // Presses of the version, by OK or by mouse, count towards revealing the diagnostics
    // switch below it (the tile's state keeps the count). The row has no action of its own, so
    // its plain line sits in a frame that takes the focus and hears them.
    ZelvoFocusable {
        id: versionRow
        objectName: "appVersionRow"
        width: parent ? parent.width : 0
        height: versionLine.height
        radius: 8
        onTap: if (diagSlot.item && diagSlot.item.revealTap) diagSlot.item.revealTap()
        onFocusedChanged: if (focused) ScreenTrace.shown("aboutFocus", "appVersion")
        SettingsTile {
            id: versionLine
            width: versionRow.width
            icon: "info_outline"
            title: AppStringsX.tr("app_version")
            subtitle: about.version
        }
    }
    Loader {
        id: diagSlot
        objectName: "playbackDiagSlot"
        width: parent ? parent.width : 0
        source: SettingsKit.pageOf("playback_diag_tile")
    }
    SettingsTile {
        objectName: "checkUpdatesRow"
        icon: "system_update"
        title: AppStringsX.tr("check_for_updates")
        subtitle: AppStringsX.tr("check_for_updates_sub")
        wantsAutofocus: true
        action: () => about.checkForUpdates()
    }
    SettingsTile {
        objectName: "deviceIdRow"
        icon: "fingerprint"
        title: AppStringsX.trDevice("device_id")
        subtitle: about.deviceIdText
    }
    SettingsDivider {}
    SettingsTile {
        icon: "live_tv_outlined"
        title: AppStringsX.tr("what_is_zelvoview")
        subtitle: AppStringsX.tr("media_player_disclaimer")
        action: () => SettingsKit.open("disclaimer", page)
    }
    SettingsTile {
        icon: "privacy_tip_outlined"
        title: AppStringsX.tr("privacy_policy")
        action: () => about.openPrivacyPolicy()
    }
    SettingsTile {
        icon: "gavel_outlined"
        title: AppStringsX.tr("terms_of_use")
        action: () => about.openTerms()
    }
    SettingsTile {
        icon: "description_outlined"
        title: AppStringsX.tr("view_licenses")
        action: () => SettingsKit.open("licences", page)
    }
    SettingsDivider {}
    SettingsTile {
        objectName: "deleteMyDataRow"
        icon: "delete_outline"
        title: AppStringsX.tr("delete_my_data")
        subtitle: AppStringsX.tr("delete_my_data_subtitle")
        danger: true
        action: () => about.deleteMyData()
    }

    // While the service deletes, nothing else may happen: no Back, no press outside.
    Popup {
        objectName: "deletingIndicator"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: about.busy
        background: Item {}
        BusyIndicator {
            running: about.busy
            palette.dark: ZelvoTheme.accent
        }
    }
}
