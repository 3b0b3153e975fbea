#include "data/sources/content_pacing.h"

#include "data/sources/xtream_errors.h"
#include "data/db_test_util.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;
using namespace zv;

namespace {

// Several rounds are run because a coroutine resumed by one event may post the next. An outcome
// that needs more than five such hops would not be visible yet when this returns.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// One paced request as the test sees it: when its fetch ran (fake milliseconds) and how it
// settled.
struct Call
{
    // Stays empty when the fetch was never run, which is how the tests tell a dropped job from one
    // that was sent and then failed.
    std::optional<std::int64_t> sentAtMs;
    std::optional<RequestContext> context;
    bool done = false;
    std::optional<QString> error;
    std::optional<GuardBlock> pause;
    bool cancelled = false;
};

// The pacing gets its closed state through a callback that reads m_closed, so a test can close the
// client while jobs are already waiting. Every request made through ask() belongs to the line
// "alice".
class ContentPacingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = HostGuard::create(QStringLiteral("panel.test"), m_clock);
        m_pacing = std::make_unique<ContentPacing>(PacedLine{m_host, QStringLiteral("alice"), [this] { return m_closed; }});
    }

    // Whole milliseconds, with the microsecond remainder cut off.
    std::int64_t nowMs() const { return m_clock.monotonicMicros() / 1000; }

    // Queues a request whose provider call takes `networkMs` of fake time.
    std::shared_ptr<Call> ask(FetchPriority priority, std::int64_t networkMs = 100, Walker walker = Walker::no,
                              CancelToken cancel = {})
    {
        // The Call is shared between the test, the fetch and drive(), so it stays valid whichever
        // of them finishes last.
        auto call = std::make_shared<Call>();
        // This lambda is not a coroutine itself. It hands its captures to provider() as arguments,
        // which are copied into that coroutine's frame, so a provider call that is still sleeping
        // does not depend on the lambda being alive.
        ContentPacing::Fetch fetch = [this, call, networkMs](RequestContext ctx) { return provider(this, call, networkMs, ctx); };
        // The task is kept in m_tasks because nobody awaits it; the test reads the result from the
        // Call instead.
        m_tasks.push_back(drive(m_pacing->run(std::move(fetch), priority, walker, std::move(cancel)), call));
        return call;
    }

    // Notes the send time before it sleeps, so sentAtMs is the start of the request and the sleep
    // stands for the network time that holds up the next job in the queue.
    static QCoro::Task<void> provider(ContentPacingTest *self, std::shared_ptr<Call> call, std::int64_t networkMs,
                                      RequestContext ctx)
    {
        call->sentAtMs = self->nowMs();
        call->context = ctx;
        co_await self->m_clock.sleep(std::chrono::milliseconds(networkMs));
    }

    // Turns the three expected exception types into fields of the Call. Any other exception skips
    // the last line and leaves done false, so a test that checks done notices it.
    static QCoro::Task<void> drive(QCoro::Task<void> task, std::shared_ptr<Call> call)
    {
        try {
            co_await std::move(task);
        } catch (const ProviderPausedException &e) {
            call->error = e.message();
            call->pause = e.block();
        } catch (const RequestCancelledException &e) {
            call->error = e.message();
            call->cancelled = true;
        } catch (const XtreamException &e) {
            call->error = e.message();
        }
        call->done = true;
    }

    // The last step is shortened to land exactly on the requested time: 149 ms is fourteen steps
    // of 10 and one of 9.
    void advanceMs(std::int64_t ms)
    {
        // Small steps, so that code woken on the way can queue its next sleep in time.
        for (std::int64_t i = 0; i < ms; i += 10)
            m_clock.advanceMs(std::min<std::int64_t>(10, ms - i));
        settle();
    }

    FakeClock m_clock;
    std::shared_ptr<HostGuard> m_host;
    bool m_closed = false;
    std::unique_ptr<ContentPacing> m_pacing;
    // Declared last and so destroyed first, while the pacing, the guard and the clock that the
    // coroutines refer to still exist.
    std::vector<QCoro::Task<void>> m_tasks;
};

