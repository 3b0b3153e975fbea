pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The libraries the program is built on, with their versions and licences.
SettingsScaffold {
    id: page
    objectName: "licencesPage"
    title: AppStringsX.tr("view_licenses")

    AboutSectionState { id: about }

    SettingsTile {
        icon: "info_outline"
        title: AppInfo.productName
        subtitle: AppStringsX.tr("version") + " " + about.version
    }
    ZelvoText {
        width: parent ? parent.width : 0
        topPadding: 8
        bottomPadding: 8
        leftPadding: 16
        rightPadding: 16
        // Stated, so that a right-to-left page mirrors it.
        horizontalAlignment: Text.AlignLeft
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr("licenses_intro")
    }
    Repeater {
        model: about.libraries
        SettingsTile {
            required property var modelData
            objectName: "library_" + modelData.name
            icon: "code"
            title: modelData.name + (modelData.version !== "" ? " " + modelData.version : "")
            subtitle: modelData.licence
        }
    }
}
