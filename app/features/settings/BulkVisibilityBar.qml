pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// "Hide all" and "Show all" side by side, and "Select" when the page offers selection. The
// page's actions ask their own confirmation; Select runs at once.
Row {
    id: bar

    property var hideAllAction: null
    property var showAllAction: null
    // Null: no Select button.
    property var selectAction: null

    readonly property bool hasSelect: typeof selectAction === "function"
    readonly property int buttons: hasSelect ? 3 : 2
    readonly property real buttonWidth: (width - spacing * (buttons - 1)) / buttons

    width: parent ? parent.width : implicitWidth
    spacing: 8

    BulkButton {
        objectName: "hideAllButton"
        width: bar.buttonWidth
        icon: "visibility_off"
        label: AppStringsX.tr("hide_all")
        onTap: if (typeof bar.hideAllAction === "function") bar.hideAllAction()
    }
    BulkButton {
        objectName: "showAllButton"
        width: bar.buttonWidth
        icon: "visibility"
        label: AppStringsX.tr("show_all")
        onTap: if (typeof bar.showAllAction === "function") bar.showAllAction()
    }
    BulkButton {
        objectName: "selectButton"
        visible: bar.hasSelect
        width: bar.buttonWidth
        icon: "checklist"
        label: AppStringsX.tr("select_items")
        onTap: if (bar.hasSelect) bar.selectAction()
    }
}
