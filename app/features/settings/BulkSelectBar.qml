pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The bar of selection mode: "3 of 120 selected", Select all and Select none, then Hide (n),
// Show (n) and Cancel. Hide and Show answer only while something is selected.
Column {
    id: bar

    required property BulkSelection selection
    property int total: 0
    property var selectAllAction: null
    property var selectNoneAction: null
    property var hideAction: null
    property var showAction: null
    property var cancelAction: null
    // Where Left from the rows lands.
    readonly property Item hideButton: hide

    readonly property int count: selection ? selection.count : 0
    readonly property real halfWidth: (width - 8) / 2
    readonly property real thirdWidth: (width - 16) / 3

    width: parent ? parent.width : implicitWidth
    spacing: 8

    ZelvoText {
        objectName: "selectionCount"
        width: bar.width
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textSecondary
        text: bar.count + " " + AppStringsX.tr("of") + " " + bar.total + " " + AppStringsX.tr("selected_lower")
    }
    Row {
        spacing: 8
        BulkActionButton {
            objectName: "selectAllButton"
            width: bar.halfWidth
            icon: "select_all"
            label: AppStringsX.tr("select_all")
            action: bar.selectAllAction
        }
        BulkActionButton {
            objectName: "selectNoneButton"
            width: bar.halfWidth
            icon: "deselect"
            label: AppStringsX.tr("select_none")
            action: bar.selectNoneAction
        }
    }
    Row {
        spacing: 8
        BulkActionButton {
            id: hide
            objectName: "hideSelectedButton"
            width: bar.thirdWidth
            icon: "visibility_off"
            label: AppStringsX.tr("hide_selected") + " (" + bar.count + ")"
            actionEnabled: bar.count > 0
            action: bar.hideAction
        }
        BulkActionButton {
            objectName: "showSelectedButton"
            width: bar.thirdWidth
            icon: "visibility"
            label: AppStringsX.tr("show_selected") + " (" + bar.count + ")"
            actionEnabled: bar.count > 0
            action: bar.showAction
        }
        BulkActionButton {
            objectName: "cancelSelectionButton"
            width: bar.thirdWidth
            icon: "close"
            label: AppStringsX.tr("cancel")
            action: bar.cancelAction
        }
    }
}
