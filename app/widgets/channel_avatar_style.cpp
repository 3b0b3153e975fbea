/*
 * Derives an avatar's colour and initials from the channel name alone, with no stored state, so
 * the same name gives the same look in each run.
 */
#include "widgets/channel_avatar_style.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace zv {
namespace {

// HSL to RGB the way the channel colours were first worked out, rounding each channel once.
QColor fromHsl(double hue, double saturation, double lightness)
{
    // Example: hue 182, saturation 0.46, lightness 0.40 give chroma 0.368, secondary about 0.356
    // and match 0.216; sector 3 then yields RGB 55, 146, 149.
    const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double huePrime = hue / 60;
    const double secondary = chroma * (1 - std::abs(std::fmod(huePrime, 2) - 1));
    const double match = lightness - chroma / 2;
    std::array<double, 3> rgb{};
    switch (int(huePrime) % 6) {
    case 0: rgb = {chroma, secondary, 0}; break;
    case 1: rgb = {secondary, chroma, 0}; break;
    case 2: rgb = {0, chroma, secondary}; break;
    case 3: rgb = {0, secondary, chroma}; break;
    case 4: rgb = {secondary, 0, chroma}; break;
    default: rgb = {chroma, 0, secondary}; break;
    }
    auto channel = [match](double v) { return int(std::lround((v + match) * 255)); };
    return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

} // namespace

quint32 ChannelAvatarStyle::nameHash(const QString &name)
{
    // Example: "AB" gives 65 * 31 + 66 = 2081. The mask keeps 31 bits at each step, so the 64-bit
    // product cannot overflow.
    quint64 hash = 0;
    for (const QChar c : name)
        hash = (hash * 31 + c.unicode()) & 0x7FFFFFFF;
    return quint32(hash);
}

QColor ChannelAvatarStyle::colorFor(const QString &name)
{
    // The remainder keeps the hue within 182 to 237: a hash of 2081 leaves 9, hence hue 191. An
    // empty name hashes to 0 and gets 182.
    return fromHsl(182 + double(nameHash(name) % 56), 0.46, 0.40);
}

QString ChannelAvatarStyle::initialsOf(const QString &name)
{
    QString text = name;
    // "UK | BBC One" is named by what follows the last bar, unless the bar ends the name.
    const qsizetype bar = text.lastIndexOf(QLatin1Char('|'));
    if (bar >= 0 && bar < text.size() - 1)
        text = text.mid(bar + 1);

    static const QRegularExpression notWordish(QStringLiteral("[^A-Za-z0-9 ]"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Letters outside ASCII become spaces too and so split words: "Télé" turns into "T" and "l",
    // giving "TL". A name with nothing left gives "?".
    text.replace(notWordish, QStringLiteral(" "));
    const QStringList words = text.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    // One word lends its first two characters ("ITV2" gives "IT"); several lend the first of the
    // first two ("BBC One" gives "BO").
    if (words.size() == 1)
        return words.first().left(2).toUpper();
    return (words.at(0).left(1) + words.at(1).left(1)).toUpper();
}

} // namespace zv
