pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The narrow Live layout's category choice, in one of two parts: the chips row (the playlist
// selector first when given, then Recent, All, Favourites and Shared) or the dropdown that
// opens the searchable picker sheet of every group and category. Choices go out through
// entrySelected; the strip only shows which selection is current.
//
//     CategoryChipStrip { part: CategoryChipStrip.Dropdown; selectedId: screen.railSelection
//                         onEntrySelected: (id, label) => screen.selectCategory(id, label) }
FocusScope {
    id: strip

    enum Part { Chips, Dropdown }

    // "" for All.
    property string selectedId
    // The Live screen's mode index; no chip here changes the mode.
    property int mode: 0
    property int part: CategoryChipStrip.Chips
    // Shown first in the chips row.
    property Component playlistSelector: null
    // Unseen shared channels, on the shared chip.
    property int sharedBadge: 0
    readonly property CategoryChipStripState controller: stripState

    signal entrySelected(string id, string label)
    signal modeRequested(int mode)

    implicitHeight: 36
    implicitWidth: part === CategoryChipStrip.Chips ? chipsRow.implicitWidth : 240

    CategoryChipStripState {
        id: stripState
        view: strip
        selectedId: strip.selectedId
        sharedBadge: strip.sharedBadge
        onEntrySelected: (id, label) => strip.entrySelected(id, label)
    }

    Flickable {
        id: chipsView
        objectName: "stripChips"
        visible: strip.part === CategoryChipStrip.Chips
        anchors.fill: parent
        contentWidth: chipsRow.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Row {
            id: chipsRow
            height: parent.height
            spacing: 8

            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: strip.playlistSelector !== null
                sourceComponent: strip.playlistSelector
            }
            Repeater {
                model: stripState.chips
                delegate: StripChip {
                    required property var modelData
                    required property int index
                    anchors.verticalCenter: parent?.verticalCenter
                    label: modelData.label
                    icon: modelData.icon
                    iconOnly: modelData.iconOnly
                    selected: modelData.selected
                    badge: modelData.badge
                    onTap: stripState.chooseChip(index)
                }
            }
        }
    }

    ZelvoFocusable {
        id: dropdown
        objectName: "stripDropdown"
        visible: strip.part === CategoryChipStrip.Dropdown
        anchors.fill: parent
        radius: 18
        showRing: true
        scaleOnFocus: false
        onTap: stripState.openPicker()

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: stripState.dropdownSelected ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
        }
        Row {
            x: 16
            width: parent.width - 24
            height: parent.height
            spacing: 4

            ZelvoText {
                objectName: "dropdownText"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28
                textStyle: stripState.dropdownSelected ? ZelvoTheme.titleMedium : ZelvoTheme.bodyMedium
                color: stripState.dropdownSelected ? ZelvoTheme.onAccent : ZelvoTheme.textSecondary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: stripState.dropdownText
            }
            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "arrow_drop_down"
                size: 24
                color: stripState.dropdownSelected ? "white" : ZelvoTheme.textSecondary
            }
        }
    }

    // One pill of the chips row.
    component StripChip: ZelvoFocusable {
        id: chip

        required property string label
        property string icon
        property bool iconOnly: false
        property bool selected: false
        property int badge: 0
        readonly property color tone: selected ? ZelvoTheme.onAccent : ZelvoTheme.textSecondary

        objectName: "stripChip"
        radius: 18
        showRing: true
        scaleOnFocus: false
        implicitHeight: 36
        implicitWidth: chipContent.implicitWidth + 28

        Rectangle {
            anchors.fill: parent
            radius: 18
            color: chip.selected ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
        }
        Row {
            id: chipContent
            anchors.centerIn: parent
            spacing: 6

            ZelvoIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.icon !== ""
                name: chip.icon
                size: chip.iconOnly ? 18 : 15
                color: chip.tone
            }
            ZelvoText {
                objectName: "chipLabel"
                anchors.verticalCenter: parent.verticalCenter
                visible: !chip.iconOnly
                textStyle: ZelvoTheme.bodyMedium
                font.weight: chip.selected ? Font.Bold : Font.Medium
                color: chip.tone
                text: chip.label
            }
            Rectangle {
                objectName: "chipBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.badge > 0
                height: 18
                width: Math.max(18, badgeText.implicitWidth + 10)
                radius: 9
                color: chip.selected ? ZelvoTheme.onAccent : ZelvoTheme.accent

                ZelvoText {
                    id: badgeText
                    anchors.centerIn: parent
                    textStyle: ZelvoTheme.labelSmall
                    color: chip.selected ? ZelvoTheme.accent : ZelvoTheme.onAccent
                    text: String(chip.badge)
                }
            }
        }
    }
}
