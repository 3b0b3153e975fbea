pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The Playback page: decoding, subtitles, stream statistics and recording padding.
SettingsScaffold {
    id: page
    objectName: "playbackSection"
    title: AppStringsX.tr("playback")

    PlaybackSectionState { id: playback }

    SettingsSwitchTile {
        objectName: "hardwareDecodingRow"
        autofocus: true
        icon: "memory"
        title: AppStringsX.tr("hardware_decoding")
        subtitle: playback.hardwareDecoding ? AppStringsX.trDevice("hw_decode_on") : AppStringsX.tr("hw_decode_off")
        checked: playback.hardwareDecoding
        onToggled: on => playback.setHardwareDecoding(on)
    }
    SettingsSwitchTile {
        objectName: "subtitlesRow"
        icon: "subtitles"
        title: AppStringsX.tr("subtitles_always")
        subtitle: AppStringsX.tr("subtitles_subtitle")
        checked: playback.subtitlesAlwaysOn
        onToggled: on => playback.setSubtitlesAlwaysOn(on)
    }
    SettingsSwitchTile {
        objectName: "streamStatsRow"
        icon: "insights"
        title: AppStringsX.tr("show_stream_stats")
        subtitle: AppStringsX.tr("stream_stats_subtitle")
        checked: playback.showStreamStats
        onToggled: on => playback.setShowStreamStats(on)
    }
    SettingsTile {
        id: paddingRow
        objectName: "recordingPaddingRow"
        visible: playback.canRecord
        icon: "schedule"
        title: AppStringsX.tr("recording_padding")
        subtitle: playback.paddingText
        action: () => sides.open()
    }

    // Start early / finish late, then the minutes of that side.
    Popup {
        id: sides
        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: 420
        padding: 16
        onOpened: earlyRow.forceActiveFocus()
        PopupFocusReturn { popup: sides }
        background: Rectangle { color: ZelvoTheme.bgSecondary; radius: 8 }
        // The overlay lies outside the mirrored root, so the dialog mirrors on its own.
        contentItem: Column {
            spacing: 4
            LayoutMirroring.enabled: AppStringsX.rightToLeft
            LayoutMirroring.childrenInherit: true
            // A column places its items at the left whatever the direction: anchored, it flips.
            ZelvoText { anchors.left: parent.left; textStyle: ZelvoTheme.titleLarge; text: AppStringsX.tr("recording_padding") }
            SettingsTile {
                id: earlyRow
                icon: "first_page"
                title: "Start early"
                subtitle: playback.beforeText
                action: () => { sides.close(); minutes.pickOne(true) }
            }
            SettingsTile {
                icon: "last_page"
                title: "Finish late"
                subtitle: playback.afterText
                action: () => { sides.close(); minutes.pickOne(false) }
            }
        }
    }

    Popup {
        id: minutes
        property bool isBefore: true
        function pickOne(before) { isBefore = before; open() }
        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: Overlay.overlay
        width: 420
        padding: 16
        onOpened: if (choices.itemAt(0)) choices.itemAt(0).forceActiveFocus()
        PopupFocusReturn { popup: minutes }
        background: Rectangle { color: ZelvoTheme.bgSecondary; radius: 8 }
        contentItem: Column {
            spacing: 2
            LayoutMirroring.enabled: AppStringsX.rightToLeft
            LayoutMirroring.childrenInherit: true
            ZelvoText {
                anchors.left: parent.left
                textStyle: ZelvoTheme.titleLarge
                text: minutes.isBefore ? "Start recording early by" : "Keep recording after by"
            }
            Repeater {
                id: choices
                model: playback.paddingChoices
                SettingsTile {
                    required property var modelData
                    readonly property int current: minutes.isBefore ? playback.paddingBefore : playback.paddingAfter
                    icon: modelData.minutes === current ? "radio_button_checked" : "radio_button_unchecked"
                    title: modelData.label
                    action: () => { minutes.close(); playback.setPadding(minutes.isBefore, modelData.minutes) }
                }
            }
        }
    }
}
