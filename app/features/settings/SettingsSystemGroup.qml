pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

SettingsScaffold {
    id: group
    objectName: "settingsSystemGroup"
    title: AppStringsX.tr("settings_system")

    SettingsTreeState { id: tree }

    SettingsTile {
        objectName: "aboutRow"
        icon: "info_outline"
        title: AppStringsX.tr("about")
        subtitle: tree.versionText
        wantsAutofocus: true
        action: () => SettingsKit.open("about", group)
    }
    SettingsTile {
        objectName: "advancedRow"
        icon: "tune"
        title: AppStringsX.tr("advanced")
        subtitle: AppStringsX.tr("advanced_subtitle")
        action: () => SettingsKit.open("advanced", group)
    }
}
