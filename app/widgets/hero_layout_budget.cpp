/*
 * Works out the heights, insets, scale and widths of the hero's copy block from plain numbers.
 * Slot heights add up to the block height, which together with the available height gives the
 * scale; the text column is then divided by that scale. Pass the same compact flag to each step,
 * or slots, insets and total no longer match.
 */
#include "widgets/hero_layout_budget.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// std::clamp is undefined when the upper bound is below the lower one. Here the lower bound wins:
// limits 240 and 200 give 240.
double clampHero(double value, double lowest, double highest)
{
    return std::clamp(value, lowest, std::max(lowest, highest));
}

} // namespace

bool heroIsCompact(double windowHeight)
{
    return windowHeight < 500;
}

HeroSlotHeights heroSlotHeights(bool compact, bool hasSubtitle, bool hasProgress)
{
    if (compact)
        return {24, 0, 22, 0};
    HeroSlotHeights heights;
    heights.subtitle = hasSubtitle ? 32 : 0;
    heights.progress = hasProgress ? 28 : 0;
    // Subtitle, progress and description always sum to 138. With both rows the description gets 78
    // and 3 lines (78 / 24.7 = 3.16); with neither it gets 138 and 5 lines.
    heights.description = (hasSubtitle ? 0 : 32) + (hasProgress ? 0 : 28) + 78;
    heights.descriptionLines = std::clamp(int(std::floor(heights.description / 24.7)), 1, 6);
    return heights;
}

// Gives 203 for the compact slots and 328 for the others, whichever rows are present. A changed
// slot height must be balanced in heroSlotHeights to keep this constant.
double heroBlockHeight(bool compact, const HeroSlotHeights &heights)
{
    // Badge row, gap, title row and gap; then subtitle, progress, meta row, description, buttons.
    if (compact)
        return heights.subtitle + 61 + 6 + heights.progress + 6 + 34 + 12 + 38;
    return heights.subtitle + 80 + 6 + heights.progress + 6 + 34 + 10 + heights.description + 14 + 40;
}

double heroLeftInset(bool compact) { return compact ? 24 : 36; }
double heroRightInset(bool compact) { return compact ? 20 : 28; }
double heroTopInset(bool compact) { return compact ? 16 : 20; }
double heroBottomInset(bool compact) { return compact ? 16 : 30; }

double heroAvailableHeight(double billboardHeight, bool compact)
{
    return billboardHeight - heroTopInset(compact) - heroBottomInset(compact);
}

double heroBlockScale(double availableHeight, double blockHeight)
{
    // Written as a negation so that NaN is caught along with zero and negative heights.
    if (!(blockHeight > 0))
        return 1.0;
    return std::clamp(availableHeight / blockHeight, 0.2, 1.0);
}

double heroMaxTextWidth(double billboardWidth, bool compact)
{
    return std::clamp(billboardWidth - heroLeftInset(compact) - heroRightInset(compact), 240.0, 1600.0);
}

double heroPosterWidth(double billboardHeight)
{
    return std::max(0.0, billboardHeight - 56) * 2 / 3;
}

double heroTextBudget(double posterWidth, double scale, double billboardWidth, double leftInset, double maxWidth)
{
    // 48: the card's distance from the right edge; 20: the gap between text and card.
    const double room = billboardWidth - 48 - posterWidth - 20 - leftInset;
    // Dividing turns screen pixels into the block's own units: 856 px of room at scale 0.8 allows
    // a column of 1070.
    return clampHero(room / (scale > 0 ? scale : 1.0), 240, maxWidth);
}

double heroLiveActionGap(bool compact)
{
    return compact ? 6 : 8;
}

double heroLiveActionWidth(int count, bool compact, double maxWidth)
{
    // A count of 0 is treated as 1, which avoids dividing by zero. For 3 buttons in 440 with gaps
    // of 8, the share is (440 − 16) / 3, about 141.
    const int n = std::max(1, count);
    const double share = (maxWidth - heroLiveActionGap(compact) * (n - 1)) / n;
    return compact ? std::clamp(share, 96.0, 132.0) : std::clamp(share, 132.0, 160.0);
}

QVariantMap HeroLayout::slotHeights(bool compact, bool hasSubtitle, bool hasProgress)
{
    const HeroSlotHeights s = heroSlotHeights(compact, hasSubtitle, hasProgress);
    // QML reads these values by key, so a renamed key must change in the views too.
    return {
        {QStringLiteral("subtitle"), s.subtitle},
        {QStringLiteral("descriptionLines"), s.descriptionLines},
        {QStringLiteral("progress"), s.progress},
        {QStringLiteral("description"), s.description},
        {QStringLiteral("block"), heroBlockHeight(compact, s)},
    };
}

} // namespace zv
