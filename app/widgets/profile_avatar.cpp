/*
 * Builds avatar tokens and reads them back into the colour, letter or icon to draw. Writing goes
 * through token(), which joins kind, middle and a wrapped colour index; reading goes through
 * parse(), which the style methods call afresh for the token they are given. Two constant tables
 * supply colours and icons. Unusable input gets a fallback: an unknown kind, an invalid colour, an
 * empty string or the "person" icon.
 */
#include "widgets/profile_avatar.h"

#include <QHash>

#include <array>

namespace zv {
namespace {

// Tokens store a position in this table, so reordering the entries recolours avatars already
// saved. Values are 0xAARRGGBB with full alpha.
constexpr std::array<QRgb, AvatarToken::kColourCount> kColours = {
    0xFF0064D2, 0xFF1DB954, 0xFFE53935, 0xFFFFB020, 0xFF8E44AD, 0xFF16A085,
    0xFFE91E63, 0xFF3498DB, 0xFFE67E22, 0xFF2ECC71, 0xFF9B59B6, 0xFF34495E,
};

struct IconRow
{
    const char *key;
    const char *material;
};

// A token stores the key; the second name is looked up only for drawing. Renaming a key makes
// tokens that hold the old one fall back to "person".
constexpr std::array<IconRow, 12> kAvatarIcons = {{
    {"star", "star"},
    {"fox", "pets"},
    {"rocket", "rocket_launch"},
    {"heart", "favorite"},
    {"bolt", "bolt"},
    {"movie", "movie"},
    {"music", "music_note"},
    {"game", "sports_esports"},
    {"kid", "child_care"},
    {"ghost", "face"},
    {"crown", "workspace_premium"},
    {"globe", "public"},
}};

QString token(const char *kind, const QString &middle, int colourIndex)
{
    return QLatin1String(kind) + QLatin1Char(':') + middle + QLatin1Char(':') + QString::number(AvatarToken::wrapColour(colourIndex));
}

} // namespace

QString AvatarToken::letterFor(const QString &name, int colourIndex)
{
    const QString trimmed = name.trimmed();
    QString letter = QStringLiteral("?");
    if (!trimmed.isEmpty()) {
        // A character outside the basic plane is two code units; keep both halves together.
        const int width = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
        letter = trimmed.left(width).toUpper();
    }
    return token("letter", letter, colourIndex);
}

QString AvatarToken::iconFor(const QString &iconKey, int colourIndex)
{
    return token("icon", iconKey, colourIndex);
}

// A C++ remainder keeps the sign of the index, so the count is added before the second remainder:
// -1 gives -1, then 11. An index of 14 gives 2. The result is always a valid position in kColours.
int AvatarToken::wrapColour(int index)
{
    return ((index % kColourCount) + kColourCount) % kColourCount;
}

QColor AvatarToken::colourAt(int index)
{
    return QColor::fromRgba(kColours[size_t(wrapColour(index))]);
}

const QStringList &AvatarToken::iconKeys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const auto &row : kAvatarIcons)
            out.append(QLatin1String(row.key));
        return out;
    }();
    return keys;
}

QString AvatarToken::materialIconOf(const QString &iconKey)
{
    for (const auto &row : kAvatarIcons)
        if (iconKey == QLatin1String(row.key))
            return QLatin1String(row.material);
    return {};
}

AvatarToken::Parts AvatarToken::parse(const QString &token)
{
    // Kind before the first colon, colour after the last: a letter that is itself a colon
    // ("letter:::4", from a name starting with one) still reads as that letter on colour 4.
    Parts parts;
    const qsizetype first = token.indexOf(QLatin1Char(':'));
    const qsizetype last = token.lastIndexOf(QLatin1Char(':'));
    if (first < 0 || last == first)
        return parts;
    const QString kind = token.left(first);
    if (kind == QLatin1String("letter"))
        parts.kind = Kind::Letter;
    else if (kind == QLatin1String("icon"))
        parts.kind = Kind::Icon;
    // In "icon:fox:3" the colons are at 4 and 8, so this takes 3 characters from position 5:
    // "fox".
    parts.middle = token.mid(first + 1, last - first - 1);
    bool ok = false;
    const int index = token.mid(last + 1).toInt(&ok);
    parts.colourIndex = ok ? index : 0;
    return parts;
}

QVariantList ProfileAvatarStyle::colours()
{
    QVariantList out;
    for (int i = 0; i < AvatarToken::kColourCount; ++i)
        out.append(AvatarToken::colourAt(i));
    return out;
}

// Only the kind decides: "icon:nosuch:3" counts as readable, and iconOf then draws "person" on
// colour 3.
bool ProfileAvatarStyle::readable(const QString &token)
{
    return AvatarToken::parse(token).kind != AvatarToken::Kind::Unknown;
}

QColor ProfileAvatarStyle::fillOf(const QString &token)
{
    const auto parts = AvatarToken::parse(token);
    if (parts.kind == AvatarToken::Kind::Unknown)
        return {};
    return AvatarToken::colourAt(parts.colourIndex);
}

QString ProfileAvatarStyle::letterOf(const QString &token)
{
    const auto parts = AvatarToken::parse(token);
    if (parts.kind != AvatarToken::Kind::Letter)
        return {};
    return parts.middle.isEmpty() ? QStringLiteral("?") : parts.middle;
}

QString ProfileAvatarStyle::iconOf(const QString &token)
{
    const auto parts = AvatarToken::parse(token);
    if (parts.kind == AvatarToken::Kind::Icon) {
        const QString icon = AvatarToken::materialIconOf(parts.middle);
        if (!icon.isEmpty())
            return icon;
    }
    return QStringLiteral("person");
}

} // namespace zv
