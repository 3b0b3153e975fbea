pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// Stands for a title's detail page until it exists: the title's name and "not available yet".
FocusScope {
    id: root

    property string title

    focus: true
    Component.onCompleted: ScreenTrace.shown("titlePage", root.title)

    Rectangle {
        anchors.fill: parent
        color: ZelvoTheme.bgPrimary
    }
    EmptyState {
        objectName: "titleNotAvailablePage"
        anchors.fill: parent
        icon: "movie"
        // The provider's name of the title; EmptyState draws plain text.
        title: root.title
        message: AppStringsX.tr("not_available_yet")
    }
}
