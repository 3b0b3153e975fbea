/*
 * Turns a position into clock text, dropping fractions of a second: 3,725,900,000 microseconds are
 * 3725 whole seconds, so 1 hour, 2 minutes and 5 seconds, shown as "1:02:05".
 */
#include "features/player/catchup_clock.h"

#include <algorithm>

namespace zv {

QString catchupClockText(std::chrono::microseconds position)
{
    const qint64 total = std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(position).count());
    const qint64 hours = total / 3600;
    const qint64 minutes = total / 60 % 60;
    const qint64 seconds = total % 60;
    const QString mmss = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + u':' + mmss : mmss;
}

} // namespace zv
