/*
 * Builds the text styles from fixed sizes and weights, a font family resolved once per process,
 * and a colour. Body styles read their colour from ZelvoColors at each call, while the others are
 * white in every palette. Sizes are unscaled here; ZelvoTheme applies the text scale afterwards.
 */
#include "core/theme/zelvo_type.h"

#include "core/theme/zelvo_colors.h"

#include <QFontDatabase>

namespace zv {
namespace {

const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);

ZelvoTextStyle style(const QString &family, qreal size, int weight, qreal lineHeight, const QColor &color, qreal letterSpacing = 0)
{
    ZelvoTextStyle s;
    s.family = family;
    s.pixelSize = size;
    s.weight = weight;
    s.lineHeight = lineHeight;
    s.letterSpacing = letterSpacing;
    s.color = color;
    return s;
}

} // namespace

QFont ZelvoTextStyle::font() const
{
    QFont f(family);
    // QFont takes whole pixels only. Line height and colour have no place in a QFont, so users of
    // the font must apply those separately.
    f.setPixelSize(qRound(pixelSize));
    f.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QString ZelvoType::installedOr(const QString &family, const QString &fallback)
{
    return QFontDatabase::hasFamily(family) ? family : fallback;
}

QString ZelvoType::manropeFamily()
{
    // A function-local static delays the font lookup to the first call, as the font database needs
    // a running QGuiApplication. A font installed later is not noticed until restart.
    static const QString family = installedOr(QStringLiteral("Manrope"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    return family;
}

QString ZelvoType::interFamily()
{
    static const QString family = installedOr(QStringLiteral("Inter"), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    return family;
}

QString ZelvoType::monoFamily()
{
    static const QString family = installedOr(QStringLiteral("JetBrains Mono"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    return family;
}

ZelvoTextStyle ZelvoType::displayLarge() { return style(manropeFamily(), 32, 800, 1.25, kWhite); }
// Line heights are written as wanted pixels over size: 32.0 / 24 gives 32 px lines at 24 px. The
// decimal point keeps the division from truncating to 1.
ZelvoTextStyle ZelvoType::displayMedium() { return style(manropeFamily(), 24, 700, 32.0 / 24, kWhite); }
ZelvoTextStyle ZelvoType::displaySmall() { return style(manropeFamily(), 18, 700, 24.0 / 18, kWhite); }
ZelvoTextStyle ZelvoType::titleLarge() { return style(interFamily(), 16, 600, 1.5, kWhite); }
ZelvoTextStyle ZelvoType::titleMedium() { return style(interFamily(), 14, 600, 20.0 / 14, kWhite); }
ZelvoTextStyle ZelvoType::bodyLarge() { return style(interFamily(), 16, 400, 1.5, ZelvoColors::textSecondary()); }
ZelvoTextStyle ZelvoType::bodyMedium() { return style(interFamily(), 14, 400, 20.0 / 14, ZelvoColors::textSecondary()); }
ZelvoTextStyle ZelvoType::bodySmall() { return style(interFamily(), 12, 500, 16.0 / 12, ZelvoColors::textSecondary()); }
// The one style with letter spacing, an absolute half pixel.
ZelvoTextStyle ZelvoType::labelSmall() { return style(interFamily(), 11, 600, 16.0 / 11, kWhite, 0.5); }
ZelvoTextStyle ZelvoType::mono() { return style(monoFamily(), 12, 400, 16.0 / 12, kWhite); }

QList<ZelvoTextStyle> ZelvoType::textTheme()
{
    return {displayLarge(), displayMedium(), displaySmall(), titleLarge(), titleMedium(),
            bodyLarge(), bodyMedium(), bodySmall(), labelSmall()};
}

} // namespace zv
