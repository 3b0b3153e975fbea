pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The film or series categories page: the bar that hides or shows them all, then one row per
// category with its arrows and its switch. Its wrappers set the kind.
SettingsScaffold {
    id: page
    property alias kind: section.kind
    objectName: "categoryVisibilitySection"
    title: AppStringsX.tr(section.titleKey)
    header: ZelvoText {
        x: 16
        width: page.width - 32
        // Stated, so a right-to-left page mirrors it (the English fallbacks would keep to the left).
        horizontalAlignment: Text.AlignLeft
        bottomPadding: 8
        wrapMode: Text.Wrap
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr(section.descriptionKey)
    }

    CategoryVisibilitySectionState { id: section }

    BusyIndicator {
        objectName: "categoriesLoading"
        visible: section.status === CategoryVisibilitySectionState.Loading
        running: visible
        x: (parent ? parent.width - width : 0) / 2
    }
    ZelvoText {
        objectName: "categoriesMessage"
        visible: section.status === CategoryVisibilitySectionState.Failed
                 || section.status === CategoryVisibilitySectionState.Empty
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        topPadding: 24
        textStyle: ZelvoTheme.bodyLarge
        text: section.status === CategoryVisibilitySectionState.Failed ? section.errorText : AppStringsX.tr("no_categories")
    }
    BulkVisibilityBar {
        objectName: "categoriesBar"
        visible: section.status === CategoryVisibilitySectionState.Ready
        hideAllAction: () => section.askHideAll()
        showAllAction: () => section.askShowAll()
    }
    Repeater {
        model: section.rows
        LiveCategoryRow {
            id: row
            required property string categoryId
            required property string subtitleKey
            required property bool autofocus
            required property bool canMoveUp
            required property bool canMoveDown
            required property bool hasArrows
            objectName: "category_" + categoryId
            subtitle: AppStringsX.tr(row.subtitleKey)
            autofocusName: row.autofocus
            open: () => section.toggle(row.categoryId)
            toggle: shown => section.toggle(row.categoryId)
            moveUp: row.hasArrows && row.canMoveUp ? () => section.moveUp(row.categoryId) : null
            moveDown: row.hasArrows && row.canMoveDown ? () => section.moveDown(row.categoryId) : null
        }
    }
}
