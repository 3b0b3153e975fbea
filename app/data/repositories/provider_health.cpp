/*
 * Keeps a process-wide table of down marks, each stamped with the monotonic clock. A query drops
 * the mark it finds outlived, so no timer is needed. The revision moves when markDown or markUp
 * changes a scope's state, not when a mark merely expires.
 */
#include "data/repositories/provider_health.h"

#include "core/async/clock.h"

#include <QHash>

namespace zv {

namespace {

struct HealthState
{
    Clock *clock = &systemClock();
    // Monotonic microseconds of each scope's last down mark.
    QHash<QString, std::int64_t> downSince;
};

HealthState &state()
{
    static HealthState s;
    return s;
}

void raiseRevision()
{
    auto &revision = ProviderHealth::revision();
    revision.setValue(revision.value() + 1);
}

} // namespace

void ProviderHealth::markDown(const QString &scope)
{
    if (scope.isEmpty())
        return;
    // Asked before the insert, which would make it true. A scope marked again after 121 s has lost
    // its old mark here and counts as newly down.
    const bool wasDown = isDown(scope);
    state().downSince.insert(scope, state().clock->monotonicMicros());
    if (!wasDown)
        raiseRevision();
}

void ProviderHealth::markUp(const QString &scope)
{
    if (scope.isEmpty())
        return;
    if (state().downSince.remove(scope) > 0)
        raiseRevision();
}

bool ProviderHealth::isDown(const QString &scope)
{
    auto &marks = state().downSince;
    const auto it = marks.constFind(scope);
    if (it == marks.constEnd())
        return false;
    if (state().clock->monotonicMicros() - *it <= std::int64_t(downForSeconds) * 1'000'000)
        return true;
    marks.erase(it);
    return false;
}

Observable<int> &ProviderHealth::revision()
{
    static Observable<int> counter(0);
    return counter;
}

void ProviderHealth::useClock(Clock &clock)
{
    state().clock = &clock;
    state().downSince.clear();
}

} // namespace zv
