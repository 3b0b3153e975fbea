pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Stands for a settings page that comes later, under the title of the row that opens it.
SettingsScaffold {
    property string titleKey: "not_available_yet"

    title: AppStringsX.tr(titleKey)

    EmptyState {
        objectName: "settingsNotAvailable"
        width: parent ? parent.width : 0
        height: 360
        icon: "handyman"
        title: AppStringsX.tr("not_available_yet")
        message: AppStringsX.tr("not_available_yet_body")
    }
}
