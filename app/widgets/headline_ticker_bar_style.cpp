/*
 * Holds fixed picture, proportion and text-band values per bar style and derives the text size
 * from the bar's height.
 */
#include "widgets/headline_ticker_bar_style.h"

#include <algorithm>

namespace zv {

QString TickerBarStyle::picture(Style style)
{
    switch (style) {
    case Sports:
        return QStringLiteral("assets/sports/sports_live_bar.png");
    case News:
        break;
    }
    return QStringLiteral("assets/news/breaking_bar.webp");
}

qreal TickerBarStyle::aspectRatio(Style style)
{
    return style == Sports ? 487.0 / 94.0 : 20.0 / 3.0;
}

qreal TickerBarStyle::bandLeft(Style style)
{
    return style == Sports ? 0.28 : 0.27;
}

qreal TickerBarStyle::bandRight(Style style)
{
    return style == Sports ? 0.90 : 0.96;
}

// A 40 px bar works out at 10.8 and is raised to 13; a 100 px bar gives 27 and is cut to 21.
qreal TickerBarStyle::fontSizeFor(qreal barHeight)
{
    // 27 / 100 rather than 0.27: a 50 px bar gives exactly 13.5.
    return std::clamp(barHeight * 27.0 / 100.0, kSmallestFontSize, kLargestFontSize);
}

} // namespace zv