TEST_F(ContentPacingTest, UserRequestsGoOneAtATime150msApartInOrder)
{
    // Even the first request waits out the 150 ms spacing. The chain is then sent at 150, settled
    // at 250, sent at 400, settled at 500, sent at 650 and settled at 750.
    const auto a = ask(FetchPriority::user);
    const auto b = ask(FetchPriority::user);
    const auto c = ask(FetchPriority::user);
    EXPECT_EQ(m_pacing->waiting(FetchPriority::user), 3);
    EXPECT_TRUE(m_pacing->pumping(FetchPriority::user));

    advanceMs(149);
    EXPECT_FALSE(a->sentAtMs);
    advanceMs(1200);

    ASSERT_TRUE(a->sentAtMs && b->sentAtMs && c->sentAtMs);
    EXPECT_EQ(*a->sentAtMs, 150);
    // Each starts 150 ms after the one before settled (100 ms of network each).
    EXPECT_EQ(*b->sentAtMs, 400);
    EXPECT_EQ(*c->sentAtMs, 650);
    EXPECT_TRUE(a->done && b->done && c->done);
    EXPECT_FALSE(a->error || b->error || c->error);
    EXPECT_EQ(a->context->lane, GuardLane::user);
    // The pump stops once its queue is empty and the last job has settled; background work relies
    // on this to know that it may go.
    EXPECT_FALSE(m_pacing->pumping(FetchPriority::user));
}

TEST_F(ContentPacingTest, EachPriorityHasItsOwnQueueAndLane)
{
    // With one shared queue the second request would start at 150 + 100 + 150 = 400 ms. Both
    // starting at 150 ms shows that the two pumps run side by side.
    const auto detail = ask(FetchPriority::detail);
    const auto user = ask(FetchPriority::user);
    advanceMs(200);
    ASSERT_TRUE(detail->sentAtMs && user->sentAtMs);
    EXPECT_EQ(*detail->sentAtMs, 150);
    EXPECT_EQ(*user->sentAtMs, 150);
    EXPECT_EQ(detail->context->lane, GuardLane::detail);
    EXPECT_EQ(user->context->lane, GuardLane::user);
}

TEST_F(ContentPacingTest, BackgroundGivesWayToDetailWorkUntilItsPumpStops)
{
    const auto detail = ask(FetchPriority::detail, 1000);
    const auto background = ask(FetchPriority::background);
    // Two requests are waiting but the host budget counts one: detail and user work is not entered
    // there.
    EXPECT_EQ(m_host->budget().queued(), 1);

    advanceMs(3000);
    ASSERT_TRUE(detail->sentAtMs && background->sentAtMs);
    // The detail request runs 150..1150 ms; the background one polls every 60 ms from 150 ms.
    EXPECT_GE(*background->sentAtMs, 1150);
    // Polls fall at 150 + 60n ms. The one at 1110 still finds the detail pump busy and the one at
    // 1170 finds it stopped, so the send comes less than one poll interval after 1150.
    EXPECT_LT(*background->sentAtMs, 1150 + 60);
    EXPECT_EQ(background->context->lane, GuardLane::background);
    EXPECT_FALSE(background->context->walker);
    EXPECT_EQ(m_host->budget().queued(), 0);
}

