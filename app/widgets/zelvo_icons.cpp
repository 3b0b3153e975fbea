#include "widgets/zelvo_icons.h"

#include <QFontDatabase>
#include <QHash>

namespace zv {
namespace {

const QString kIconFamily = QStringLiteral("Material Icons");

// Symbols that DejaVu Sans and most system fonts carry.
const QHash<QString, QString> &standIns()
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("star"), QStringLiteral("\u2605")},
        {QStringLiteral("check"), QStringLiteral("\u2713")},
        {QStringLiteral("refresh"), QStringLiteral("\u21BB")},
        {QStringLiteral("swap_horiz"), QStringLiteral("\u21C4")},
        {QStringLiteral("report_gmailerrorred"), QStringLiteral("\u26A0")},
        {QStringLiteral("error_outline"), QStringLiteral("\u26A0")},
        {QStringLiteral("favorite_border"), QStringLiteral("\u2661")},
        {QStringLiteral("settings"), QStringLiteral("\u2699")},
        {QStringLiteral("settings_outlined"), QStringLiteral("\u2699")},
        {QStringLiteral("bookmark_border"), QStringLiteral("\u2610")},
        {QStringLiteral("radio_button_checked"), QStringLiteral("\u25C9")},
        {QStringLiteral("radio_button_off"), QStringLiteral("\u25CB")},
        {QStringLiteral("radio_button_unchecked"), QStringLiteral("\u25CB")},
        {QStringLiteral("search"), QStringLiteral("\u2315")},
        {QStringLiteral("tv"), QStringLiteral("\u25AD")},
        {QStringLiteral("close"), QStringLiteral("\u2715")},
        {QStringLiteral("keyboard"), QStringLiteral("\u2328")},
        {QStringLiteral("dialpad"), QStringLiteral("\u2237")},
        {QStringLiteral("backspace"), QStringLiteral("\u232B")},
        {QStringLiteral("keyboard_capslock"), QStringLiteral("\u21EA")},
        {QStringLiteral("content_paste"), QStringLiteral("\u2398")},
        {QStringLiteral("lock"), QStringLiteral("\u26BF")},
        {QStringLiteral("pin"), QStringLiteral("\u2317")},
    };
    return map;
}

} // namespace

bool ZelvoIcons::hasIconFont()
{
    static const bool installed = QFontDatabase::hasFamily(kIconFamily);
    return installed;
}

QString ZelvoIcons::family()
{
    return hasIconFont() ? kIconFamily : QString();
}

QString ZelvoIcons::glyph(const QString &name)
{
    if (hasIconFont())
        return name;
    return standIns().value(name, QStringLiteral("\u2022"));
}

} // namespace zv
