pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The Home layout page: the belts in the user's order, each with its arrows and its switch,
// then the reset.
SettingsScaffold {
    id: page
    objectName: "homeLayoutSection"
    title: AppStringsX.tr("home_layout")
    header: ZelvoText {
        x: 16
        width: page.width - 32
        // Stated, so a right-to-left page mirrors it (the English fallbacks would keep to the left).
        horizontalAlignment: Text.AlignLeft
        bottomPadding: 8
        wrapMode: Text.Wrap
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr("home_layout_description")
    }

    HomeLayoutSectionState {
        id: layout
        // Focus follows the moved belt once its row stands in the new place.
        onFocusArrow: (belt, arrow) => Qt.callLater(() => page.focusArrowOf(belt, arrow))
    }

    function rowOf(belt: int): Item {
        for (let i = 0; i < belts.count; ++i) {
            const row = belts.itemAt(i)
            if (row && row.belt === belt)
                return row
        }
        return null
    }
    function focusArrowOf(belt: int, arrow: string) {
        const row = rowOf(belt)
        if (!row)
            return
        const up = row.canMoveUp ? row.upArrow : null
        const down = row.canMoveDown ? row.downArrow : null
        DpadFocus.moveFocusFirst(arrow === "up" ? [up, down] : [down, up])
    }

    Repeater {
        id: belts
        model: layout.rows
        Item {
            id: row
            required property int belt
            required property string labelKey
            required property bool shown
            required property bool canMoveUp
            required property bool canMoveDown
            required property bool first
            readonly property Item upArrow: up
            readonly property Item downArrow: down
            objectName: "homeBelt_" + belt
            width: parent ? parent.width : 0
            height: 56

            ZelvoText {
                objectName: "beltLabel"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.right: up.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                // Stated, so a right-to-left page mirrors it (the English fallbacks would keep to the left).
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleMedium
                color: row.shown ? "white" : ZelvoTheme.textTertiary
                text: AppStringsX.tr(row.labelKey)
            }
            BeltMoveButton {
                id: up
                objectName: "beltUp"
                anchors.right: down.left
                anchors.verticalCenter: parent.verticalCenter
                icon: "arrow_upward"
                enabledMove: row.canMoveUp
                autofocus: row.first && row.canMoveUp
                tooltip: AppStringsX.tr("move_up")
                onTap: layout.moveUp(row.belt)
            }
            BeltMoveButton {
                id: down
                objectName: "beltDown"
                anchors.right: stop.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                icon: "arrow_downward"
                enabledMove: row.canMoveDown
                autofocus: row.first && !row.canMoveUp && row.canMoveDown
                tooltip: AppStringsX.tr("move_down")
                onTap: layout.moveDown(row.belt)
            }
            // The switch itself takes neither pointer nor focus: this stop flips it.
            ZelvoFocusable {
                id: stop
                objectName: "beltSwitch"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 64
                height: 48
                radius: 24
                onTap: layout.setVisible(row.belt, !row.shown)
                SettingsSwitch {
                    anchors.centerIn: parent
                    checked: row.shown
                }
            }
        }
    }

    SettingsDivider {}

    SettingsTile {
        objectName: "homeLayoutReset"
        icon: "restart_alt"
        title: AppStringsX.tr("reset_to_default")
        subtitle: AppStringsX.tr("reset_to_default_hint")
        action: () => layout.reset()
    }
}
