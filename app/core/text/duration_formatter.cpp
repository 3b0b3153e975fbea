#include "core/text/duration_formatter.h"

#include <algorithm>

namespace zv {

QString DurationFormatter::clock(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    const qint64 hours = s / 3600;
    const qint64 minutes = s / 60 % 60;
    const QString secs = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(secs);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs);
}

} // namespace zv
