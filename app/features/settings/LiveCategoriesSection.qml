// Not a bound-component file: Qt 6.4 refuses a Loader a bound component.
import QtQuick
import QtQuick.Controls
import ZelvoView

// "Live TV categories"; its rules are LiveCategoriesSectionState's. Selection mode shows the
// same categories as tick rows, built as other delegates so the two modes share nothing.
SettingsScaffold {
    id: page
    objectName: "liveCategoriesSection"

    readonly property LiveCategoriesSectionState sectionModel: sectionState
    readonly property bool selecting: sectionState.selection.active
    readonly property bool ready: sectionState.listState === LiveCategoriesSectionState.Ready

    title: AppStringsX.tr("live_tv_categories")

    // Every category has its slot, but a row is built only once it comes within a screen of
    // the view: a playlist may list thousands of categories. Focus moves and scrolls row by
    // row, so the row below the focused one is always built.
    readonly property real rowHeight: 60
    function nearView(slot: Item): bool {
        const view = page.list
        const top = slot.y
        return top + slot.height > view.contentY - view.height && top < view.contentY + 2 * view.height
    }

    LiveCategoriesSectionState { id: sectionState }

    header: [
        ZelvoText {
            objectName: "liveCategoriesDescription"
            visible: !page.selecting
            x: 16
            width: page.width - 32
            height: visible ? implicitHeight + 8 : 0
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            textStyle: ZelvoTheme.bodyMedium
            color: ZelvoTheme.textSecondary
            // Stated, so a right-to-left page mirrors it (the English fallbacks would keep to
            // the left).
            horizontalAlignment: Text.AlignLeft
            text: AppStringsX.tr("live_categories_description")
        },
        Column {
            visible: page.selecting
            x: 16
            width: page.width - 32
            height: visible ? implicitHeight + 8 : 0
            spacing: 8
            BulkSelectBar {
                id: selectBar
                objectName: "categorySelectBar"
                selection: sectionState.selection
                total: page.ready ? sectionState.rows.count : 0
                selectAllAction: () => sectionState.selectAllListed()
                selectNoneAction: () => sectionState.selection.selectNone()
                hideAction: () => sectionState.requestHideSelected()
                showAction: () => sectionState.requestShowSelected()
                cancelAction: () => sectionState.selection.cancel()
            }
            ZelvoText {
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                horizontalAlignment: Text.AlignLeft
                text: AppStringsX.tr("bulk_hint")
            }
        }
    ]

    BusyIndicator {
        objectName: "categoriesLoading"
        visible: sectionState.listState === LiveCategoriesSectionState.Loading
        x: parent ? (parent.width - width) / 2 : 0
        running: visible
    }
    ZelvoText {
        objectName: "categoriesError"
        visible: sectionState.listState === LiveCategoriesSectionState.Failed
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        textStyle: ZelvoTheme.bodyMedium
        text: sectionState.errorText
    }

    BulkVisibilityBar {
        objectName: "categoriesBar"
        visible: page.ready && !page.selecting
        hideAllAction: () => sectionState.requestHideAll()
        showAllAction: () => sectionState.requestShowAll()
        selectAction: sectionState.selectOffered ? (() => sectionState.beginSelection()) : null
    }

    Repeater {
        objectName: "categoryRows"
        model: page.ready && !page.selecting ? sectionState.rows : null
        Item {
            id: slot
            required property int index
            required property string itemId
            required property string name
            required property bool shown
            readonly property int rowCount: sectionState.rows.count
            readonly property Item row: rowLoader.item
            objectName: "categorySlot"
            width: parent ? parent.width : 0
            height: page.rowHeight

            Loader {
                id: rowLoader
                anchors.fill: parent
                active: page.nearView(slot) || status === Loader.Ready
                // The row is built after the page, when the autofocus of its own would find
                // the page's focus taken already.
                onLoaded: if (slot.index === 0) item.nameStop.forceActiveFocus()
                sourceComponent: LiveCategoryRow {
                    objectName: "categoryRow"
                    name: slot.name
                    shown: slot.shown
                    autofocusName: slot.index === 0
                    open: () => sectionState.openCategory(slot.itemId, slot.name)
                    toggle: (on) => sectionState.toggle(slot.itemId, on)
                    moveUp: slot.index > 0 ? (() => sectionState.up(slot.itemId)) : null
                    moveDown: slot.index < slot.rowCount - 1 ? (() => sectionState.down(slot.itemId)) : null
                }
            }
        }
    }

    Repeater {
        objectName: "categorySelectRows"
        model: page.ready && page.selecting ? sectionState.rows : null
        Item {
            id: selectSlot
            required property int index
            required property string itemId
            required property string name
            width: parent ? parent.width : 0
            height: page.rowHeight

            Loader {
                anchors.fill: parent
                active: page.nearView(selectSlot) || status === Loader.Ready
                onLoaded: if (selectSlot.index === 0) item.forceActiveFocus()
                sourceComponent: BulkSelectRow {
                    objectName: "categorySelectRow"
                    label: selectSlot.name
                    autofocus: selectSlot.index === 0
                    selected: sectionState.selection.revision >= 0 && sectionState.selection.isSelected(selectSlot.itemId)
                    onToggled: sectionState.selection.toggle(selectSlot.itemId)
                    onLeftPressed: selectBar.hideButton.forceActiveFocus()
                }
            }
        }
    }

    SettingsDivider { visible: !page.selecting }

    Item {
        id: hiddenTile
        objectName: "hiddenChannelsTile"
        visible: !page.selecting
        width: parent ? parent.width : 0
        height: Math.max(56, hiddenTexts.implicitHeight + 24)

        ZelvoIcon {
            id: eye
            // Anchored, not placed: a right-to-left page mirrors anchors only.
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: "visibility"
            size: 24
            color: ZelvoTheme.textSecondary
        }
        Column {
            id: hiddenTexts
            anchors.left: eye.right
            anchors.leftMargin: 16
            anchors.right: unhide.visible ? unhide.left : parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            ZelvoText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleLarge
                text: AppStringsX.tr("hidden_channels")
            }
            ZelvoText {
                objectName: "hiddenChannelsSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textSecondary
                text: sectionState.hiddenChannelsSubtitle
            }
        }
        ZelvoFocusable {
            id: unhide
            objectName: "unhideAllButton"
            visible: sectionState.hiddenChannelCount > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: unhideLabel.implicitWidth + 24
            height: 40
            radius: 8
            scaleOnFocus: false
            onTap: sectionState.requestUnhideAllChannels()
            ZelvoText {
                id: unhideLabel
                anchors.centerIn: parent
                textFormat: Text.PlainText
                textStyle: ZelvoTheme.titleMedium
                color: ZelvoTheme.accent
                text: AppStringsX.tr("unhide_all")
            }
        }
    }
}
