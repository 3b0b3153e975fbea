pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Stands for a page that comes later, under the title of what opened it.
FocusScope {
    id: root

    property string titleKey: "not_available_yet"

    focus: true

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }
    EmptyState {
        objectName: "notAvailablePage"
        anchors.fill: parent
        icon: "handyman"
        title: AppStringsX.tr(root.titleKey)
        message: AppStringsX.tr("not_available_yet_body")
    }
}
