/*
 * Turns second counts and time slots into short fixed texts by integer division, so leftovers are
 * cut and not rounded.
 */
#include "core/text/duration_formatter.h"

#include <algorithm>

namespace zv {

QString DurationFormatter::compact(std::optional<qint64> seconds)
{
    if (!seconds || *seconds <= 0)
        return QStringLiteral("0m");
    const qint64 s = *seconds;
    const qint64 hours = s / 3600;
    // Minutes past the full hours: 3900 s is 65 minutes less 60, giving "1h 5m"; 3630 s gives
    // "1h".
    const qint64 minutes = s / 60 - hours * 60;
    if (hours == 0) {
        if (s < 60)
            return QStringLiteral("%1s").arg(s);
        return QStringLiteral("%1m").arg(minutes);
    }
    if (minutes == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
}

QString DurationFormatter::clock(qint64 seconds)
{
    const qint64 s = std::max<qint64>(seconds, 0);
    const qint64 hours = s / 3600;
    const qint64 minutes = s / 60 % 60;
    // Padded to two digits: 3907 s leaves 7, so the text ends in "07" and reads "1:05:07".
    const QString secs = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(secs);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(secs);
}

QString DurationFormatter::slot(const QDateTime &start, const QDateTime &end, QString (*clockText)(const QTime &))
{
    // Only the time of day is kept, after conversion to local time, so a slot over midnight reads
    // like "23:30 - 00:15".
    return clockText(start.toLocalTime().time()) + QLatin1StringView(" - ") + clockText(end.toLocalTime().time());
}

QString DurationFormatter::remaining(std::optional<qint64> seconds)
{
    return compact(seconds ? std::max<qint64>(*seconds, 0) : 0) + QLatin1StringView(" left");
}

} // namespace zv
