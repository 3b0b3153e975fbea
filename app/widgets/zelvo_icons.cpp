#include "widgets/zelvo_icons.h"

#include "core/theme/app_fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIcons, "zv.fonts.icons")

namespace zv {
namespace {

struct Icon
{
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
    {"arrow_forward", 0xe5c8, u'\u2192'},
    {"backspace", 0xe14a, u'\u232B'},
    {"bolt", 0xea0b, 0},
    {"bookmark_border", 0xe867, u'\u2610'},
    {"business_center", 0xeb3f, 0},
    {"celebration", 0xea65, 0},
    {"check", 0xe5ca, u'\u2713'},
    {"checkroom", 0xf19e, 0},
    {"child_care", 0xeb41, 0},
    {"church", 0xeaae, 0},
    {"close", 0xe5cd, u'\u2715'},
    {"cloud", 0xe2bd, u'\u2601'},
    {"connected_tv", 0xe998, 0},
    {"content_paste", 0xe14f, u'\u2398'},
    {"dialpad", 0xe0bc, u'\u2237'},
    {"directions_bike", 0xe52f, 0},
    {"directions_car", 0xe531, 0},
    {"downhill_skiing", 0xe509, 0},
    {"error_outline", 0xe001, u'\u26A0'},
    {"face", 0xe87c, 0},
    {"favorite", 0xe87d, u'\u2665'},
    {"favorite_border", 0xe87e, u'\u2661'},
    {"fitness_center", 0xeb43, 0},
    {"flight", 0xe539, u'\u2708'},
    {"groups", 0xf233, 0},
    {"handyman", 0xf10b, 0},
    {"health_and_safety", 0xe1d5, 0},
    {"home", 0xe88a, u'\u2302'},
    {"home_outlined", 0xe88a, u'\u2302'},
    {"ice_skating", 0xe50b, 0},
    {"keyboard", 0xe312, u'\u2328'},
    {"keyboard_capslock", 0xe318, u'\u21EA'},
    {"live_tv", 0xe639, u'\u25AD'},
    {"live_tv_outlined", 0xe639, u'\u25AD'},
    {"local_movies", 0xe54d, 0},
    {"local_police", 0xef56, 0},
    {"lock", 0xe897, u'\u26BF'},
    {"movie", 0xe02c, 0},
    {"movie_outlined", 0xe02c, 0},
    {"museum", 0xea36, 0},
    {"music_note", 0xe405, u'\u266A'},
    {"newspaper", 0xeb81, 0},
    {"ondemand_video", 0xe63a, 0},
    {"person", 0xe7fd, 0},
    {"pets", 0xe91d, 0},
    {"pin", 0xf045, u'\u2317'},
    {"pool", 0xeb48, 0},
    {"public", 0xe80b, 0},
    {"quiz", 0xf04c, 0},
    {"radio", 0xe03e, 0},
    {"radio_button_checked", 0xe837, u'\u25C9'},
    {"radio_button_off", 0xe836, u'\u25CB'},
    {"radio_button_unchecked", 0xe836, u'\u25CB'},
    {"radio_outlined", 0xe03e, 0},
    {"refresh", 0xe5d5, u'\u21BB'},
    {"report_gmailerrorred", 0xf052, u'\u26A0'},
    {"restaurant", 0xe56c, 0},
    {"rocket_launch", 0xeb9b, 0},
    {"science", 0xea4b, 0},
    {"search", 0xe8b6, u'\u2315'},
    {"settings", 0xe8b8, u'\u2699'},
    {"settings_outlined", 0xe8b8, u'\u2699'},
    {"shopping_cart", 0xe8cc, 0},
    {"skateboarding", 0xe511, 0},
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
    {"swap_horiz", 0xe8d4, u'\u21C4'},
    {"theater_comedy", 0xea66, 0},
    {"theaters", 0xe8da, 0},
    {"toys", 0xe332, 0},
    {"travel_explore", 0xe2db, 0},
    {"tv", 0xe333, u'\u25AD'},
    {"video_collection", 0xe04a, 0},
    {"video_collection_outlined", 0xe04a, 0},
    {"widgets", 0xe1bd, 0},
    {"widgets_outlined", 0xe1bd, 0},
    {"workspace_premium", 0xe7af, 0},
};

const QHash<QString, const Icon *> &iconsByName()
{
    static const QHash<QString, const Icon *> map = [] {
        QHash<QString, const Icon *> m;
        for (const Icon &icon : kIcons)
            m.insert(QLatin1String(icon.name), &icon);
        return m;
    }();
    return map;
}

const QString kDot = QStringLiteral("\u2022");

} // namespace

bool ZelvoIcons::hasIconFont()
{
    // The family loaded from the package's file, else one fontconfig knows from elsewhere.
    static const bool present = loadAppFonts().contains(kIconFontFamily) || QFontDatabase::hasFamily(kIconFontFamily);
    return present;
}

QString ZelvoIcons::family()
{
    return hasIconFont() ? kIconFontFamily : QString();
}

QString ZelvoIcons::glyph(const QString &name)
{
    if (name.isEmpty())
        return {};
    const Icon *icon = iconsByName().value(name);
    if (!icon) {
        // A dot rather than the name: the name's letters would show in the icon's place.
        qCWarning(lcIcons) << "no icon named" << name;
        return kDot;
    }
    if (hasIconFont()) {
        const char32_t codepoint = icon->codepoint;
        return QString::fromUcs4(&codepoint, 1);
    }
    return icon->standIn ? QString(QChar(icon->standIn)) : kDot;
}

QStringList ZelvoIcons::names()
{
    QStringList out;
    for (const Icon &icon : kIcons)
        out.append(QLatin1String(icon.name));
    return out;
}

} // namespace zv
