/*
 * Checks how one early question about a busy line is shared, timed and reused when a viewer takes
 * the line over. The direct tests hand PendingLineCheck a coroutine that sleeps on a FakeClock, so
 * moving that clock by hand decides whether the answer beats the limit. The last test goes through
 * startLineCheck and confirmTakeOverLine in a container whose clock, repository and dialog are
 * replaced, and counts what reaches the repository and the dialog.
 */
#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "features/sync/remote_presence.h"
#include "state/maker_service.h"
#include "state/maker_service.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// A line-busy answer that comes after `delay` on the fake clock.
QCoro::Task<LineBusyAnswer> lineAnswerAfter(FakeClock &clock, std::chrono::milliseconds delay, bool busy)
{
    auto sleeping = clock.sleep(delay);
    co_await std::move(sleeping);
    co_return LineBusyAnswer{busy, busy ? QStringLiteral("Film Night") : QString(), {}};
}

TEST(PendingLineCheck, TheAnswerCountsOnlyWithinThreeSecondsAndAFreeOneIsTimed)
{
    struct Case
    {
        const char *name;
        int delayMs;
        bool busy;
        bool answered;
        bool timedFree;
    };
    const QList<Case> cases{
        {"free at once", 0, false, true, true},
        {"busy within the limit", 2'900, true, true, false},
        {"free, but late", 3'100, false, false, false},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        FakeClock clock;
        // Starting at 10 ms gives the answer that comes at once a time stamp of 10'000 µs, which
        // can't be mistaken for an unset zero.
        clock.advanceMs(10);
        const PendingLineCheck check(QStringLiteral("p"), lineAnswerAfter(clock, std::chrono::milliseconds(tc.delayMs), tc.busy), clock);
        // Two waiters share the one question.
        const PendingLineCheck copy = check;
        // The outer optional says that the waiter has finished, the inner one that the check gave
        // it an answer within the limit.
        std::optional<std::optional<LineBusyAnswer>> first;
        std::optional<std::optional<LineBusyAnswer>> second;
        // Nothing is captured: the pointers are parameters, which a coroutine copies into its own
        // frame, while a capture would live only as long as the closure.
        const auto waitFor = [](const PendingLineCheck *pending, std::optional<std::optional<LineBusyAnswer>> *out) -> QCoro::Task<void> {
            auto answering = pending->answer();
            *out = co_await std::move(answering);
        };
        auto waitingFirst = waitFor(&check, &first);
        auto waitingSecond = waitFor(&copy, &second);
        clock.advanceMs(tc.delayMs);
        // A further 3.5 s takes the clock past the limit even when the delay was 0, so both
        // waiters finish in each case.
        clock.advanceMs(3'500);
        ASSERT_TRUE(waitUntil([&] { return first && second; }));
        EXPECT_EQ(first->has_value(), tc.answered);
        EXPECT_EQ(second->has_value(), tc.answered);
        if (tc.answered) {
            EXPECT_EQ((*first)->busy, tc.busy);
        }
        // Read through the copy here and through the original below, which holds only if both
        // share one state.
        EXPECT_EQ(copy.freeAnsweredAtMicros().has_value(), tc.timedFree);
        if (tc.timedFree) {
            EXPECT_EQ(*check.freeAnsweredAtMicros(), 10'000);
        }
    }
}

TEST(PendingLineCheck, IsForComparesTrimmedIds)
{
    FakeClock clock;
    const PendingLineCheck check(QStringLiteral(" p "), lineAnswerAfter(clock, 0ms, false), clock);
    EXPECT_TRUE(check.isFor(QStringLiteral("p")));
    EXPECT_FALSE(check.isFor(QStringLiteral("q")));
    const PendingLineCheck none(QString(), lineAnswerAfter(clock, 0ms, false), clock);
    EXPECT_TRUE(none.isFor(QStringLiteral("  ")));
}

QCoro::Task<bool> answerNo()
{
    co_return false;
}

// The service counting its probing questions.
class CountingService final : public ZelvonetRepository
{
public:
    QCoro::Task<LineBusyAnswer> lineBusy(LineBusyQuery query) override
    {
        // The suffix records that the question was a probing one, so the lists below test the flag
        // along with the id.
        asked.append(query.playlistId + (query.probing ? QStringLiteral("/probing") : QString()));
        co_return LineBusyAnswer{busy, {}, {}};
    }
    QStringList asked;
    bool busy = false;
};

TEST(PendingLineCheck, TakingTheLineOverWaitsForTheGivenCheckOrAsksAnew)
{
    FakeClock clock;
    auto service = std::make_shared<CountingService>();
    int asked = 0;
    ProviderContainer c({makerServiceClockProvider.overrideWithValue(static_cast<Clock *>(&clock)),
                         zelvonetRepositoryProvider.overrideWithValue(std::static_pointer_cast<ZelvonetRepository>(service)),
                         takeOverDialogProvider.overrideWithValue(TakeOverDialog([&asked](QObject *, TakeOverPrompt) {
                             ++asked;
                             return answerNo();
                         }))});
    QObject screen;

    const PendingLineCheck early = startLineCheck(c, QStringLiteral("p"));
    // The question is out as soon as the check starts, before anyone waits for its answer.
    EXPECT_EQ(service->asked, QStringList{QStringLiteral("p/probing")});
    EXPECT_TRUE(runTask(confirmTakeOverLine(&screen, c, QStringLiteral("p"), early)));
    EXPECT_EQ(service->asked.size(), 1) << "the early check answers";
    EXPECT_TRUE(runTask(confirmTakeOverLine(&screen, c, QStringLiteral("q"), early)));
    EXPECT_EQ(service->asked.last(), QStringLiteral("q/probing")) << "a check for another playlist is not used";
    EXPECT_EQ(asked, 0) << "a free line asks nothing";

    // A busy line asks the viewer, who stays.
    service->busy = true;
    EXPECT_FALSE(runTask(confirmTakeOverLine(&screen, c, QStringLiteral("p"), std::nullopt)));
    // Without a check to reuse, a third question follows p/probing and q/probing.
    EXPECT_EQ(service->asked.size(), 3);
    EXPECT_EQ(asked, 1);
    c.dispose();
}

} // namespace
} // namespace zv::test
