#pragma once

#include "core/async/clock.h"

namespace zv::test {

// Real time whose sleeps pass on the next turn of the event loop: retry waits and spacings
// cost a test no real seconds.
class InstantClock final : public Clock
{
public:
    std::int64_t monotonicMicros() const override { return systemClock().monotonicMicros(); }
    std::int64_t nowMs() const override { return systemClock().nowMs(); }
    QCoro::Task<void> sleep(std::chrono::microseconds) override { co_await timerWait(std::chrono::milliseconds(0)); }
};

} // namespace zv::test
