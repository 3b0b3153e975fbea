#include "core/async/clock.h"
#include "core/async/clock_timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using namespace zv;

namespace {

// Virtual milliseconds at which a timer fired.
struct FireLog
{
    FakeClock &clock;
    std::vector<std::int64_t> at;
    void operator()() { at.push_back(clock.monotonicMicros() / 1000); }
};

} // namespace

TEST(ClockTimer, FiresOnceAtItsDeadlineAndRestartReplacesThePendingOne)
{
    FakeClock clock;
    ClockTimer timer(clock);
    FireLog log{clock, {}};
    timer.start(5s, [&] { log(); });
    clock.advanceMs(3000);
    timer.start(5s, [&] { log(); }); // now due at 8 s, the 5 s one is dropped
    EXPECT_TRUE(timer.isActive());
    clock.advanceMs(10'000);
    EXPECT_EQ(log.at, (std::vector<std::int64_t>{8000}));
    EXPECT_FALSE(timer.isActive());
}

TEST(ClockTimer, PeriodicFiresOnExactMultiplesUntilCancelled)
{
    FakeClock clock;
    ClockTimer timer(clock);
    FireLog log{clock, {}};
    timer.startPeriodic(3s, [&] {
        log();
        if (log.at.size() == 4)
            timer.cancel(); // from inside its own callback
    });
    clock.advanceMs(30'000);
    EXPECT_EQ(log.at, (std::vector<std::int64_t>{3000, 6000, 9000, 12'000}));
    EXPECT_FALSE(timer.isActive());
}

TEST(ClockTimer, NothingFiresAfterCancelOrDestruction)
{
    FakeClock clock;
    int fired = 0;
    auto doomed = std::make_unique<ClockTimer>(clock);
    doomed->start(1s, [&] { ++fired; });
    ClockTimer cancelled(clock);
    cancelled.startPeriodic(1s, [&] { ++fired; });
    cancelled.cancel();
    doomed.reset();
    clock.advanceMs(5000);
    EXPECT_EQ(fired, 0);
}

TEST(ClockTimer, ACallbackMayRestartItsOwnTimer)
{
    FakeClock clock;
    ClockTimer timer(clock);
    FireLog log{clock, {}};
    std::function<void()> again = [&] {
        log();
        if (log.at.size() < 3)
            timer.start(2s, again);
    };
    timer.start(1s, again);
    clock.advanceMs(20'000);
    EXPECT_EQ(log.at, (std::vector<std::int64_t>{1000, 3000, 5000}));
}
