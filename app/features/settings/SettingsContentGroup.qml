pragma ComponentBehavior: Bound
import QtQuick
import ZelvoView

SettingsScaffold {
    id: group
    objectName: "settingsContentGroup"
    title: AppStringsX.tr("settings_content")

    SettingsTreeState { id: tree }

    function open(route: string) { SettingsKit.open(route, group) }

    SettingsTile {
        objectName: "playlistsRow"
        icon: "playlist_play"
        title: AppStringsX.tr("playlists")
        subtitle: tree.playlistsSubtitle
        wantsAutofocus: true
        action: () => group.open("playlists")
    }
    SettingsTile {
        icon: "inventory_2_outlined"
        title: AppStringsX.tr("my_catalogue")
        subtitle: AppStringsX.tr("my_catalogue_subtitle")
        action: () => group.open("catalogue")
    }
    SettingsTile {
        icon: "live_tv_outlined"
        title: AppStringsX.tr("live_tv_categories")
        subtitle: AppStringsX.tr("live_tv_categories_subtitle")
        action: () => group.open("live_categories")
    }
    SettingsTile {
        icon: "movie_outlined"
        title: AppStringsX.tr("movie_categories")
        subtitle: AppStringsX.tr("movie_categories_subtitle")
        action: () => group.open("movie_categories")
    }
    SettingsTile {
        icon: "video_collection_outlined"
        title: AppStringsX.tr("series_categories")
        subtitle: AppStringsX.tr("series_categories_subtitle")
        action: () => group.open("series_categories")
    }
    SettingsDivider {}
    SettingsTile {
        icon: "star_outline"
        title: AppStringsX.tr("live_groups")
        subtitle: AppStringsX.tr("live_groups_subtitle")
        action: () => group.open("live_groups")
    }
    SettingsTile {
        icon: "star_outline"
        title: AppStringsX.tr("movie_groups")
        subtitle: AppStringsX.tr("movie_groups_subtitle")
        action: () => group.open("movie_groups")
    }
    SettingsTile {
        icon: "star_outline"
        title: AppStringsX.tr("series_groups")
        subtitle: AppStringsX.tr("series_groups_subtitle")
        action: () => group.open("series_groups")
    }
}
