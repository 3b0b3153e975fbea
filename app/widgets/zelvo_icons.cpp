/*
 * Turns an icon name into the text that draws it, and tells which font family to draw that text
 * in. Two constant tables hold the names; a hash built from both on first use answers the lookups,
 * while names() walks the tables themselves. Whether the icon font is present is found out once
 * and kept, and both family() and glyph() go by that one answer. They therefore agree: a caller
 * gets an icon codepoint together with the icon family, or a plain symbol together with an empty
 * family. A view has to use the two results as a pair.
 */
#include "widgets/zelvo_icons.h"

#include "core/theme/app_fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>

// The warning about unknown names goes to this category, so a Qt logging rule for "zv.fonts.icons"
// can switch it off or on by itself.
Q_LOGGING_CATEGORY(lcIcons, "zv.fonts.icons")

namespace zv {
namespace {

struct Icon
{
    // The lookup key, read as Latin-1 and matched exactly, case included. Different names may
    // share a codepoint, as "home" and "home_outlined" do, but a name should stand in one row
    // only: the hash would keep just the last of two rows, and names() would list both.
    const char *name;
    // In the "Material Icons" font of fonts-material-design-icons-iconfont (its
    // scss/_variables.scss lists them).
    char32_t codepoint;
    // A symbol that DejaVu Sans and most system fonts carry, for a machine without the font;
    // 0 for none (a dot then).
    char16_t standIn;
};

// The kit's names are Flutter's: the "_outlined" ones have no ligature in the font, whose one
// style is filled, so they draw their filled glyph (a selected tab still shows by its pill).
constexpr Icon kIcons[] = {
    {"animation", 0xe71c, 0},
    {"arrow_back", 0xe5c4, u'\u2190'},
    {"memory", 0xe322, 0},
    {"subtitles", 0xe048, 0},
    {"insights", 0xf092, 0},
    {"first_page", 0xe5dc, 0},
    {"last_page", 0xe5dd, 0},
    {"monitor_heart", 0xeaa2, 0},
    {"speed", 0xe9e4, 0},
    {"timer", 0xe425, 0},
    {"cast_connected", 0xe308, 0},
    {"hourglass_empty", 0xe88b, 0},
    {"visibility", 0xe8f4, 0},
    {"content_copy", 0xe14d, 0},
    {"contact_support", 0xe94c, 0},
    {"open_in_new", 0xe89e, 0},
    {"arrow_downward", 0xe5db, u'\u2193'},
    {"arrow_drop_down", 0xe5c5, u'\u25BE'},
    {"arrow_forward", 0xe5c8, u'\u2192'},
    {"arrow_upward", 0xe5d8, u'\u2191'},
    {"add", 0xe145, u'+'},
    {"remove", 0xe15b, u'\u2212'},
    {"computer", 0xe30a, 0},
    {"sd_card_alert", 0xf057, u'\u26A0'},
    {"storage", 0xe1db, 0},
    {"usb", 0xe1e0, 0},
    {"warning", 0xe002, u'\u26A0'},
    {"all_inclusive", 0xeb3d, u'\u221E'},
    {"aspect_ratio", 0xe85b, 0},
    {"audiotrack", 0xe3a1, 0},
    {"backspace", 0xe14a, u'\u232B'},
    {"bolt", 0xea0b, 0},
    {"bookmark_border", 0xe867, u'\u2610'},
    {"business_center", 0xeb3f, 0},
    {"call_made", 0xe0b2, u'\u2197'},
    {"call_received", 0xe0b5, u'\u2199'},
    {"calendar_month", 0xebcc, 0},
    {"calendar_today", 0xe935, 0},
    {"card_giftcard", 0xe8f6, 0},
    {"celebration", 0xea65, 0},
    {"check", 0xe5ca, u'\u2713'},
    {"check_box", 0xe834, u'\u2611'},
    {"check_box_outline_blank", 0xe835, u'\u2610'},
    {"checklist", 0xe6b1, 0},
    {"deselect", 0xebb6, 0},
    {"select_all", 0xe162, 0},
    {"check_circle", 0xe86c, u'\u2714'},
    {"checkroom", 0xf19e, 0},
    {"chevron_right", 0xe5cc, u'\u203A'},
    {"chevron_left", 0xe5cb, u'\u2039'},
    {"child_care", 0xeb41, 0},
    {"church", 0xeaae, 0},
    {"cleaning_services", 0xf0ff, 0},
    {"close", 0xe5cd, u'\u2715'},
    {"closed_caption_off", 0xe996, 0},
    {"cloud", 0xe2bd, u'\u2601'},
    {"cloud_off", 0xe2c1, u'\u2601'},
    {"connected_tv", 0xe998, 0},
    {"content_paste", 0xe14f, u'\u2398'},
    {"delete", 0xe872, u'\u2715'},
    {"devices_other", 0xe337, 0},
    {"dialpad", 0xe0bc, u'\u2237'},
    {"directions_bike", 0xe52f, 0},
    {"directions_car", 0xe531, 0},
    {"downhill_skiing", 0xe509, 0},
    {"edit_outlined", 0xe3c9, u'\u270E'},
    {"error", 0xe000, 0},
    {"event_note", 0xe616, 0},
    {"error_outline", 0xe001, u'\u26A0'},
    {"expand_more", 0xe5cf, u'\u25BE'},
    {"face", 0xe87c, 0},
    {"favorite", 0xe87d, u'\u2665'},
    {"favorite_border", 0xe87e, u'\u2661'},
    {"fiber_manual_record", 0xe061, u'\u25CF'},
    {"fitness_center", 0xeb43, 0},
    {"flight", 0xe539, u'\u2708'},
    {"folder", 0xe2c7, 0},
    {"fullscreen", 0xe5d0, 0},
    {"grid_view", 0xe9b0, 0},
    {"groups", 0xf233, 0},
    {"handyman", 0xf10b, 0},
    {"health_and_safety", 0xe1d5, 0},
    {"history", 0xe889, 0},
    {"history_toggle_off", 0xf17d, 0},
    {"home", 0xe88a, u'\u2302'},
    {"home_outlined", 0xe88a, u'\u2302'},
    {"ice_skating", 0xe50b, 0},
    {"info_outline", 0xe88f, u'\u24D8'},
    {"ios_share", 0xe6b8, u'\u21EA'},
    {"keyboard", 0xe312, u'\u2328'},
    {"keyboard_capslock", 0xe318, u'\u21EA'},
    {"layers", 0xe53b, 0},
    {"list", 0xe896, u'\u2630'},
    {"live_tv", 0xe639, u'\u25AD'},
    {"live_tv_outlined", 0xe639, u'\u25AD'},
    {"local_movies", 0xe54d, 0},
    {"local_police", 0xef56, 0},
    {"lock", 0xe897, u'\u26BF'},
    {"more_vert", 0xe5d4, u'\u22EE'},
    {"movie", 0xe02c, 0},
    {"movie_outlined", 0xe02c, 0},
    {"museum", 0xea36, 0},
    {"music_note", 0xe405, u'\u266A'},
    {"newspaper", 0xeb81, 0},
    {"north_east", 0xf1e1, u'\u2197'},
    {"north_west", 0xf1e2, u'\u2196'},
    {"notifications_active", 0xe7f7, 0},
    {"notifications_none", 0xe7f5, 0},
    {"notifications_off", 0xe7f6, 0},
    {"cancel", 0xe5c9, 0},
    {"play_circle_filled", 0xe038, 0},
    {"notifications_active_outlined", 0xe7f7, 0},
    {"ondemand_video", 0xe63a, 0},
    {"outbox", 0xef5f, 0},
    {"pause", 0xe034, u'\u23F8'},
    {"people", 0xe7fb, 0},
    {"person", 0xe7fd, 0},
    {"person_add", 0xe7fe, 0},
    {"pets", 0xe91d, 0},
    {"pin", 0xf045, u'\u2317'},
    {"play_arrow", 0xe037, u'\u25B6'},
    {"play_circle_outline", 0xe039, u'\u25B7'},
    {"playlist_add", 0xe03b, 0},
    {"playlist_remove", 0xeb80, 0},
    {"pool", 0xeb48, 0},
    {"public", 0xe80b, 0},
    {"push_pin", 0xf10d, 0},
    {"quiz", 0xf04c, 0},
    {"radio", 0xe03e, 0},
    {"radio_button_checked", 0xe837, u'\u25C9'},
    {"radio_button_off", 0xe836, u'\u25CB'},
    {"radio_button_unchecked", 0xe836, u'\u25CB'},
    {"radio_outlined", 0xe03e, 0},
    {"refresh", 0xe5d5, u'\u21BB'},
    {"replay", 0xe042, u'\u21BA'},
    {"remove_circle_outline", 0xe15d, u'\u2296'},
    {"report_gmailerrorred", 0xf052, u'\u26A0'},
    {"restaurant", 0xe56c, 0},
    {"rocket_launch", 0xeb9b, 0},
    {"schedule", 0xe8b5, 0},
    {"science", 0xea4b, 0},
    {"search", 0xe8b6, u'\u2315'},
    {"search_off", 0xea76, 0},
    {"settings", 0xe8b8, u'\u2699'},
    {"settings_outlined", 0xe8b8, u'\u2699'},
    {"share", 0xe80d, 0},
    {"shopping_cart", 0xe8cc, 0},
    {"skateboarding", 0xe511, 0},
    {"skip_next", 0xe044, u'\u23ED'},
    {"skip_previous", 0xe045, u'\u23EE'},
    {"sort", 0xe164, u'\u2261'},
    {"sports_baseball", 0xea51, 0},
    {"sports_basketball", 0xea26, 0},
    {"sports_cricket", 0xea27, 0},
    {"sports_esports", 0xea28, 0},
    {"sports_football", 0xea29, 0},
    {"sports_golf", 0xea2a, 0},
    {"sports_handball", 0xea33, 0},
    {"sports_hockey", 0xea2b, 0},
    {"sports_mma", 0xea2c, 0},
    {"sports_motorsports", 0xea2d, 0},
    {"sports_rugby", 0xea2e, 0},
    {"sports_soccer", 0xea2f, 0},
    {"sports_tennis", 0xea32, 0},
    {"sports_volleyball", 0xea31, 0},
    {"star", 0xe838, u'\u2605'},
    {"star_border", 0xe83a, u'\u2606'},
    {"star_outline", 0xf06f, u'\u2606'},
    {"stop", 0xe047, u'\u25A0'},
    {"stop_circle", 0xef71, 0},
    {"swap_horiz", 0xe8d4, u'\u21C4'},
    {"swap_vert", 0xe8d5, u'\u21C5'},
    {"theater_comedy", 0xea66, 0},
    {"theaters", 0xe8da, 0},
    {"toys", 0xe332, 0},
    {"travel_explore", 0xe2db, 0},
    {"tune", 0xe429, 0},
    {"tv", 0xe333, u'\u25AD'},
    {"tv_off", 0xe647, 0},
    {"video_collection", 0xe04a, 0},
    {"video_collection_outlined", 0xe04a, 0},
    {"visibility_off", 0xe8f5, 0},
    {"volume_down", 0xe04d, 0},
    {"volume_off", 0xe04f, 0},
    {"volume_up", 0xe050, 0},
    {"widgets", 0xe1bd, 0},
    {"widgets_outlined", 0xe1bd, 0},
    {"workspace_premium", 0xe7af, 0},
    // The free hub's category and card icons.
    {"account_balance", 0xe84f, 0},
    {"beach_access", 0xeb3e, 0},
    {"directions_walk", 0xe536, 0},
    {"forum", 0xe0bf, 0},
    {"landscape", 0xe3f7, 0},
    {"local_dining", 0xe556, 0},
    {"mosque", 0xeab2, 0},
    {"savings", 0xe2eb, 0},
    {"sensors", 0xe51e, 0},
    {"star_half", 0xe839, 0},
    {"temple_hindu", 0xeaaf, 0},
};

// The icons a playlist may wear (playlistIconChoices) that the list above does not hold. The
// table's "four_k" is Flutter's name of the font's "4k".
constexpr Icon kPlaylistIcons[] = {
    {"ac_unit", 0xeb3b, 0},
    {"album", 0xe019, 0},
    {"anchor", 0xf1cd, 0},
    {"auto_awesome", 0xe65f, 0},
    {"auto_stories", 0xe666, 0},
    {"bookmark", 0xe866, 0},
    {"cake", 0xe7e9, 0},
    {"camera_roll", 0xe3b3, 0},
    {"casino", 0xeb40, 0},
    {"cast", 0xe307, 0},
    {"category", 0xe574, 0},
    {"closed_caption", 0xe01c, 0},
    {"devices", 0xe1b1, 0},
    {"diamond", 0xead5, 0},
    {"emoji_emotions", 0xea22, 0},
    {"emoji_events", 0xea23, 0},
    {"emoji_objects", 0xea24, 0},
    {"sentiment_very_satisfied", 0xe815, 0},
    {"emoji_food_beverage", 0xea1b, 0},
    {"emoji_nature", 0xea1c, 0},
    {"explore", 0xe87a, 0},
    {"family_restroom", 0xf1a2, 0},
    {"fastfood", 0xe57a, 0},
    {"festival", 0xea68, 0},
    {"filter_7", 0xe3d7, 0},
    {"filter_8", 0xe3d8, 0},
    {"filter_9", 0xe3d9, 0},
    {"flag", 0xe153, 0},
    {"forest", 0xea99, 0},
    {"four_k", 0xe072, 0},
    {"hd", 0xe052, 0},
    {"headphones", 0xf01f, 0},
    {"high_quality", 0xe024, 0},
    {"hiking", 0xe50a, 0},
    {"history_edu", 0xea3e, 0},
    {"icecream", 0xea69, 0},
    {"kayaking", 0xe50c, 0},
    {"key", 0xe73c, 0},
    {"label", 0xe892, 0},
    {"language", 0xe894, 0},
    {"library_music", 0xe030, 0},
    {"liquor", 0xea60, 0},
    {"local_bar", 0xe540, 0},
    {"local_cafe", 0xe541, 0},
    {"local_fire_department", 0xef55, 0},
    {"local_florist", 0xe545, 0},
    {"local_library", 0xe54b, 0},
    {"local_pizza", 0xe552, 0},
    {"looks_3", 0xe3fb, 0},
    {"looks_4", 0xe3fd, 0},
    {"looks_5", 0xe3fe, 0},
    {"looks_6", 0xe3ff, 0},
    {"looks_one", 0xe400, 0},
    {"looks_two", 0xe401, 0},
    {"map", 0xe55b, 0},
    {"menu_book", 0xea19, 0},
    {"mic", 0xe029, 0},
    {"military_tech", 0xea3f, 0},
    {"movie_filter", 0xe43a, 0},
    {"music_video", 0xe063, 0},
    {"nightlife", 0xea62, 0},
    {"nightlight", 0xf03d, 0},
    {"paid", 0xf041, 0},
    {"park", 0xea63, 0},
    {"place", 0xe55f, 0},
    {"podcasts", 0xf048, 0},
    {"queue_music", 0xe03d, 0},
    {"router", 0xe328, 0},
    {"satellite_alt", 0xeb3a, 0},
    {"shield", 0xe9e0, 0},
    {"slideshow", 0xe41b, 0},
    {"smart_display", 0xf06a, 0},
    {"smart_display_outlined", 0xf06a, 0},
    {"smart_toy", 0xf06c, 0},
    {"snowboarding", 0xe513, 0},
    {"sports_bar", 0xf1f3, 0},
    {"subscriptions", 0xe064, 0},
    {"surfing", 0xe515, 0},
    {"surround_sound", 0xe049, 0},
    {"verified", 0xef76, 0},
    {"videocam", 0xe04b, 0},
    {"videocam_off_outlined", 0xe04c, 0},
    {"waves", 0xe176, 0},
    {"wb_sunny", 0xe430, 0},
    {"whatshot", 0xe80e, 0},
    {"wifi", 0xe63e, 0},
    {"person_outline", 0xe7ff, 0},
    {"playlist_play", 0xe05f, 0},
    {"group_outlined", 0xe7ef, 0},
    {"palette_outlined", 0xe40a, 0},
    {"network_check", 0xe640, 0},
    {"qr_code", 0xef6b, 0},
    {"qr_code_2", 0xe00a, 0},
    {"shield_outlined", 0xe9e0, 0},
    {"inventory_2_outlined", 0xe1a1, 0},
    {"dashboard_customize_outlined", 0xe99b, 0},
    {"keyboard_alt_outlined", 0xf028, 0},
    {"schedule_outlined", 0xe8b5, 0},
    {"thermostat_outlined", 0xf076, 0},
    {"tv_outlined", 0xe333, 0},
    {"system_update", 0xe62a, 0},
    {"fingerprint", 0xe90d, 0},
    {"privacy_tip_outlined", 0xf0dc, 0},
    {"gavel_outlined", 0xe90e, 0},
    {"description_outlined", 0xe873, 0},
    {"lock_open", 0xe898, 0},
    {"delete_outline", 0xe92e, 0},
    {"cleaning_services_outlined", 0xf0ff, 0},
    {"sync", 0xe627, 0},
    {"restart_alt", 0xf053, 0},
    {"code", 0xe86f, 0},
    {"link_off", 0xe16f, 0},
};

// Maps each name to its row in the tables. The values are pointers into arrays with static
// storage, so they stay valid for the life of the program and nobody has to free them. The caller
// gets a reference to the one shared map, not a copy.
const QHash<QString, const Icon *> &iconsByName()
{
    // The lambda runs once, on the first call, and C++ makes other threads wait until this
    // initialisation is done. Later calls only return the finished map, which is const and so is
    // not changed after that.
    static const QHash<QString, const Icon *> map = [] {
        QHash<QString, const Icon *> m;
        // The loop variable has to be a reference. With a copy, the address stored would be that
        // of a local that is gone after each turn, not that of the table row.
        for (const Icon &icon : kIcons)
            m.insert(QLatin1String(icon.name), &icon);
        // Goes in second, so for a name held by both tables the row from this one would replace
        // the earlier one.
        for (const Icon &icon : kPlaylistIcons)
            m.insert(QLatin1String(icon.name), &icon);
        return m;
    }();
    return map;
}

const QString kDot = QStringLiteral("\u2022");

} // namespace

// The answer is worked out on the first call and kept for the rest of the run, so a font that is
// installed or loaded later goes unnoticed. The first call must come after the QGuiApplication
// exists, since QFontDatabase depends on it. When loadAppFonts() already lists the family, the ||
// skips the question to the font database.
bool ZelvoIcons::hasIconFont()
{
    // The family loaded from the package's file, else one fontconfig knows from elsewhere.
    static const bool present = loadAppFonts().contains(kIconFontFamily) || QFontDatabase::hasFamily(kIconFontFamily);
    return present;
}

// Empty when the icon font is absent, so that the view does not ask for a family the system lacks.
// What glyph() returns in that case is an ordinary symbol or the dot, meant for a normal text
// font.
QString ZelvoIcons::family()
{
    return hasIconFont() ? kIconFontFamily : QString();
}

// Finds the row by name, then picks the text by whether the icon font is there. "check" gives
// U+E5CA with the font and U+2713 without it; "folder" gives U+E2C7 with it and the dot without
// it. An unknown name gives the dot in both cases, and a warning each time it is asked for.
QString ZelvoIcons::glyph(const QString &name)
{
    // An empty name means that no icon is wanted. Without this check it would count as an unknown
    // name, so a dot would show and a warning would be logged.
    if (name.isEmpty())
        return {};
    // For a missing key value() returns a null pointer and inserts nothing, which is why the null
    // check below is enough to catch unknown names.
    const Icon *icon = iconsByName().value(name);
    if (!icon) {
        // A dot rather than the name: the name's letters would show in the icon's place.
        qCWarning(lcIcons) << "no icon named" << name;
        return kDot;
    }
    if (hasIconFont()) {
        const char32_t codepoint = icon->codepoint;
        // The length of 1 is needed: the codepoint is a lone value with no terminating zero, and
        // without a length fromUcs4 would read on past it. The codepoints in the tables lie in
        // Unicode's private use area, where another font shows an empty box or an unrelated sign,
        // hence the check for the font first.
        return QString::fromUcs4(&codepoint, 1);
    }
    // Zero has to be tested for: a QString made from QChar(0) is not empty but holds one null
    // character, so the view would get text with nothing to see in it.
    return icon->standIn ? QString(QChar(icon->standIn)) : kDot;
}

// Lists the names in table order, the general icons first and then the playlist ones. It reads the
// arrays and not the hash because the order of a QHash is arbitrary and can differ from run to
// run. Names that share a glyph are listed separately, and each name in the list is one that
// glyph() finds. The list is built anew on each call, so a caller that needs it often should keep
// it.
QStringList ZelvoIcons::names()
{
    QStringList out;
    for (const Icon &icon : kIcons)
        out.append(QLatin1String(icon.name));
    for (const Icon &icon : kPlaylistIcons)
        out.append(QLatin1String(icon.name));
    return out;
}

} // namespace zv
