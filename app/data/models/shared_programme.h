#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// What was on a shared channel when it was sent ("progTitle", "progStart", "progEnd" of the
// share's extra map; times in whole seconds since the epoch).
struct SharedProgramme
{
    QString title; // trimmed, never empty
    qint64 start = 0;
    qint64 end = 0; // always after start

    // None without a title, with a time missing, unreadable or not positive, or an end not
    // after the start.
    static std::optional<SharedProgramme> fromExtra(const std::optional<QJsonObject> &extra);

    // `nowSecs`: the current time in seconds since the epoch.
    bool hasStarted(qint64 nowSecs) const;
    bool hasEnded(qint64 nowSecs) const;
    // Seconds left; none once ended; the whole length before the start.
    std::optional<qint64> timeLeft(qint64 nowSecs) const;
    // Elapsed share of the length, 0..1; none before the start.
    std::optional<double> progress(qint64 nowSecs) const;
    bool operator==(const SharedProgramme &) const = default;
};

} // namespace zv
