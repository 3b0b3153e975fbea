/*
 * Gives constant answers and stores nothing: lookups yield none, false or null, releases do
 * nothing, and both tasks finish without suspending, so callers can await them as usual.
 */
#include "player/live_handoff.h"

namespace zv {

std::optional<QString> LiveHandoff::take(const QString &)
{
    return std::nullopt;
}

bool LiveHandoff::isParkedFor(const QString &, const std::optional<QString> &)
{
    return false;
}

void LiveHandoff::releaseIfStill(const ParkedLive *) {}

QCoro::Task<void> LiveHandoff::releaseParked()
{
    co_return;
}

bool LiveHandoff::releasedRecently()
{
    return false;
}

QCoro::Task<bool> LiveHandoff::releaseHandoff(QString)
{
    co_return false;
}

const ParkedLive *LiveHandoff::parked()
{
    return nullptr;
}

} // namespace zv
