pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Stands for a film's or series' detail page until those pages come: its name and "not
// available yet".
FocusScope {
    id: root

    property string titleText

    focus: true

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }
    EmptyState {
        objectName: "watchlistTitlePlaceholder"
        anchors.fill: parent
        icon: "movie"
        title: root.titleText
        message: AppStringsX.tr("not_available_yet")
    }
}
