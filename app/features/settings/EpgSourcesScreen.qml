pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

// The extra guide links of the active playlist; EpgSourcesController holds the rules.
SettingsScaffold {
    id: page

    title: AppStringsX.tr("tv_guides")

    EpgSourcesController {
        id: controller
        onToast: (text) => page.showNotice(text)
    }

    function askLink() {
        let url = ""
        TvKeyboard.show(addRow, {
            text: "",
            label: AppStringsX.tr("epg_guide_url"),
            hint: "http://example.com/xmltv.php",
            onChanged: (t) => url = t,
            onClosed: () => page.askName(url.trim())
        })
    }
    function askName(url: string) {
        if (url === "")
            return
        const problem = controller.checkLink(url)
        if (problem !== "") {
            page.showNotice(problem)
            return
        }
        let name = controller.suggestedName(url)
        TvKeyboard.show(addRow, {
            text: name,
            label: AppStringsX.tr("epg_name_guide"),
            hint: "My guide",
            onChanged: (t) => name = t,
            onClosed: () => controller.addLink(url, name)
        })
    }

    EmptyState {
        objectName: "epgNoPlaylist"
        visible: controller.playlistId === ""
        width: page.width - 48
        height: visible ? implicitHeight : 0
        icon: "tv_off"
        title: AppStringsX.tr("epg_no_playlist")
        message: AppStringsX.tr("epg_no_playlist_msg")
    }
    ZelvoText {
        visible: controller.playlistId !== ""
        width: page.width - 48
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WordWrap
        text: AppStringsX.tr("epg_intro")
        textFormat: Text.PlainText
        color: ZelvoTheme.textSecondary
    }
    SettingsTile {
        id: addRow
        objectName: "epgAddRow"
        wantsAutofocus: true
        icon: "add"
        title: AppStringsX.tr("epg_add_guide")
        subtitle: AppStringsX.tr("epg_add_guide_sub")
        action: () => page.askLink()
    }
    SettingsTile {
        objectName: "epgUpdateRow"
        icon: "refresh"
        title: AppStringsX.tr(controller.updating ? "epg_updating" : "epg_update_now")
        action: () => { if (!controller.updating) controller.updateNow() }
    }
    SettingsDivider {}
    ZelvoText {
        objectName: "epgNoneAdded"
        visible: controller.sources.length === 0
        width: page.width - 48
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        textStyle: ZelvoTheme.bodyMedium
        color: ZelvoTheme.textSecondary
        text: AppStringsX.tr("epg_none_added")
    }
    Repeater {
        model: controller.sources
        SettingsTile {
            id: sourceRow
            required property var modelData
            objectName: "epgSourceRow_" + modelData.id
            icon: modelData.failed ? "error_outline" : "event_note"
            iconColor: modelData.failed ? dangerColor : ZelvoTheme.textSecondary
            title: modelData.label
            subtitle: modelData.subtitle
            subtitleColor: modelData.failed ? dangerColor : ZelvoTheme.textSecondary
            subtitleLines: 2
            action: () => controller.openSource(sourceRow.modelData.id)
        }
    }
}
