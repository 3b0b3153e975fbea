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
    {"arrow_forward", 0xe5c8, u'\u2192'},
    {"backspace", 0xe14a, u'\u232B'},
    {"bolt", 0xea0b, 0},
    {"bookmark_border", 0xe867, u'\u2610'},
    {"check", 0xe5ca, u'\u2713'},
    {"child_care", 0xeb41, 0},
    {"close", 0xe5cd, u'\u2715'},
    {"content_paste", 0xe14f, u'\u2398'},
    {"dialpad", 0xe0bc, u'\u2237'},
    {"error_outline", 0xe001, u'\u26A0'},
    {"face", 0xe87c, 0},
    {"favorite", 0xe87d, u'\u2665'},
    {"favorite_border", 0xe87e, u'\u2661'},
    {"home", 0xe88a, u'\u2302'},
    {"home_outlined", 0xe88a, u'\u2302'},
    {"keyboard", 0xe312, u'\u2328'},
    {"keyboard_capslock", 0xe318, u'\u21EA'},
    {"live_tv", 0xe639, u'\u25AD'},
    {"live_tv_outlined", 0xe639, u'\u25AD'},
    {"lock", 0xe897, u'\u26BF'},
    {"movie", 0xe02c, 0},
    {"movie_outlined", 0xe02c, 0},
    {"music_note", 0xe405, u'\u266A'},
    {"person", 0xe7fd, 0},
    {"pets", 0xe91d, 0},
    {"pin", 0xf045, u'\u2317'},
    {"public", 0xe80b, 0},
    {"radio", 0xe03e, 0},
    {"radio_button_checked", 0xe837, u'\u25C9'},
    {"radio_button_off", 0xe836, u'\u25CB'},
    {"radio_button_unchecked", 0xe836, u'\u25CB'},
    {"radio_outlined", 0xe03e, 0},
    {"refresh", 0xe5d5, u'\u21BB'},
    {"report_gmailerrorred", 0xf052, u'\u26A0'},
    {"rocket_launch", 0xeb9b, 0},
    {"search", 0xe8b6, u'\u2315'},
    {"settings", 0xe8b8, u'\u2699'},
    {"settings_outlined", 0xe8b8, u'\u2699'},
    {"sports_esports", 0xea28, 0},
    {"star", 0xe838, u'\u2605'},
    {"swap_horiz", 0xe8d4, u'\u21C4'},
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
