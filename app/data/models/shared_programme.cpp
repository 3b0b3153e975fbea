#include "data/models/shared_programme.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// The last second of the year 9999: later stamps are no time a guide could mean, and they
// would overflow the millisecond arithmetic of the views.
constexpr qint64 kSharedProgrammeLatestSecs = 253'402'300'799;

// Seconds since the epoch from a number or its digits; none when absent, unreadable, not
// positive or past the latest.
std::optional<qint64> sharedProgrammeEpoch(const QJsonValue &value)
{
    std::optional<qint64> secs;
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::floor(number) && std::abs(number) <= double(kSharedProgrammeLatestSecs))
            secs = qint64(number);
    } else if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
        if (ok)
            secs = parsed;
    }
    if (!secs || *secs <= 0 || *secs > kSharedProgrammeLatestSecs)
        return std::nullopt;
    return secs;
}

} // namespace

std::optional<SharedProgramme> SharedProgramme::fromExtra(const std::optional<QJsonObject> &extra)
{
    if (!extra)
        return std::nullopt;
    const QJsonValue titleValue = extra->value(QLatin1String("progTitle"));
    QString title;
    if (titleValue.isString())
        title = titleValue.toString();
    else if (titleValue.isDouble())
        title = QString::number(titleValue.toDouble(), 'g', 16);
    else if (titleValue.isBool())
        title = titleValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    title = title.trimmed();
    const std::optional<qint64> start = sharedProgrammeEpoch(extra->value(QLatin1String("progStart")));
    const std::optional<qint64> end = sharedProgrammeEpoch(extra->value(QLatin1String("progEnd")));
    if (title.isEmpty() || !start || !end || *end <= *start)
        return std::nullopt;
    return SharedProgramme{title, *start, *end};
}

bool SharedProgramme::hasStarted(qint64 nowSecs) const
{
    return nowSecs >= start;
}

bool SharedProgramme::hasEnded(qint64 nowSecs) const
{
    return nowSecs > end;
}

std::optional<qint64> SharedProgramme::timeLeft(qint64 nowSecs) const
{
    if (hasEnded(nowSecs))
        return std::nullopt;
    return end - std::max(nowSecs, start);
}

std::optional<double> SharedProgramme::progress(qint64 nowSecs) const
{
    if (!hasStarted(nowSecs))
        return std::nullopt;
    const qint64 length = end - start;
    if (length <= 0)
        return std::nullopt;
    return std::clamp(double(nowSecs - start) / double(length), 0.0, 1.0);
}

} // namespace zv
