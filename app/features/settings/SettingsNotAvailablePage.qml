pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Stands for a settings page that comes later.
SettingsScaffold {
    title: AppStringsX.tr("not_available_yet")

    EmptyState {
        objectName: "settingsNotAvailable"
        width: parent ? parent.width : 0
        height: 360
        icon: "handyman"
        title: AppStringsX.tr("not_available_yet")
        message: AppStringsX.tr("not_available_yet_body")
    }
}
