#include "data/models/shared_programme.h"

namespace zv {

std::optional<SharedProgramme> SharedProgramme::fromExtra(const std::optional<QJsonObject> &)
{
    return std::nullopt;
}

bool SharedProgramme::hasStarted(qint64 nowSecs) const
{
    return nowSecs >= start;
}

bool SharedProgramme::hasEnded(qint64 nowSecs) const
{
    return nowSecs > end;
}

std::optional<qint64> SharedProgramme::timeLeft(qint64) const
{
    return std::nullopt;
}

std::optional<double> SharedProgramme::progress(qint64) const
{
    return std::nullopt;
}

} // namespace zv
