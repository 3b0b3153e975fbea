#include "core/async/cancel_token.h"
#include "core/async/clock.h"
#include "core/async/life_guard.h"
#include "core/async/settle_count.h"
#include "core/async/timeout.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;

namespace {

QCoro::Task<int> valueAfter(Clock &clock, int ms, int value)
{
    co_await clock.sleepMs(ms);
    co_return value;
}

QCoro::Task<int> failAfter(Clock &clock, int ms)
{
    co_await clock.sleepMs(ms);
    throw std::runtime_error("boom");
}

} // namespace

TEST(FakeClock, WakesSleepersInDeadlineOrderAsTimeAdvances)
{
    FakeClock clock;
    std::vector<int> order;
    auto sleeper = [](FakeClock &c, std::vector<int> &out, int ms) -> QCoro::Task<void> {
        co_await c.sleepMs(ms);
        out.push_back(ms);
    };
    auto a = sleeper(clock, order, 300);
    auto b = sleeper(clock, order, 100);
    auto c = sleeper(clock, order, 200);
    EXPECT_EQ(clock.pendingSleeps(), 3);

    clock.advanceMs(150);
    EXPECT_EQ(order, std::vector<int>{100});
    EXPECT_EQ(clock.monotonicMicros(), 150'000);

    clock.advanceMs(1000);
    EXPECT_EQ(order, (std::vector<int>{100, 200, 300}));
    EXPECT_EQ(clock.pendingSleeps(), 0);
}

TEST(FakeClock, ChainedSleepsStartedByAWokenCoroutineFireWithinOneAdvance)
{
    FakeClock clock;
    std::vector<std::int64_t> wokeAt;
    auto t = [](FakeClock &c, std::vector<std::int64_t> &out) -> QCoro::Task<void> {
        for (int i = 0; i < 3; ++i) {
            co_await c.sleepMs(500);
            out.push_back(c.monotonicMicros() / 1000);
        }
    }(clock, wokeAt);
    clock.advanceMs(2000);
    EXPECT_EQ(wokeAt, (std::vector<std::int64_t>{500, 1000, 1500}));
    EXPECT_EQ(clock.nowMs(), 1'700'000'000'000 + 2000);
}

TEST(WithTimeout, ResultErrorAndTimeOut)
{
    FakeClock clock;

    // Records how a raced task ended: its value, or the text of what it threw.
    auto race = [](QCoro::Task<int> work, Clock &c, std::string &outcome) -> QCoro::Task<void> {
        try {
            outcome = std::to_string(co_await withTimeout(std::move(work), 1000ms, c));
        } catch (const TimeoutError &) {
            outcome = "timeout";
        } catch (const std::exception &e) {
            outcome = e.what();
        }
    };

    std::string ok, slow, failing;
    auto t1 = race(valueAfter(clock, 100, 7), clock, ok);
    auto t2 = race(valueAfter(clock, 5000, 1), clock, slow);
    auto t3 = race(failAfter(clock, 10), clock, failing);
    clock.advanceMs(100);
    EXPECT_EQ(ok, "7");
    EXPECT_EQ(failing, "boom");
    clock.advanceMs(899);
    EXPECT_EQ(slow, "");
    clock.advanceMs(1);
    EXPECT_EQ(slow, "timeout");
    clock.advanceMs(5000); // the late result is dropped without harm
    EXPECT_EQ(slow, "timeout");
}

TEST(WithTimeout, RunsOnTheRealClock)
{
    EXPECT_EQ(test::runTask(valueAfter(systemClock(), 20, 3)), 3);
    EXPECT_THROW(test::runTask(withTimeout(valueAfter(systemClock(), 2000, 1), 30ms)), TimeoutError);
}

TEST(LifeGuard, ChecksTurnFalseWhenTheOwnerGoes)
{
    FakeClock clock;
    struct Owner
    {
        LifeGuard life;
        int touched = 0;
    };
    auto owner = std::make_unique<Owner>();
    bool returnedEarly = false;
    auto task = [](Owner *o, FakeClock &c, bool &early) -> QCoro::Task<void> {
        const auto alive = o->life.check();
        co_await c.sleepMs(10);
        if (!alive) {
            early = true;
            co_return;
        }
        ++o->touched;
    }(owner.get(), clock, returnedEarly);
    owner.reset();
    clock.advanceMs(10);
    EXPECT_TRUE(returnedEarly);
}

TEST(CancelToken, CallbacksRunOnceAndRegistrationsUnregister)
{
    CancelSource source;
    int calls = 0;
    auto reg = source.token().onCancel([&] { ++calls; });
    {
        auto dropped = source.token().onCancel([&] { calls += 100; });
    }
    source.cancel();
    source.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(source.token().isCancelled());
    EXPECT_THROW(source.token().throwIfCancelled(), CancelledError);

    int late = 0;
    auto lateReg = source.token().onCancel([&] { ++late; });
    EXPECT_EQ(late, 1); // already cancelled: runs at once
    EXPECT_FALSE(CancelToken().isCancelled());
}

TEST(SettleCount, AWaitEndsOnlyOnceEveryJobIsDoneIncludingOnesAddedMeanwhile)
{
    SettleCount jobs;
    bool settled = false;
    // Arguments, not captures: a lambda coroutine's captures die with the temporary.
    auto atOnce = [](SettleCount &jobs, bool &settled) -> QCoro::Task<void> {
        auto waiting = jobs.settled();
        co_await waiting;
        settled = true;
    }(jobs, settled);
    EXPECT_TRUE(settled) << "nothing under way";

    settled = false;
    jobs.add();
    auto waiter = [](SettleCount &jobs, bool &settled) -> QCoro::Task<void> {
        auto waiting = jobs.settled();
        co_await waiting;
        settled = true;
    }(jobs, settled);
    jobs.add();
    jobs.done();
    zv::test::spin(0);
    EXPECT_FALSE(settled);
    jobs.done();
    EXPECT_TRUE(zv::test::waitUntil([&] { return settled; }));
    jobs.done(); // one too many changes nothing
    EXPECT_TRUE(jobs.idle());
}
