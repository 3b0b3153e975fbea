pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Stands for a page of the Live tab that comes later.
FocusScope {
    id: root

    property string titleKey: "not_available_yet"

    focus: true

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }
    EmptyState {
        objectName: "liveNotAvailablePage"
        anchors.fill: parent
        icon: "handyman"
        title: AppStringsX.tr(root.titleKey)
        message: AppStringsX.tr("not_available_yet_body")
    }
}
