/*
 * Looks up the fixed list of key hints for a guide pane and turns it into rows for QML, or into an
 * empty list when no hints belong on screen.
 */
#include "features/guide/guide_hints.h"

#include "core/shell/device_tier.h"

#include <QVariantMap>

namespace zv {

QList<GuideHint> guideHintsFor(GuidePane pane)
{
    auto hint = [](const char *key, const char *action) { return GuideHint{QString::fromLatin1(key), QString::fromLatin1(action)}; };
    switch (pane) {
    case GuidePanes::Categories:
        return {hint("UP/DOWN", "Category"), hint("OK", "Open"), hint("RIGHT", "Channels"), hint("LEFT", "Close"),
                hint("UP at top", "Search")};
    case GuidePanes::Channels:
        return {hint("UP/DOWN", "Channel"), hint("OK", "Watch"), hint("RIGHT", "Programmes"), hint("LEFT", "Categories"),
                hint("CH+/CH-", "Day")};
    case GuidePanes::Programmes:
        return {hint("UP/DOWN", "Programme"), hint("LEFT/RIGHT", "Choose"), hint("OK", "Select"), hint("UP at top", "Dates")};
    case GuidePanes::Dates:
        return {hint("LEFT/RIGHT", "Day"), hint("DOWN", "Programmes")};
    }
    return {};
}

bool GuideHintTable::showKeys()
{
    return DeviceTier::tvBox();
}

QVariantList GuideHintTable::rowsFor(int pane) const
{
    QVariantList rows;
    // The range test comes before the cast because the pane arrives as a plain int; a number
    // outside Categories to Dates gives no rows.
    if (!showKeys() || pane < GuidePanes::Categories || pane > GuidePanes::Dates)
        return rows;
    // The map names key and action are what QML reads, so they must stay as they are.
    for (const GuideHint &hint : guideHintsFor(static_cast<GuidePane>(pane)))
        rows.append(QVariantMap{{QStringLiteral("key"), hint.key}, {QStringLiteral("action"), hint.action}});
    return rows;
}

} // namespace zv
