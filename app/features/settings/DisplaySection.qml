pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The Display page: channel logos, the Live preview's auto-play and the size of the interface.
SettingsScaffold {
    id: page
    objectName: "displaySection"
    title: AppStringsX.tr("display")

    DisplaySectionState { id: display }

    SettingsSwitchTile {
        objectName: "channelLogosRow"
        autofocus: true
        icon: "camera_roll"
        title: AppStringsX.tr("show_channel_logos")
        subtitle: AppStringsX.tr("channel_logos_subtitle")
        checked: display.showChannelLogos
        onToggled: on => display.setShowChannelLogos(on)
    }
    SettingsSwitchTile {
        objectName: "autoPreviewRow"
        icon: "play_circle_outline"
        title: AppStringsX.tr("live_autoplay_preview")
        subtitle: AppStringsX.tr("live_autoplay_preview_subtitle")
        checked: display.liveAutoPreview
        onToggled: on => display.setLiveAutoPreview(on)
    }

    Column {
        objectName: "displaySizeControl"
        width: parent ? parent.width : 0
        topPadding: 12
        leftPadding: 16
        rightPadding: 16
        spacing: 8

        Row {
            width: parent.width - 32
            spacing: 16
            ZelvoIcon {
                id: sizeIcon
                anchors.verticalCenter: parent.verticalCenter
                name: "aspect_ratio"
                size: 24
                color: ZelvoTheme.textSecondary
            }
            ZelvoText {
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignLeft
                width: parent.width - sizeIcon.width - percent.width - 32
                elide: Text.ElideRight
                textStyle: ZelvoTheme.titleMedium
                text: AppStringsX.tr("display_size")
            }
            ZelvoText {
                id: percent
                objectName: "displaySizePercent"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: ZelvoTheme.titleMedium
                font.weight: Font.Bold
                color: ZelvoTheme.accent
                text: display.scaleText
            }
        }
        ZelvoText {
            width: parent.width - 32
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.Wrap
            textStyle: ZelvoTheme.bodySmall
            color: ZelvoTheme.textSecondary
            text: AppStringsX.tr("display_size_subtitle")
        }

        // Watches the chips without being a focus stop itself: a move into the group from
        // outside lands on the selected chip, whichever chip the move aimed at.
        Item {
            id: chipGroup
            objectName: "scaleChips"
            width: parent.width - 32
            height: chipFlow.implicitHeight
            property bool hadFocus: false
            function focusedChip(): int {
                for (let i = 0; i < chips.count; ++i) {
                    const chip = chips.itemAt(i) as ZelvoFocusable
                    if (chip && chip.activeFocus)
                        return i
                }
                return -1
            }
            function noteFocus() {
                const focused = focusedChip()
                const target = display.chipEntryTarget(hadFocus, focused >= 0, focused)
                hadFocus = focused >= 0
                if (target >= 0)
                    Qt.callLater(() => (chips.itemAt(target) as ZelvoFocusable).forceActiveFocus())
            }

            Flow {
                id: chipFlow
                width: parent.width
                spacing: 8
                Repeater {
                    id: chips
                    model: display.choices
                    ZelvoFocusable {
                        id: chip
                        required property var modelData
                        required property int index
                        readonly property bool selected: index === display.selectedChoice
                        objectName: "scaleChip" + index
                        onActiveFocusChanged: chipGroup.noteFocus()
                        radius: 24
                        width: chipLabel.implicitWidth + 36
                        height: chipLabel.implicitHeight + 22
                        onTap: display.choose(chip.index)
                        Rectangle {
                            width: chip.width
                            height: chip.height
                            radius: 24
                            color: chip.selected ? ZelvoTheme.accent : ZelvoTheme.bgTertiary
                            ZelvoText {
                                id: chipLabel
                                anchors.centerIn: parent
                                textStyle: ZelvoTheme.titleMedium
                                font.weight: 600
                                color: chip.selected ? ZelvoTheme.onAccent : "white"
                                text: chip.modelData.label
                            }
                        }
                    }
                }
            }
        }
    }
}