TEST_F(ContentPacingTest, BackgroundGoesAheadAfterGivingWayFor30s)
{
    // The provider call outlasts the limit on giving way, so the background job can be sent only
    // because that limit ran out and not because the user pump stopped.
    const auto user = ask(FetchPriority::user, 60'000);
    const auto background = ask(FetchPriority::background);
    advanceMs(31'000);
    ASSERT_TRUE(background->sentAtMs);
    // Giving way is counted from the job's first pass at 150 ms, not from the moment it was
    // queued.
    EXPECT_EQ(*background->sentAtMs, 150 + 30'000);
    EXPECT_FALSE(user->done);
}

TEST_F(ContentPacingTest, RequestNoLongerWantedIsNotSent)
{
    CancelSource source;
    const auto first = ask(FetchPriority::user);
    const auto unwanted = ask(FetchPriority::user, 100, Walker::no, source.token());
    const auto last = ask(FetchPriority::user);
    advanceMs(200);
    // At 200 ms the first request is in flight, from 150 to 250, so the cancelled one is still
    // waiting in the queue. A token cancelled at this point is noticed when the pump reaches the
    // job.
    source.cancel();
    advanceMs(1000);

    EXPECT_TRUE(unwanted->done);
    EXPECT_FALSE(unwanted->sentAtMs);
    EXPECT_TRUE(unwanted->cancelled);
    EXPECT_EQ(unwanted->error, QStringLiteral("Request no longer wanted — not sent"));
    ASSERT_TRUE(last->sentAtMs);
    // The dropped job costs no extra spacing.
    EXPECT_EQ(*last->sentAtMs, 400);
    EXPECT_TRUE(first->done && !first->error);
}

TEST_F(ContentPacingTest, JobQueuedBeforeABreakerOpeningIsDroppedWhileItStaysOpen)
{
    const auto before = ask(FetchPriority::user);
    // Two no-answers in a row open the breaker.
    m_host->breaker().recordNoAnswer(m_host->now(), false);
    // The return value reports the opening itself, so this line also proves that the breaker
    // opened on the second no-answer and before the next request is queued.
    ASSERT_TRUE(m_host->breaker().recordNoAnswer(m_host->now(), false));
    const auto after = ask(FetchPriority::user);
    // Long enough for both jobs to be handled: the dropped one at its turn and the later one after
    // it.
    advanceMs(500);

    EXPECT_FALSE(before->sentAtMs);
    EXPECT_EQ(before->pause, GuardBlock::breakerOpen);
    EXPECT_EQ(before->error, QStringLiteral("Provider not answering — requests paused for a few minutes"));
    // Queued after the opening: handed over, the client decides its fate.
    EXPECT_TRUE(after->sentAtMs);
}

TEST_F(ContentPacingTest, JobQueuedBeforeAnOpeningRunsWhenTheBreakerHasClosedAgain)
{
    const auto before = ask(FetchPriority::user);
    m_host->breaker().recordNoAnswer(m_host->now(), false);
    m_host->breaker().recordNoAnswer(m_host->now(), false);
    // One answer closes the breaker again. The job was queued before the opening in this test too,
    // so what counts is the breaker's state when the job's turn comes.
    m_host->breaker().recordAnswer();
    advanceMs(500);
    EXPECT_TRUE(before->sentAtMs);
    EXPECT_FALSE(before->error);
}

TEST_F(ContentPacingTest, BackgroundRequestDuringAGovernorPauseFailsAtOnceWithoutQueueing)
{
    m_host->markLineRefused(QStringLiteral("alice"), 401);
    const auto call = ask(FetchPriority::background);
    // The clock is not moved, so the failure must come without spacing or polling. The zero counts
    // below show that the job entered neither the queue nor the host budget.
    settle();
    EXPECT_TRUE(call->done);
    EXPECT_EQ(call->pause, GuardBlock::lineRefused);
    EXPECT_EQ(m_pacing->waiting(FetchPriority::background), 0);
    EXPECT_EQ(m_host->budget().queued(), 0);
    EXPECT_FALSE(m_pacing->pumping(FetchPriority::background));

    // Other lines of the host are not paused.
    ContentPacing other(PacedLine{m_host, QStringLiteral("bob"), {}});
    // This request goes through a second ContentPacing that shares the same HostGuard, so it
    // cannot use ask(), which is tied to m_pacing.
    auto probe = std::make_shared<Call>();
    m_tasks.push_back(drive(other.run([probe, this](RequestContext ctx) { return provider(this, probe, 10, ctx); },
                                      FetchPriority::background),
                            probe));
    // Also lets the request finish, at 150 + 10 = 160 ms, before the local pacing object goes out
    // of scope.
    advanceMs(300);
    EXPECT_TRUE(probe->sentAtMs);
}

TEST_F(ContentPacingTest, SpentWalkerBudgetDropsEveryWaitingWalkerAndKeepsTheOthers)
{
    // Must exist before the queue is pumped, since the log line is written while the jobs are
    // being dropped.
    test::LogCapture log;
    const auto w1 = ask(FetchPriority::background, 10, Walker::yes);
    const auto plain = ask(FetchPriority::background, 10, Walker::no);
    const auto w2 = ask(FetchPriority::background, 10, Walker::yes);
    // The budget counts waiting background jobs whether or not they are walkers. It drops to 1
    // when the two walkers go and to 0 once the plain job is sent.
    EXPECT_EQ(m_host->budget().queued(), 3);

    // Spend the walker allowance before the first pass.
    for (int i = 0; i < BackgroundBudget::walkerHourlyCap; ++i)
        ASSERT_TRUE(m_host->budget().reserve(m_host->now(), true));
    advanceMs(200);

    for (const auto &w : {w1, w2}) {
        EXPECT_TRUE(w->done);
        EXPECT_FALSE(w->sentAtMs);
        EXPECT_EQ(w->pause, GuardBlock::walkBudgetSpent);
        EXPECT_EQ(w->error, QStringLiteral("Background allowance for this provider used up this hour"));
    }
    // Spending the walker allowance leaves room in the overall hourly cap, so the plain job keeps
    // its place and merely waits longer.
    EXPECT_FALSE(plain->done);
    EXPECT_EQ(m_pacing->waiting(FetchPriority::background), 1);
    EXPECT_EQ(m_host->budget().queued(), 1);
    EXPECT_EQ(log.matching(QStringLiteral("FETCH background paused for ")),
              QStringList{QStringLiteral("FETCH background paused for panel.test: Background allowance for this "
                                         "provider used up this hour — 2 queued request(s) dropped")});

    // The plain job waits for its slot behind the 200 reserved ones, 3 s apart, then goes.
    advanceMs(200 * 3000 + 1000);
    EXPECT_TRUE(plain->sentAtMs);
    EXPECT_TRUE(plain->done && !plain->error);
    EXPECT_EQ(m_host->budget().queued(), 0);
}

TEST_F(ContentPacingTest, BackgroundJobsAreSpacedByTheHostAllowance)
{
    const auto a = ask(FetchPriority::background, 10);
    const auto b = ask(FetchPriority::background, 10);
    advanceMs(5000);
    ASSERT_TRUE(a->sentAtMs && b->sentAtMs);
    // The spacing between background slots runs from slot to slot, not from the end of the job
    // before: a settles at 160 ms, yet b goes at 150 + 3000.
    EXPECT_EQ(*a->sentAtMs, 150);
    // The second slot comes 3 s after the first one.
    EXPECT_EQ(*b->sentAtMs, 3150);
}

TEST_F(ContentPacingTest, SpentBackgroundBudgetFailsTheWholeQueue)
{
    const auto a = ask(FetchPriority::background, 10, Walker::yes);
    const auto b = ask(FetchPriority::background, 10, Walker::no);
    // These reservations are made as non-walker ones, so it is the overall cap that runs out. That
    // is why the walker below reports backgroundBudgetSpent and not walkBudgetSpent.
    for (int i = 0; i < BackgroundBudget::hourlyCap; ++i)
        ASSERT_TRUE(m_host->budget().reserve(m_host->now(), false));
    advanceMs(200);
    EXPECT_EQ(a->pause, GuardBlock::backgroundBudgetSpent);
    EXPECT_EQ(b->pause, GuardBlock::backgroundBudgetSpent);
    EXPECT_EQ(m_host->budget().queued(), 0);
}

TEST_F(ContentPacingTest, ClosingTheClientFailsEveryWaitingBackgroundJob)
{
    const auto a = ask(FetchPriority::background);
    const auto b = ask(FetchPriority::background, 100, Walker::yes);
    // Both jobs were accepted while the client was open. The callback is asked again when they are
    // handled, so closing later still fails them, and their places in the host budget are given
    // back.
    m_closed = true;
    advanceMs(200);
    for (const auto &c : {a, b}) {
        EXPECT_TRUE(c->done);
        EXPECT_FALSE(c->sentAtMs);
        EXPECT_EQ(c->error, QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
    }
    EXPECT_EQ(m_host->budget().queued(), 0);
}

TEST_F(ContentPacingTest, JobsLeftWhenTheQueuesAreDroppedStillSettle)
{
    const auto user = ask(FetchPriority::user);
    const auto background = ask(FetchPriority::background);
    // Destroys the queues while both jobs wait for their first turn. The awaiting callers must
    // still be resumed, or their coroutines would hang for good.
    m_pacing.reset();
    advanceMs(500);
    // A detail or user job still goes to the (by now closed) client, which fails it there.
    EXPECT_TRUE(user->done);
    EXPECT_TRUE(background->done);
    EXPECT_FALSE(background->sentAtMs);
    EXPECT_EQ(background->error, QStringLiteral("HTTP client error: HTTP request failed. Client is already closed."));
    // The HostGuard outlives the pacing, so a count left behind here would go on burdening other
    // users of the same host.
    EXPECT_EQ(m_host->budget().queued(), 0);
}

TEST_F(ContentPacingTest, AFailedFetchSettlesOnlyItsOwnJob)
{
    auto failing = std::make_shared<Call>();
    m_tasks.push_back(drive(m_pacing->run(
                                [](RequestContext) -> QCoro::Task<void> {
                                    throw XtreamException(XtreamErrorKind::providerDown, QStringLiteral("Server error 503"));
                                    // Not reached, but it makes the lambda a coroutine. The
                                    // exception is then stored in the returned task and surfaces
                                    // when the pacing awaits it; a plain function would throw
                                    // during the call itself.
                                    co_return;
                                },
                                FetchPriority::user),
                            failing));
    const auto next = ask(FetchPriority::user);
    advanceMs(600);
    EXPECT_EQ(failing->error, QStringLiteral("Server error 503"));
    ASSERT_TRUE(next->sentAtMs);
    // The failing fetch takes no network time: it is sent and settles at 150 ms, and the next
    // follows 150 ms later.
    EXPECT_EQ(*next->sentAtMs, 300);
    EXPECT_TRUE(next->done && !next->error);
}

} // namespace
