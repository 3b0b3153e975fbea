#pragma once

#include "core/reactive/observable.h"

#include <QString>

namespace zv {

class Clock;

// Remembers, per content scope, that its provider was found down (HTTP 5xx). A mark counts for
// 120 s. Process-wide; UI thread only.
class ProviderHealth
{
public:
    static constexpr int downForSeconds = 120;

    // An empty scope is ignored. Raises revision only when the scope was not down yet.
    static void markDown(const QString &scope);
    // An empty scope is ignored. Raises revision when a mark was removed.
    static void markUp(const QString &scope);
    // A mark older than 120 s is removed and gives false.
    static bool isDown(const QString &scope);
    // Raised by one each time a scope turns down or up.
    static Observable<int> &revision();

    // Tests: measures marks on `clock` from now on and forgets every mark.
    static void useClock(Clock &clock);
};

} // namespace zv
