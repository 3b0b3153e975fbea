pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

SettingsScaffold {
    id: group
    objectName: "settingsAppearanceGroup"
    title: AppStringsX.tr("settings_appearance")

    SettingsTreeState { id: tree }

    function open(route: string) { SettingsKit.open(route, group) }

    SettingsTile {
        icon: "dashboard_customize_outlined"
        title: AppStringsX.tr("home_layout")
        subtitle: AppStringsX.tr("home_layout_subtitle")
        wantsAutofocus: true
        action: () => group.open("home_layout")
    }
    SettingsTile {
        icon: "auto_awesome"
        title: AppStringsX.tr("discover_row")
        subtitle: AppStringsX.tr("discover_row_subtitle")
        action: () => group.open("discover")
    }
    SettingsTile {
        icon: "palette_outlined"
        title: AppStringsX.tr("display")
        subtitle: AppStringsX.tr("display_subtitle")
        action: () => group.open("display")
    }
    SettingsTile {
        objectName: "keyboardRow"
        icon: "keyboard_alt_outlined"
        title: AppStringsX.tr("keyboard")
        subtitle: tree.keyboardSubtitle
        action: () => tree.toggleKeyboard()
    }
    SettingsTile {
        objectName: "clockRow"
        icon: "schedule_outlined"
        title: AppStringsX.tr("clock")
        subtitle: tree.clockSubtitle
        action: () => tree.toggleClock()
    }
    SettingsTile {
        objectName: "temperatureRow"
        icon: "thermostat_outlined"
        title: AppStringsX.tr("temperature_unit")
        subtitle: tree.temperatureSubtitle
        action: () => tree.toggleTemperature()
    }
    SettingsTile {
        objectName: "languageRow"
        icon: "language"
        title: AppStringsX.tr("language")
        subtitle: AppStringsX.tr("language_subtitle")
        action: () => group.open("language")
    }
}
