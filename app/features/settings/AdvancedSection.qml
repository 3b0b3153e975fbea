pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import ZelvoView

// The update check, how often the lists refresh and the ways to start over.
SettingsScaffold {
    id: page
    objectName: "advancedSection"
    title: AppStringsX.tr("advanced")

    AdvancedSectionState {
        id: advanced
        onNotice: (text) => page.showNotice(text)
    }

    SettingsTile {
        objectName: "checkUpdatesRow"
        icon: "system_update"
        title: AppStringsX.tr("check_for_updates")
        subtitle: advanced.versionText
        wantsAutofocus: true
        action: () => advanced.checkForUpdates()
    }
    SettingsTile {
        objectName: "contentRefreshRow"
        icon: "schedule_outlined"
        title: AppStringsX.tr("content_refresh")
        subtitle: advanced.refreshSubtitle
        action: () => picker.open()
    }
    SettingsTile {
        objectName: "clearCacheRow"
        icon: "cleaning_services_outlined"
        title: AppStringsX.tr("clear_cache")
        subtitle: AppStringsX.tr("clear_cache_subtitle")
        action: () => advanced.clearCache()
    }
    SettingsTile {
        objectName: "forceResyncRow"
        icon: "sync"
        title: AppStringsX.tr("force_resync")
        subtitle: AppStringsX.tr("force_resync_subtitle")
        action: () => advanced.forceResync()
    }
    SettingsTile {
        objectName: "restartAppRow"
        icon: "refresh"
        title: AppStringsX.tr("restart_app")
        subtitle: AppStringsX.tr("restart_app_subtitle")
        action: () => RestartWidget.restart(page)
    }
    SettingsDivider {}
    SettingsTile {
        objectName: "resetAppRow"
        icon: "restart_alt"
        title: AppStringsX.tr("reset_app")
        subtitle: AppStringsX.tr("reset_app_subtitle")
        danger: true
        action: () => advanced.resetApp()
    }

    Popup {
        id: picker
        objectName: "contentRefreshPicker"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        width: Math.min(480, (parent ? parent.width : 480) - 48)
        padding: 24
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        readonly property Navigator navigator: DetailMetrics.rootNavigator()
        QtObject {
            id: pickerDismisser
            function close() { picker.close() }
        }
        PopupFocusReturn { popup: picker }
        onOpened: if (navigator) navigator.addDialog(pickerDismisser)
        onClosed: if (navigator) navigator.removeDialog(pickerDismisser)
        background: Rectangle {
            color: ZelvoTheme.bgSecondary
            radius: 8
        }
        // The overlay lies outside the mirrored root, so the picker mirrors on its own.
        contentItem: Column {
            spacing: 8
            LayoutMirroring.enabled: AppStringsX.rightToLeft
            LayoutMirroring.childrenInherit: true
            ZelvoText {
                width: parent.width
                // Stated, so that the mirroring flips it (the English fallbacks would keep to
                // the left).
                horizontalAlignment: Text.AlignLeft
                textStyle: ZelvoTheme.titleLarge
                text: AppStringsX.tr("content_refresh")
            }
            ZelvoText {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                textStyle: ZelvoTheme.bodySmall
                color: ZelvoTheme.textTertiary
                text: AppStringsX.tr("content_refresh_hint")
            }
            Repeater {
                model: advanced.refreshLabels
                ZelvoFocusable {
                    id: option
                    required property string modelData
                    required property int index
                    readonly property bool current: index === advanced.catalogRefresh
                    objectName: "refreshOption" + index
                    width: parent ? parent.width : 0
                    height: 48
                    radius: 8
                    autofocus: current
                    onTap: {
                        advanced.setCatalogRefresh(option.index)
                        picker.close()
                    }
                    Row {
                        objectName: "refreshOptionLine"
                        anchors.left: parent.left
                        anchors.leftMargin: 8
                        height: 48
                        spacing: 12
                        ZelvoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: option.current ? "radio_button_checked" : "radio_button_unchecked"
                            size: 20
                            color: option.current ? ZelvoTheme.accent : ZelvoTheme.textTertiary
                        }
                        ZelvoText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: option.modelData
                        }
                    }
                }
            }
            ZelvoDialogButton {
                anchors.right: parent.right
                label: AppStringsX.tr("cancel")
                onPressed: picker.close()
            }
        }
    }
}
