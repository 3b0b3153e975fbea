pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The Discover row page: the whole row's switch, then one switch per card.
SettingsScaffold {
    id: page
    objectName: "discoverSection"
    title: AppStringsX.tr("discover_row")

    DiscoverSectionState { id: discover }

    SettingsSwitchTile {
        objectName: "discoverRowSwitch"
        autofocus: true
        icon: "dashboard_customize_outlined"
        iconColor: ZelvoTheme.accent
        title: AppStringsX.tr("show_discover_row")
        subtitle: AppStringsX.tr("show_discover_row_subtitle")
        checked: discover.rowShown
        onToggled: on => discover.setRowShown(on)
    }
    Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: ZelvoTheme.bgTertiary
    }
    ZelvoText {
        objectName: "discoverExplanation"
        width: parent ? parent.width - 32 : 0
        horizontalAlignment: Text.AlignLeft
        x: 16
        topPadding: 8
        bottomPadding: 8
        wrapMode: Text.Wrap
        textStyle: ZelvoTheme.bodySmall
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr("discover_row_description")
    }
    Repeater {
        model: discover.cards
        SettingsSwitchTile {
            id: card
            required property string cardId
            required icon
            required property string label
            required property bool labelLiteral
            required property string description
            required property bool descriptionLiteral
            required property bool cardOn
            objectName: "discoverCard_" + card.cardId
            iconColor: discover.rowShown ? ZelvoTheme.textSecondary : ZelvoTheme.textTertiary
            title: card.labelLiteral ? card.label : AppStringsX.tr(card.label)
            subtitle: card.descriptionLiteral ? card.description : AppStringsX.tr(card.description)
            checked: card.cardOn
            // Shows its state but does not change while the whole row is hidden.
            locked: !discover.rowShown
            onToggled: on => discover.setCardOn(card.cardId, on)
        }
    }
}
