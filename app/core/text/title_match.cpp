#include "core/text/title_match.h"

#include <QRegularExpression>

#include <array>

namespace zv {

namespace {

struct BrandTag
{
    QLatin1StringView tag; // lower-case, as providers write it in front of a title
    QLatin1StringView brand;
};

// Kept in this order: a search for a brand lists its tags in it.
constexpr std::array kBrandTags{
    BrandTag{QLatin1StringView("nf"), QLatin1StringView("Netflix")},
    BrandTag{QLatin1StringView("nf-do"), QLatin1StringView("Netflix DO")},
    BrandTag{QLatin1StringView("4k-nf"), QLatin1StringView("Netflix 4K")},
    BrandTag{QLatin1StringView("amz"), QLatin1StringView("Amazon")},
    BrandTag{QLatin1StringView("4k-amz"), QLatin1StringView("Amazon 4K")},
    BrandTag{QLatin1StringView("d+"), QLatin1StringView("Disney+")},
    BrandTag{QLatin1StringView("4k-d+"), QLatin1StringView("Disney+ 4K")},
    BrandTag{QLatin1StringView("a+"), QLatin1StringView("Apple+")},
    BrandTag{QLatin1StringView("4k-a+"), QLatin1StringView("Apple+ 4K")},
    BrandTag{QLatin1StringView("vp"), QLatin1StringView("Viaplay")},
    BrandTag{QLatin1StringView("prmt"), QLatin1StringView("Paramount")},
    BrandTag{QLatin1StringView("dsc+"), QLatin1StringView("Discovery+")},
};

std::optional<QLatin1StringView> brandOf(const QString &tag)
{
    const QString lower = tag.toLower();
    for (const BrandTag &entry : kBrandTags) {
        if (lower == entry.tag)
            return entry.brand;
    }
    return std::nullopt;
}

// A leading tag of 1 to 10 characters, then "-", "|" or ":" and at least one space. Unicode
// white space counts as space, as it does for trimming.
const QRegularExpression &kTagPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z0-9][A-Za-z0-9\-\+]{0,9})\s*[-|:]\s+)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

} // namespace

QString displayTitle(const QString &title)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QRegularExpressionMatch match = kTagPattern().match(trimmed);
    if (!match.hasMatch())
        return title;
    const QString rest = trimmed.sliced(match.capturedEnd()).trimmed();
    if (rest.size() < 2)
        return title;
    const std::optional<QLatin1StringView> brand = brandOf(match.captured(1));
    if (!brand)
        return title;
    return QString(*brand) + QLatin1StringView(" - ") + rest;
}

QString displayTitle(const std::optional<QString> &title)
{
    return title ? displayTitle(*title) : QString();
}

} // namespace zv
