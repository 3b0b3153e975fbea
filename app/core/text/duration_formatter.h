#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace zv {

// The program's fixed short forms of durations and time slots. Pure; any thread.
struct DurationFormatter
{
    // "45s", "12m", "2h", "1h 5m"; none, zero or negative gives "0m".
    static QString compact(std::optional<qint64> seconds);
    // "m:ss" under an hour ("5:07", "0:00"), else "h:mm:ss" ("1:05:07"); negative counts as 0.
    static QString clock(qint64 seconds);
    // Both times in the clock format the caller passes (the settings' 12 or 24 hours), joined by
    // " - " ("20:00 - 21:30").
    static QString slot(const QDateTime &start, const QDateTime &end, QString (*clockText)(const QTime &));
    // compact followed by " left" ("12m left", "0m left").
    static QString remaining(std::optional<qint64> seconds);
};

} // namespace zv
