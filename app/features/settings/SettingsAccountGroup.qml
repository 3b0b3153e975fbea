pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

SettingsScaffold {
    id: group
    objectName: "settingsAccountGroup"
    title: AppStringsX.tr("settings_account")

    SettingsTreeState { id: tree }

    SettingsTile {
        objectName: "deviceNameRow"
        icon: "tv_outlined"
        title: tree.deviceNameTitle
        subtitle: tree.deviceNameSubtitle
        wantsAutofocus: true
        action: () => SettingsKit.open("device_name", group)
    }
    SettingsTile {
        objectName: "accountDeviceRow"
        icon: "qr_code_2"
        title: AppStringsX.tr("account_device")
        action: () => SettingsKit.open("link_device", group)
    }
    SettingsTile {
        objectName: "parentalRow"
        icon: "shield_outlined"
        title: AppStringsX.tr("parental_controls")
        subtitle: tree.parentalSubtitle
        action: () => SettingsKit.open("parental", group)
    }
}
