/*
 * Drives the per-host request guard on a fake clock, so pauses of hours take no real time. A test
 * asks for admission, confirms the ticket, reports a status line if there is one, and finishes it
 * with an outcome. Coroutines kept by the fixture put their results into shared objects, and
 * settleGuard runs the event loop until queued resumptions have had their turn. Time moves only
 * through the fixture's helpers, either by a fixed amount or from one deadline to the next.
 * Smaller tests cover the host key, Retry-After parsing, the token bucket and the error texts.
 */
#include "data/sources/provider_guard.h"

#include "data/sources/xtream_errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace std::chrono_literals;
using namespace zv;

namespace {

// In microseconds, the unit of GuardTime and of the fake clock's monotonic time.
constexpr std::int64_t kSecond = 1'000'000;

// Lets queued resumptions (grants, failures) run.
void settleGuard()
{
    // A resumed coroutine may post the next resumption, so one pass is not enough for a chain such
    // as finish, grant, resume.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Collects the governor's debug lines while alive.
class GuardLogCapture
{
public:
    // Qt takes a plain function as handler, so the target is a static pointer, and one capture can
    // be active at a time. It is set before the handler is installed.
    GuardLogCapture() { s_lines = &m_lines, m_previous = qInstallMessageHandler(&GuardLogCapture::handle); }
    ~GuardLogCapture()
    {
        // The old handler goes back first, so no message reaches this one after its target is
        // gone.
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    const std::vector<std::string> &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        // Other messages are dropped while a capture lives; they are not passed on to the previous
        // handler.
        if (s_lines && text.startsWith(QLatin1String("PROVIDER GUARD ")))
            s_lines->push_back(text.toStdString());
    }
    static inline std::vector<std::string> *s_lines = nullptr;
    std::vector<std::string> m_lines;
    QtMessageHandler m_previous = nullptr;
};

// One admission: the ticket once granted, or the block that refused it.
struct Admission
{
    std::optional<GuardTicket> ticket;
    std::optional<GuardBlock> block;
    // Neither field set means the request is still queued.
    bool pending() const { return !ticket && !block; }
};

// The parameters are taken by value because the coroutine outlives the call: its frame keeps the
// guard and the result object alive while it waits.
QCoro::Task<void> admitInto(std::shared_ptr<HostGuard> guard, QString user, RequestContext context, Attempt attempt,
                            std::shared_ptr<Admission> out)
{
    try {
        out->ticket.emplace(co_await guard->admit(user, context, attempt));
    } catch (const GuardBlocked &e) {
        out->block = e.block();
    }
}

QCoro::Task<void> admitUnguardedInto(std::shared_ptr<HostGuard> guard, std::shared_ptr<Admission> out)
{
    out->ticket.emplace(co_await guard->admitUnguarded());
}

struct Confirmation
{
    // Needed beside the block, because an empty block means a permitted start once done is true
    // and says nothing before that.
    bool done = false;
    std::optional<GuardBlock> block;
};

// The ticket is held by pointer across the wait, so it must stay where it is until done is set.
// Tickets inside the fixture's admissions do.
QCoro::Task<void> confirmInto(GuardTicket *ticket, std::shared_ptr<Confirmation> out)
{
    out->block = co_await ticket->confirm();
    out->done = true;
}

// admit → confirm → finish in one go, noting when the attempt started.
QCoro::Task<void> fullAttempt(std::shared_ptr<HostGuard> guard, GuardLane lane, std::vector<std::int64_t> *startsMs)
{
    // The ticket lives in the coroutine frame, so nothing has to be kept in admissions. The vector
    // behind startsMs must outlive the last start.
    GuardTicket ticket = co_await guard->admit(QStringLiteral("alice"), {.lane = lane}, Attempt::first);
    const auto block = co_await ticket.confirm();
    if (!block)
        startsMs->push_back(guard->now().count() / 1000);
    ticket.finish(GuardOutcome::answered);
}

// Owns the clock, the guard and all running coroutines. The helpers return references into shared
// objects that admissions keeps, so they stay valid while more requests are added.
class HostGuardTest : public ::testing::Test
{
protected:
    // Declared first and so destroyed last: the guard, the tickets and the suspended tasks below
    // go before the clock they use.
    FakeClock clock;
    std::shared_ptr<HostGuard> guard = HostGuard::create(QStringLiteral("panel.test"), clock);
    std::vector<std::shared_ptr<Admission>> admissions;
    std::vector<QCoro::Task<void>> tasks;

    void TearDown() override
    {
        // Finish every ticket while the clock lives; grants this causes are finished in turn.
        for (int round = 0; round < 50; ++round) {
            // Dropping a ticket can grant a queued request, which then shows up as a new ticket in
            // the next round. A round that finds none ends the loop, and 50 rounds bound it.
            bool any = false;
            for (auto &a : admissions) {
                if (a->ticket) {
                    a->ticket.reset();
                    any = true;
                }
            }
            settleGuard();
            if (!any)
                break;
        }
    }

    std::int64_t nowMs() const { return clock.monotonicMicros() / 1000; }
    // Jumps in one step, so all sleepers due in that span wake at the same later time. Use
    // runUntil where the exact moment of each wake-up matters.
    void advanceMs(std::int64_t ms)
    {
        clock.advanceMs(ms);
        settleGuard();
    }

    // Moves time from one wake-up to the next until `done` holds; false when nothing is left to wait for.
    bool runUntil(const std::function<bool()> &done, std::int64_t limitMs = 24 * 3600 * 1000)
    {
        settleGuard();
        const std::int64_t end = clock.monotonicMicros() + limitMs * 1000;
        while (!done()) {
            // A negative deadline means that nobody sleeps. Moving exactly to the nearest deadline
            // lets each start see its own time, which the spacing checks rely on.
            const std::int64_t next = clock.nextDeadlineMicros();
            if (next < 0 || next > end)
                return false;
            clock.advance(std::chrono::microseconds(next - clock.monotonicMicros()));
            settleGuard();
        }
        return true;
    }

    // Returns after the first settling, with the request granted, refused or still queued; a
    // queued one changes later through the same reference. Time does not move here.
    Admission &admit(GuardLane lane, const QString &user = QStringLiteral("alice"), Attempt attempt = Attempt::first,
                     CancelToken cancel = {}, bool walker = false)
    {
        auto a = std::make_shared<Admission>();
        admissions.push_back(a);
        tasks.push_back(admitInto(guard, user, RequestContext{lane, walker, std::move(cancel)}, attempt, a));
        settleGuard();
        return *a;
    }

    Admission &admitUnguarded()
    {
        auto a = std::make_shared<Admission>();
        admissions.push_back(a);
        tasks.push_back(admitUnguardedInto(guard, a));
        settleGuard();
        return *a;
    }

    // Confirms, moving time on through the start slot.
    std::optional<GuardBlock> confirm(GuardTicket &ticket)
    {
        auto c = std::make_shared<Confirmation>();
        tasks.push_back(confirmInto(&ticket, c));
        // May advance the clock, by up to 200 ms when another start came just before. Tests that
        // count exact seconds measure after this call.
        EXPECT_TRUE(runUntil([&] { return c->done; }));
        return c->block;
    }

    // A granted and started ticket.
    GuardTicket &started(GuardLane lane = GuardLane::user, const QString &user = QStringLiteral("alice"))
    {
        Admission &a = admit(lane, user);
        EXPECT_TRUE(a.ticket.has_value()) << (a.block ? guardBlockName(*a.block).toStdString() : "still waiting");
        // A reference has to be returned, so a missing ticket ends the test with an exception
        // instead of a plain failed check.
        if (!a.ticket)
            throw std::runtime_error("no ticket");
        EXPECT_EQ(confirm(*a.ticket), std::nullopt);
        return *a.ticket;
    }

    void attemptEnds(GuardOutcome outcome, GuardLane lane = GuardLane::user)
    {
        started(lane).finish(outcome);
    }

    // Two unanswered attempts in a row are what opens it. The pause runs from the second finish,
    // so a test that looks right afterwards sees the full 600 s.
    void openBreaker()
    {
        attemptEnds(GuardOutcome::noAnswer);
        attemptEnds(GuardOutcome::noAnswer);
        ASSERT_TRUE(guard->breaker().isOpen());
    }

    // An empty result means not refused, which covers both granted and queued. The admission is
    // real: a granted ticket keeps its reservation until teardown, so repeated calls use up room
    // in the bucket.
    std::optional<GuardBlock> blockOf(GuardLane lane, const QString &user = QStringLiteral("alice"))
    {
        return admit(lane, user).block;
    }

    // Rounds down to whole seconds and gives -1 when no time is set.
    std::int64_t secondsUntil(std::optional<GuardTime> t) const { return t ? (t->count() - clock.monotonicMicros()) / kSecond : -1; }
};

} // namespace

TEST(ProviderGuardRegistry, KeysByHostAndPortAndSharesOneGuardPerKey)
{
    const struct
    {
        const char *base;
        const char *key;
    } cases[] = {
        {"http://Panel.Example.COM:80/", "panel.example.com:80"},
        {"http://panel.example.com", "panel.example.com:80"},
        {"HTTP://panel.example.com/player", "panel.example.com:80"},
        {"https://panel.example.com", "panel.example.com:443"},
        {"https://panel.example.com:443/", "panel.example.com:443"},
        {"http://panel.example.com:8080", "panel.example.com:8080"},
        {"https://panel.example.com:80", "panel.example.com:80"},
        {"Not A Url", "not a url"},
    };
    // Scheme and host ignore case, the path is dropped and a missing port comes from the scheme.
    // An explicit port 80 under https stays 80, and text that is no URL is used lowered as it
    // stands.
    for (const auto &c : cases)
        EXPECT_EQ(ProviderGuard::keyFor(QString::fromLatin1(c.base)).toStdString(), c.key) << c.base;

    FakeClock clock;
    // The registry is shared by the whole process, so the system clock is put back at the end,
    // before this local clock is destroyed.
    ProviderGuard::useClock(clock);
    const auto a = ProviderGuard::forBase(QStringLiteral("http://Panel.Example.com:80/"));
    EXPECT_EQ(a, ProviderGuard::forBase(QStringLiteral("http://panel.example.com")));
    EXPECT_NE(a, ProviderGuard::forBase(QStringLiteral("https://panel.example.com")));
    EXPECT_NE(a, ProviderGuard::forBase(QStringLiteral("http://panel.example.com:8080")));
    // The label used in log lines leaves out the port; a base without a host shows a question
    // mark.
    EXPECT_EQ(a->label().toStdString(), "panel.example.com");
    EXPECT_EQ(ProviderGuard::forBase(QStringLiteral("nohost"))->label().toStdString(), "?");
    EXPECT_EQ(&a->clock(), &clock);
    ProviderGuard::useClock(systemClock());
}

TEST(ProviderGuardRetryAfter, ReadsSecondsAndTheThreeHttpDateForms)
{
    // A fixed current time of 12:00:00, against which 12:01:30 is 90 s in all three date forms.
    const std::int64_t now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();
    const struct
    {
        const char *value;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"120", 120},
        {" 7 ", 7},
        {"0", 0},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"soon", std::nullopt},
        {"-5", std::nullopt},
        {"Wed, 01 May 2024 12:01:30 GMT", 90},
        {"Wednesday, 01-May-24 12:01:30 GMT", 90},
        {"Wed May  1 12:01:30 2024", 90},
        {"Wed, 01 May 2024 11:00:00 GMT", -3600},
    };
    for (const auto &c : cases) {
        const auto got = parseRetryAfter(c.value, now);
        if (c.seconds)
            EXPECT_EQ(got, std::chrono::microseconds(*c.seconds * kSecond)) << c.value;
        else
            EXPECT_EQ(got, std::nullopt) << c.value;
    }
}

TEST(ProviderGuardBucket, RefillsContinuouslyUpToCapacity)
{
    TokenBucket bucket(GuardTime(0));
    EXPECT_EQ(bucket.tokens(GuardTime(0)), 20.0);
    for (int i = 0; i < 20; ++i)
        bucket.take(GuardTime(0));
    // One token comes back every 1.5 s, so three take 4.5 s from empty.
    EXPECT_EQ(bucket.untilAvailable(1, GuardTime(0)), 1500ms);
    EXPECT_EQ(bucket.untilAvailable(3, GuardTime(0)), 4500ms);
    // 21 tokens can never be there at once with a capacity of 20, so a whole day is returned in
    // place of a computed wait.
    EXPECT_EQ(bucket.untilAvailable(21, GuardTime(0)), 86'400s);
    EXPECT_NEAR(bucket.tokens(GuardTime(750'000)), 0.5, 1e-9); // fractions accrue
    EXPECT_EQ(bucket.untilAvailable(1, GuardTime(750'000)), 750ms);
    // An hour would bring 2400 tokens at this rate; the bucket stops at 20.
    EXPECT_EQ(bucket.tokens(GuardTime(3600 * kSecond)), 20.0);
    EXPECT_EQ(bucket.tokens(GuardTime(0)), 20.0); // time going back changes nothing
}

TEST_F(HostGuardTest, ANewHostGrantsABurstPerLaneButSpacesItsStarts)
{
    const struct
    {
        GuardLane lane;
        // A request passes while reserved plus its lane's need fits into 20 tokens. Detail needs
        // 1, so 20 pass; user needs 3, so the 18th passes at 17 + 3; background needs 11, so the
        // 10th passes at 9 + 11.
        int granted;
    } cases[] = {{GuardLane::detail, 20}, {GuardLane::user, 18}, {GuardLane::background, 10}};
    for (const auto &c : cases) {
        guard = HostGuard::create(QStringLiteral("burst"), clock);
        // Compared as a difference, because the clock is shared by all three cases while the guard
        // is new in each.
        const int sleepsBefore = clock.pendingSleeps();
        std::vector<Admission *> batch;
        for (int i = 0; i < 25; ++i)
            batch.push_back(&admit(c.lane));
        const auto granted = std::count_if(batch.begin(), batch.end(), [](Admission *a) { return a->ticket.has_value(); });
        EXPECT_EQ(granted, c.granted) << "lane " << static_cast<int>(c.lane);
        EXPECT_EQ(guard->reserved(), c.granted);
        EXPECT_EQ(guard->waiting(), 25 - c.granted);
        EXPECT_EQ(clock.pendingSleeps(), sleepsBefore); // the next head needs more than 20 tokens: no timer

        // Confirming every grant at once: starts are booked 200 ms apart.
        std::vector<std::shared_ptr<Confirmation>> confirmations;
        for (Admission *a : batch) {
            if (!a->ticket)
                continue;
            auto conf = std::make_shared<Confirmation>();
            confirmations.push_back(conf);
            tasks.push_back(confirmInto(&*a->ticket, conf));
        }
        settleGuard();
        for (int step = 0; step < c.granted; ++step) {
            const auto before = std::count_if(confirmations.begin(), confirmations.end(), [](auto &x) { return x->done; });
            // The first start needs no wait, so one is done before any time has passed, and each
            // 200 ms adds one more.
            EXPECT_EQ(before, step + 1) << "after " << step * 200 << " ms";
            advanceMs(200);
        }
        for (auto &a : admissions)
            a->ticket.reset();
        settleGuard();
    }
}

TEST_F(HostGuardTest, StartsFollowTheBucketRateAfterTheBurst)
{
    // A hundred requests at once on a fresh host: the first twenty ride the full bucket 200 ms apart,
    // then every further start waits for a token (one per 1.5 s).
    GuardLogCapture log;
    constexpr int n = 100;
    std::vector<std::int64_t> startsMs;
    for (int i = 0; i < n; ++i)
        tasks.push_back(fullAttempt(guard, GuardLane::detail, &startsMs));
    ASSERT_TRUE(runUntil([&] { return startsMs.size() == n; }));

    std::int64_t expected = 0;
    for (int i = 0; i < n; ++i) {
        // The 20 tokens present at the beginning serve indices 0 to 19; index 20 needs the first
        // refilled one at 1.5 s.
        const std::int64_t tokenReady = std::max<std::int64_t>(0, (i - 19) * 1500);
        // The later of the two limits wins. Spacing still rules index 21, at 4200 ms against a
        // token at 3000; index 22 is the first to wait for its token, at 4500 ms against 4400.
        expected = i == 0 ? 0 : std::max(tokenReady, expected + 200);
        EXPECT_NEAR(startsMs[i], expected, 1) << "start " << i;
    }
    EXPECT_EQ(guard->reserved(), 0);
    // The speed-limit line comes at most once a minute.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "PROVIDER GUARD panel.test: speed limit — 1 requests started in the last minute, 1 waiting",
                               "PROVIDER GUARD panel.test: speed limit — 58 requests started in the last minute, 40 waiting",
                           }));
}

TEST_F(HostGuardTest, AHeadThatNeedsMoreThanTheBucketWaitsUntilAReservationIsGivenBack)
{
    std::vector<Admission *> held;
    for (int i = 0; i < 10; ++i)
        held.push_back(&admit(GuardLane::detail));
    Admission &background = admit(GuardLane::background);
    EXPECT_TRUE(background.pending()); // need 10 + 10 + 1 > 20
    // No timer is set: the bucket is already full, so time cannot help and only a returned
    // reservation can. The hour that passes below confirms it.
    EXPECT_EQ(clock.pendingSleeps(), 0);
    advanceMs(3600 * 1000);
    EXPECT_TRUE(background.pending());

    held.front()->ticket.reset(); // dropped before confirm: finished as neutral
    settleGuard();
    EXPECT_TRUE(background.ticket.has_value());
    // Nine of the ten were left, 9 + 11 = 20 fits, and the background grant makes it ten again.
    EXPECT_EQ(guard->reserved(), 10);
}

TEST_F(HostGuardTest, LanesAreServedInOrderAndARetryJoinsTheFrontOfItsLane)
{
    std::vector<Admission *> held;
    for (int i = 0; i < 20; ++i)
        held.push_back(&admit(GuardLane::detail));
    // Queued in nearly the reverse of the expected order, so arrival order cannot explain the
    // result: detail, the user retry, the first user attempt, background.
    Admission &bg = admit(GuardLane::background);
    Admission &user1 = admit(GuardLane::user, QStringLiteral("u1"));
    Admission &user2 = admit(GuardLane::user, QStringLiteral("u2"), Attempt::retry);
    Admission &detail = admit(GuardLane::detail);

    // Give reservations back one by one; the tokens stay full, so only the reserved count decides.
    const struct
    {
        // The total given back so far, not the number for this step.
        int released;
        bool detail, user2, user1, bg;
    } steps[] = {
        {1, true, false, false, false},  // detail needs reserved + 1
        {3, true, false, false, false},  // user needs reserved + 3: 18 + 3 > 20
        {4, true, true, false, false},   // the retry is ahead of the first attempt
        {5, true, true, true, false},
        {13, true, true, true, false},   // background needs reserved + 11: 10 + 11 > 20
        {14, true, true, true, true},
    };
    int released = 0;
    for (const auto &s : steps) {
        // A grant takes a reservation again, so the count is not simply 20 minus released. After 4
        // releases 17 remain with the detail grant, 17 + 3 = 20 lets user2 in, and 18 are
        // reserved; the fifth release does the same for user1. After 13 there are 10, and 10 + 11
        // is one too many; the 14th leaves 9.
        while (released < s.released)
            held[released++]->ticket.reset();
        settleGuard();
        EXPECT_EQ(detail.ticket.has_value(), s.detail) << s.released;
        EXPECT_EQ(user2.ticket.has_value(), s.user2) << s.released;
        EXPECT_EQ(user1.ticket.has_value(), s.user1) << s.released;
        EXPECT_EQ(bg.ticket.has_value(), s.bg) << s.released;
    }
}

TEST_F(HostGuardTest, TwoNoAnswersInARowOpenTheBreaker)
{
    using O = GuardOutcome;
    const struct
    {
        std::vector<GuardOutcome> outcomes;
        bool open;
    } cases[] = {
        {{O::noAnswer}, false},
        {{O::noAnswer, O::answered, O::noAnswer}, false},
        {{O::noAnswer, O::noAnswer}, true},
        {{O::noAnswer, O::neutral, O::noAnswer}, true}, // a time-out does not reset the count
        {{O::neutral, O::neutral, O::neutral}, false},
    };
    for (const auto &c : cases) {
        // A new guard per case, so an earlier count of unanswered attempts or an open breaker
        // cannot carry over.
        guard = HostGuard::create(QStringLiteral("breaker"), clock);
        for (GuardOutcome o : c.outcomes) {
            attemptEnds(o);
            // Also runs after the last outcome, which is why the open case below sees 599 s and
            // not 600.
            advanceMs(1000);
        }
        EXPECT_EQ(guard->breaker().isOpen(), c.open);
        if (c.open) {
            EXPECT_EQ(secondsUntil(guard->breaker().openUntil()), 599); // opened 1 s ago
        }
    }
}

TEST_F(HostGuardTest, EachOpeningWithoutAnAnswerDoublesThePauseUpToTwoHours)
{
    GuardLogCapture log;
    openBreaker();
    EXPECT_EQ(secondsUntil(guard->breaker().openUntil()), 600);
    EXPECT_EQ(blockOf(GuardLane::background), GuardBlock::breakerOpen);

    // Doubled from the first 600 s; the step after 4800 would be 9600 and is held at 7200.
    const std::int64_t periods[] = {1200, 2400, 4800, 7200, 7200};
    for (std::int64_t period : periods) {
        // Lands exactly on the end of the period, which already counts as over.
        advanceMs(secondsUntil(guard->breaker().openUntil()) * 1000);
        // Once the period has run out any lane may be the single probe.
        GuardTicket &probe = started(GuardLane::background);
        EXPECT_TRUE(probe.isProbe());
        EXPECT_EQ(blockOf(GuardLane::detail), GuardBlock::breakerOpen); // nothing else while probing
        probe.finish(GuardOutcome::noAnswer);
        EXPECT_EQ(secondsUntil(guard->breaker().openUntil()), period);
    }
    // The first opening and the five failed probes.
    EXPECT_EQ(guard->breaker().openings(), 6);

    const std::vector<std::string> expectedLines = {
        "PROVIDER GUARD panel.test: not answering — breaker open for 10m (background paused, taps test once a minute; 2 started in the last minute)",
        "PROVIDER GUARD panel.test: not answering — breaker open for 20m (background paused, taps test once a minute; 1 started in the last minute)",
        "PROVIDER GUARD panel.test: not answering — breaker open for 40m (background paused, taps test once a minute; 1 started in the last minute)",
    };
    // Later openings may log as well; only the first three lines are compared.
    ASSERT_GE(log.lines().size(), 3);
    EXPECT_EQ(std::vector<std::string>(log.lines().begin(), log.lines().begin() + 3), expectedLines);

    // An answered probe closes the breaker and resets the pause.
    advanceMs(7200 * 1000);
    GuardTicket &probe = started(GuardLane::user);
    // Even an error status such as 503 is an answer: the host is reachable, and that is all the
    // breaker judges.
    probe.onStatusLine(503);
    probe.finish(GuardOutcome::answered);
    EXPECT_FALSE(guard->breaker().isOpen());
    EXPECT_EQ(guard->breaker().backoff(), 600s);
    EXPECT_EQ(log.lines().back(), "PROVIDER GUARD panel.test: answering again — breaker closed");
    openBreaker();
    // Back at 600 s, not 7200, which shows that the closing also reset the doubling.
    EXPECT_EQ(secondsUntil(guard->breaker().openUntil()), 600);
}

TEST_F(HostGuardTest, WhileOpenAUserMayTapOnceAMinute)
{
    openBreaker();
    EXPECT_EQ(blockOf(GuardLane::background), GuardBlock::breakerOpen);

    // The detail lane may tap as well as the user lane; background has to wait for the end of the
    // period.
    GuardTicket &neutralTap = started(GuardLane::detail);
    EXPECT_TRUE(neutralTap.isProbe());
    EXPECT_EQ(blockOf(GuardLane::user), GuardBlock::breakerOpen); // the tap is in flight
    neutralTap.finish(GuardOutcome::neutral);                    // told nothing: the minute is given back

    // No time has passed since the neutral tap, so this grant depends on that tap having returned
    // its minute.
    GuardTicket &tap = started(GuardLane::user);
    EXPECT_TRUE(tap.isProbe());
    tap.finish(GuardOutcome::noAnswer);
    EXPECT_TRUE(guard->breaker().isOpen());
    EXPECT_EQ(guard->breaker().openings(), 1); // a failed tap inside the period does not reopen

    // Two halves of the minute: refused after the first, allowed after the second, while the
    // ten-minute period is still running.
    advanceMs(30'000);
    EXPECT_EQ(blockOf(GuardLane::user), GuardBlock::breakerOpen); // the minute is not over
    EXPECT_EQ(blockOf(GuardLane::background), GuardBlock::breakerOpen);
    advanceMs(30'000);
    GuardTicket &answeredTap = started(GuardLane::user);
    EXPECT_TRUE(answeredTap.isProbe());
    answeredTap.onStatusLine(200);
    answeredTap.finish(GuardOutcome::noAnswer); // the recorded answer wins
    EXPECT_FALSE(guard->breaker().isOpen());
    EXPECT_FALSE(blockOf(GuardLane::background).has_value());
}

TEST_F(HostGuardTest, TwoTapsGrantedTogetherOnlyOneStarts)
{
    openBreaker();
    Admission &a = admit(GuardLane::user);
    Admission &b = admit(GuardLane::user);
    // Admission does not claim the tap. The first confirm does, so the check has to be repeated
    // there, and the second ticket is turned away without a start.
    ASSERT_TRUE(a.ticket && b.ticket); // both may tap at admission
    EXPECT_EQ(confirm(*a.ticket), std::nullopt);
    EXPECT_EQ(confirm(*b.ticket), GuardBlock::breakerOpen);
    // A refused confirm gives its reservation back just as a start does.
    EXPECT_EQ(guard->reserved(), 0);
}

TEST_F(HostGuardTest, WaitersQueuedBeforeAnOpeningFailWithTheBreakerKind)
{
    std::vector<Admission *> held;
    // All 20 tokens are reserved, so the four requests below have to queue.
    for (int i = 0; i < 20; ++i)
        held.push_back(&admit(GuardLane::detail));
    Admission &detail = admit(GuardLane::detail);
    Admission &user = admit(GuardLane::user);
    Admission &background = admit(GuardLane::background);
    Admission &reachability = admitUnguarded();
    ASSERT_TRUE(detail.pending() && user.pending() && background.pending() && reachability.pending());

    // A start spends one token and ends one reservation, so it makes no room: with about 19 tokens
    // and 19 reserved, the next detail request would need 20. The waiters are thus still queued
    // when the second failure opens the breaker.
    ASSERT_EQ(confirm(*held[0]->ticket), std::nullopt);
    held[0]->ticket->finish(GuardOutcome::noAnswer);
    ASSERT_EQ(confirm(*held[1]->ticket), std::nullopt);
    held[1]->ticket->finish(GuardOutcome::noAnswer);
    settleGuard();

    ASSERT_TRUE(guard->breaker().isOpen());
    EXPECT_EQ(detail.block, GuardBlock::breakerOpen);
    EXPECT_EQ(user.block, GuardBlock::breakerOpen);
    EXPECT_EQ(background.block, GuardBlock::breakerOpen);
    EXPECT_TRUE(runUntil([&] { return reachability.ticket.has_value(); })); // never blocked, only paced
    EXPECT_TRUE(guard->breaker().isOpen());

    // Users see the pause as a network error with its own text.
    const auto error = ProviderPausedException::of(*user.block);
    EXPECT_EQ(error.kind(), XtreamErrorKind::network);
    EXPECT_EQ(error.message().toStdString(), "Provider not answering — requests paused for a few minutes");

    // Grants made before the opening: the first confirmed becomes the tap, the others are held back.
    EXPECT_EQ(confirm(*held[2]->ticket), std::nullopt);
    EXPECT_TRUE(held[2]->ticket->isProbe());
    EXPECT_EQ(confirm(*held[3]->ticket), GuardBlock::breakerOpen);
}

TEST_F(HostGuardTest, A429CoolsTheHostBackgroundFailsAndUsersTapOnceAMinute)
{
    GuardLogCapture log;
    std::vector<Admission *> held;
    // Fills the bucket so that the user request below is still queued when the 429 arrives.
    for (int i = 0; i < 20; ++i)
        held.push_back(&admit(GuardLane::detail));
    Admission &queuedUser = admit(GuardLane::user);
    log.clear(); // the speed-limit line of the queued request

    GuardTicket &first = *held[0]->ticket;
    ASSERT_EQ(confirm(first), std::nullopt);
    // The status line is reported before the finish. It starts the slow-down by itself, while the
    // answered outcome keeps the breaker closed.
    first.onStatusLine(429, "120");
    first.finish(GuardOutcome::answered);
    settleGuard();

    EXPECT_EQ(secondsUntil(guard->breaker().coolUntil()), 120);
    EXPECT_EQ(queuedUser.block, GuardBlock::slowDown); // swept: nobody may tap right after a 429
    EXPECT_FALSE(guard->breaker().isOpen());            // a 429 is an answer
    EXPECT_EQ(log.lines(), std::vector<std::string>{"PROVIDER GUARD panel.test: HTTP 429 — asked to slow down; background paused and taps once a minute for 120s"});
    // Frees the remaining reservations, so the refusals below come from the slow-down and not from
    // a full bucket.
    for (auto *h : held)
        h->ticket.reset();

    const auto pause = ProviderPausedException::of(*blockOf(GuardLane::background));
    EXPECT_EQ(pause.block(), GuardBlock::slowDown);
    EXPECT_EQ(pause.kind(), XtreamErrorKind::network);
    EXPECT_EQ(pause.message().toStdString(), "Provider asked us to slow down — requests paused for a minute");
    EXPECT_EQ(blockOf(GuardLane::user), GuardBlock::slowDown);
    // Asks for the reason without queueing a request, so it can be checked before any work is
    // prepared.
    EXPECT_EQ(guard->backgroundBlock(QStringLiteral("alice"), false), GuardBlock::slowDown);

    // Half of the 120 s is over: background stays blocked, but the tap minute has run out.
    advanceMs(60'000);
    EXPECT_EQ(blockOf(GuardLane::background), GuardBlock::slowDown);
    GuardTicket &tap = started(GuardLane::user);
    EXPECT_TRUE(tap.isProbe());
    // Another 429 on the tap extends the slow-down, restarts the tap minute and logs nothing.
    tap.onStatusLine(429, "1000");
    tap.finish(GuardOutcome::answered);
    EXPECT_EQ(secondsUntil(guard->breaker().coolUntil()), 1000);
    EXPECT_EQ(blockOf(GuardLane::user), GuardBlock::slowDown);
    EXPECT_EQ(log.lines().size(), 1);

    // A shorter one never shortens it.
    advanceMs(60'000);
    GuardTicket &shortTap = started(GuardLane::user);
    shortTap.onStatusLine(429, "60");
    shortTap.finish(GuardOutcome::answered);
    // 60 of the 1000 s have passed. A new end after 60 s would come earlier than the one in force,
    // so the later one stays.
    EXPECT_EQ(secondsUntil(guard->breaker().coolUntil()), 940);

    // A 200 ends it at once.
    advanceMs(60'000);
    GuardTicket &ok = started(GuardLane::user);
    ok.onStatusLine(200);
    ok.finish(GuardOutcome::answered);
    EXPECT_FALSE(guard->breaker().coolUntil().has_value());
    EXPECT_FALSE(blockOf(GuardLane::background).has_value());
    EXPECT_EQ(log.lines().back(), "PROVIDER GUARD panel.test: answering normally again — slow-down over");
}

TEST_F(HostGuardTest, TheSlowDownLastsOneMinuteToHalfAnHour)
{
    const auto httpDate = [](std::int64_t ms) {
        // The C locale keeps day and month names English, as HTTP dates need them whatever the
        // machine's language is.
        return QLocale::c().toString(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1();
    };
    // The dates come first: they are written against the clock as it is now.
    const QByteArray futureDate = httpDate(clock.nowMs() + 300'000);
    const QByteArray pastDate = httpDate(clock.nowMs() - 300'000);
    const struct
    {
        QByteArray retryAfter;
        // The wait is held between 60 and 1800 s. A past date, zero, an empty value and unreadable
        // text all end at the lower limit.
        std::int64_t seconds;
    } cases[] = {
        {futureDate, 300}, {pastDate, 60},
        {"0", 60}, {"30", 60}, {"120", 120}, {"1800", 1800}, {"5000", 1800}, {"", 60}, {"later", 60},
    };
    // Each case moves the shared clock on by its own seconds, so the future date has to be the
    // first row; later on it would no longer be 300 s ahead.
    for (const auto &c : cases) {
        guard = HostGuard::create(QStringLiteral("cool"), clock);
        GuardTicket &t = started();
        t.onStatusLine(429, c.retryAfter);
        t.finish(GuardOutcome::answered);
        EXPECT_EQ(secondsUntil(guard->breaker().coolUntil()), c.seconds) << c.retryAfter.constData();
        advanceMs(c.seconds * 1000);
        // At the exact end the host no longer counts as cooling.
        EXPECT_FALSE(guard->breaker().cooling(guard->now())) << c.retryAfter.constData();
    }
}

TEST_F(HostGuardTest, ARefusedLineStopsOnlyItsOwnBackgroundWorkForFifteenMinutes)
{
    const struct
    {
        int status;
        bool refuses;
    } statuses[] = {{401, true}, {403, true}, {450, true}, {451, true}, {499, true},
                    {400, false}, {404, false}, {449, false}, {500, false}, {200, false}};
    for (const auto &s : statuses) {
        guard = HostGuard::create(QStringLiteral("lines"), clock);
        GuardTicket &t = started(GuardLane::user, QStringLiteral("alice"));
        t.onStatusLine(s.status);
        t.finish(GuardOutcome::answered);
        EXPECT_EQ(guard->backgroundBlock(QStringLiteral("alice"), false) == GuardBlock::lineRefused, s.refuses) << s.status;
    }

    GuardLogCapture log;
    guard = HostGuard::create(QStringLiteral("lines"), clock);
    // The refusal belongs to the user name, not to the host: bob's background work goes on, and
    // alice's own user and detail requests do too.
    guard->markLineRefused(QStringLiteral("alice"), 401);
    EXPECT_EQ(blockOf(GuardLane::background, QStringLiteral("alice")), GuardBlock::lineRefused);
    EXPECT_FALSE(blockOf(GuardLane::background, QStringLiteral("bob")).has_value());
    EXPECT_FALSE(blockOf(GuardLane::user, QStringLiteral("alice")).has_value());
    EXPECT_FALSE(blockOf(GuardLane::detail, QStringLiteral("alice")).has_value());
    const auto pause = ProviderPausedException::of(GuardBlock::lineRefused);
    EXPECT_EQ(pause.kind(), XtreamErrorKind::refused);
    EXPECT_EQ(pause.message().toStdString(), "Provider refused this line — background work paused");

    advanceMs(600'000);
    guard->markLineRefused(QStringLiteral("alice"), 403); // restarts the 15 minutes, logs nothing
    // Without the restart 300 s would be left at this point.
    EXPECT_EQ(guard->backgroundResumeIn(QStringLiteral("alice")), 900s);
    advanceMs(899'000);
    EXPECT_EQ(guard->backgroundBlock(QStringLiteral("alice"), false), GuardBlock::lineRefused);
    advanceMs(1000);
    EXPECT_FALSE(guard->backgroundBlock(QStringLiteral("alice"), false).has_value());

    guard->markLineRefused(QStringLiteral("alice"), 451);
    // An answered request lifts the refusal at once, long before the 15 minutes are over.
    guard->answeredOk(QStringLiteral("alice"));
    EXPECT_FALSE(guard->backgroundBlock(QStringLiteral("alice"), false).has_value());
    // Three lines for three refusals: the repeated one with 403 is silent, and so is the first
    // refusal's end by time. Only the end through an answer is reported.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "PROVIDER GUARD lines: line refused (HTTP 401) — background work for it is off for 15m, or until it is answered again",
                               "PROVIDER GUARD lines: line refused (HTTP 451) — background work for it is off for 15m, or until it is answered again",
                               "PROVIDER GUARD lines: line answered again — background work for it is back on",
                           }));
}

TEST_F(HostGuardTest, QueuedBackgroundWorkOfARefusedLineFailsAtTheHead)
{
    std::vector<Admission *> held;
    // Ten reservations keep background out, as 10 + 11 is more than 20, so both requests queue
    // with alice at the head.
    for (int i = 0; i < 10; ++i)
        held.push_back(&admit(GuardLane::detail));
    Admission &alice = admit(GuardLane::background, QStringLiteral("alice"));
    Admission &bob = admit(GuardLane::background, QStringLiteral("bob"));
    guard->markLineRefused(QStringLiteral("alice"), 401);
    settleGuard();
    EXPECT_TRUE(alice.pending()); // no sweep for a refusal
    // Room at the head makes the guard look at alice again; she is refused without taking a
    // reservation, so bob behind her gets it in the same pass.
    held[0]->ticket.reset();
    held[1]->ticket.reset();
    settleGuard();
    EXPECT_EQ(alice.block, GuardBlock::lineRefused);
    EXPECT_TRUE(bob.ticket.has_value());
}

TEST_F(HostGuardTest, TheHourlyBackgroundAllowanceIsSpacedAndCapped)
{
    BackgroundBudget &budget = guard->budget();
    const QString alice = QStringLiteral("alice");

    // Slots are handed out 3 s apart; the 200th walker slot spends the walker allowance only.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(budget.reserve(guard->now(), true), std::chrono::seconds(3 * i)) << i;
    EXPECT_EQ(budget.reserve(guard->now(), true), std::nullopt);
    EXPECT_EQ(guard->backgroundBlock(alice, true), GuardBlock::walkBudgetSpent);
    EXPECT_FALSE(guard->backgroundBlock(alice, false).has_value());
    // With the budget check skipped the other pauses would still count; none is active, so nothing
    // blocks.
    EXPECT_FALSE(guard->backgroundBlock(alice, true, BudgetCheck::skip).has_value());

    for (int i = 200; i < 300; ++i)
        ASSERT_EQ(budget.reserve(guard->now(), false), std::chrono::seconds(3 * i)) << i;
    EXPECT_EQ(budget.reserve(guard->now(), false), std::nullopt);
    EXPECT_EQ(guard->backgroundBlock(alice, false), GuardBlock::backgroundBudgetSpent);
    // A walker now fails both limits, and the overall one is reported.
    EXPECT_EQ(guard->backgroundBlock(alice, true), GuardBlock::backgroundBudgetSpent);
    // The oldest slot was booked for this very moment and leaves the count after an hour. Until
    // then all 300 are in use.
    EXPECT_EQ(guard->backgroundResumeIn(alice), 3600s);
    const auto pause = ProviderPausedException::of(GuardBlock::walkBudgetSpent);
    EXPECT_EQ(pause.kind(), XtreamErrorKind::network);
    EXPECT_EQ(pause.message().toStdString(), "Background allowance for this provider used up this hour");
    EXPECT_EQ(ProviderPausedException::of(GuardBlock::backgroundBudgetSpent).message(), pause.message());

    // The hour rolls: the oldest slot drops out.
    advanceMs(3599 * 1000);
    EXPECT_EQ(guard->backgroundResumeIn(alice), 1s);
    EXPECT_EQ(guard->backgroundBlock(alice, false), GuardBlock::backgroundBudgetSpent);
    advanceMs(1000);
    EXPECT_EQ(guard->backgroundResumeIn(alice), 0s);
    EXPECT_FALSE(guard->backgroundBlock(alice, false).has_value());
    EXPECT_FALSE(guard->backgroundBlock(alice, true).has_value());
    // The last booked slot is far in the past by now, so the freed place can be used at once.
    EXPECT_EQ(budget.reserve(guard->now(), true), 0s);
    EXPECT_EQ(budget.reserve(guard->now(), true), 3s); // by its slot the one from 3 s has rolled out too
}

TEST_F(HostGuardTest, BackgroundStartsPushTheNextSlot)
{
    BackgroundBudget &budget = guard->budget();
    GuardTicket &t = started(GuardLane::background);
    // No slot was reserved for this start; the guard noted it in the budget by itself when the
    // ticket was confirmed.
    t.finish(GuardOutcome::answered);
    // The start was noted, so the next slot is 3 s after it.
    EXPECT_EQ(budget.reserve(guard->now(), false), 3s);
    EXPECT_EQ(budget.reserve(guard->now(), false), 6s);
    advanceMs(20'000);
    // The last slot was at 6 s, so the next could be at 9 s. At 20 s that has passed, and unused
    // time is not saved up.
    EXPECT_EQ(budget.reserve(guard->now(), false), 0s);
}

TEST_F(HostGuardTest, BackgroundResumesAfterTheLongestPause)
{
    const QString alice = QStringLiteral("alice");
    EXPECT_EQ(guard->backgroundResumeIn(alice), 0s);
    guard->slowDown(std::chrono::seconds(300));
    EXPECT_EQ(guard->backgroundResumeIn(alice), 300s);
    // The longest pause counts, not the sum: 900 s against 300 for alice, while bob has just the
    // host's 300.
    guard->markLineRefused(alice, 401);
    EXPECT_EQ(guard->backgroundResumeIn(alice), 900s);
    EXPECT_EQ(guard->backgroundResumeIn(QStringLiteral("bob")), 300s);
    guard->answeredOk(alice);
    // One good answer ends both the line's refusal and the slow-down of the host, or 300 s would
    // remain.
    EXPECT_EQ(guard->backgroundResumeIn(alice), 0s);
    openBreaker();
    advanceMs(100'000);
    // 600 s of open breaker less the 100 s that have passed.
    EXPECT_EQ(guard->backgroundResumeIn(alice), 500s);
}

TEST_F(HostGuardTest, ACancelledRequestIsNeverStarted)
{
    CancelSource early;
    early.cancel();
    // Already cancelled at admission, so it is refused at once and does not enter the queue.
    EXPECT_EQ(admit(GuardLane::user, QStringLiteral("alice"), Attempt::first, early.token()).block, GuardBlock::cancelled);
    EXPECT_EQ(guard->waiting(), 0);

    // Cancelled while queued: it fails when it reaches the head.
    std::vector<Admission *> held;
    // 18 reserved and a need of 3 make 21, one more than the bucket holds, so the user request
    // queues.
    for (int i = 0; i < 18; ++i)
        held.push_back(&admit(GuardLane::detail));
    CancelSource queued;
    Admission &waiting = admit(GuardLane::user, QStringLiteral("alice"), Attempt::first, queued.token());
    ASSERT_TRUE(waiting.pending());
    queued.cancel();
    settleGuard();
    // Cancelling wakes nobody. The token is read again when the request reaches the head and could
    // be granted.
    EXPECT_TRUE(waiting.pending());
    held[0]->ticket.reset();
    settleGuard();
    EXPECT_EQ(waiting.block, GuardBlock::cancelled);
    // 17 held tickets remain; the cancelled request took no reservation.
    EXPECT_EQ(guard->reserved(), 17);

    // Cancelled during its start slot: abandoned after the slot, reservation given back.
    GuardTicket &first = *held[1]->ticket;
    // Starts now, so the next confirm has to wait for its slot and can be cancelled during that
    // wait.
    ASSERT_EQ(confirm(first), std::nullopt);
    CancelSource inSlot;
    Admission &late = admit(GuardLane::detail, QStringLiteral("alice"), Attempt::first, inSlot.token());
    ASSERT_TRUE(late.ticket.has_value());
    auto c = std::make_shared<Confirmation>();
    tasks.push_back(confirmInto(&*late.ticket, c));
    settleGuard();
    EXPECT_FALSE(c->done); // waiting for its slot 200 ms after the previous start
    inSlot.cancel();
    ASSERT_TRUE(runUntil([&] { return c->done; }));
    EXPECT_EQ(c->block, GuardBlock::cancelled);
    // Refused after the slot, the ticket is finished without having started, so a later finish by
    // its owner changes nothing.
    EXPECT_TRUE(late.ticket->isFinished());
    EXPECT_FALSE(late.ticket->isStarted());
    // From 17, the start of the first ticket leaves 16, the late grant makes 17 and its
    // cancellation 16 again.
    EXPECT_EQ(guard->reserved(), 16);
    // The abandoned slot does not count as a start.
    EXPECT_EQ(guard->startsInLastMinute(), 1);

    const auto pause = ProviderPausedException::of(GuardBlock::cancelled);
    EXPECT_EQ(pause.kind(), XtreamErrorKind::unknown);
    EXPECT_EQ(pause.message().toStdString(), "Request no longer wanted — not sent");
}

TEST_F(HostGuardTest, AnUnguardedTicketIsNeverBlockedAndOnlyItsAnswerCounts)
{
    openBreaker();
    // Both pauses are active, so a normal background request would be refused for two reasons.
    guard->slowDown(std::chrono::seconds(600));
    Admission &check = admitUnguarded();
    ASSERT_TRUE(check.ticket.has_value());
    EXPECT_EQ(confirm(*check.ticket), std::nullopt);
    check.ticket->finish(GuardOutcome::noAnswer); // never counted against the provider
    EXPECT_TRUE(guard->breaker().isOpen());
    EXPECT_EQ(guard->breaker().openings(), 1);

    advanceMs(600 * 1000);
    Admission &second = admitUnguarded();
    ASSERT_EQ(confirm(*second.ticket), std::nullopt);
    // The period is over and a normal ticket would become the probe here. This one does not, so
    // its failure cannot reopen the breaker or double the pause.
    EXPECT_FALSE(second.ticket->isProbe());
    second.ticket->finish(GuardOutcome::noAnswer); // even after the period ran out
    EXPECT_EQ(guard->breaker().openings(), 1);

    Admission &third = admitUnguarded();
    ASSERT_EQ(confirm(*third.ticket), std::nullopt);
    third.ticket->finish(GuardOutcome::answered);
    EXPECT_FALSE(guard->breaker().isOpen()); // its answer closes the breaker

    // The same two silent attempts open the breaker with normal tickets; here the count stays at
    // 0.
    for (int i = 0; i < 2; ++i) {
        Admission &silent = admitUnguarded();
        ASSERT_EQ(confirm(*silent.ticket), std::nullopt);
        silent.ticket->finish(GuardOutcome::noAnswer);
    }
    EXPECT_FALSE(guard->breaker().isOpen());
    EXPECT_EQ(guard->breaker().noAnswerCount(), 0);

    // It rides the detail lane and needs only reserved + 1 tokens: it goes while a user request waits.
    guard = HostGuard::create(QStringLiteral("reach"), clock);
    // With 19 reserved a user request needs 22 and waits, while the unguarded one needs exactly
    // 20.
    for (int i = 0; i < 19; ++i)
        admit(GuardLane::detail);
    EXPECT_TRUE(admit(GuardLane::user).pending());
    EXPECT_TRUE(admitUnguarded().ticket.has_value());
}

TEST_F(HostGuardTest, ATicketConfirmedAfterItWasFinishedIsHeldBack)
{
    Admission &a = admit(GuardLane::user);
    ASSERT_TRUE(a.ticket.has_value());
    EXPECT_EQ(guard->reserved(), 1);
    a.ticket->finish(GuardOutcome::neutral);
    EXPECT_EQ(guard->reserved(), 0);
    // The breaker is closed here; this block is also the answer for a ticket that is already
    // finished, so a caller that confirms too late does not send.
    EXPECT_EQ(confirm(*a.ticket), GuardBlock::breakerOpen);
    a.ticket->finish(GuardOutcome::noAnswer); // only the first finish counts
    EXPECT_EQ(guard->breaker().noAnswerCount(), 0);
}

TEST(XtreamErrors, GuardRefusalsBecomeThePausesUsersSee)
{
    const struct
    {
        GuardBlock block;
        XtreamErrorKind kind;
        const char *text;
    } cases[] = {
        {GuardBlock::breakerOpen, XtreamErrorKind::network, "XtreamException(network): Provider not answering — requests paused for a few minutes"},
        {GuardBlock::lineRefused, XtreamErrorKind::refused, "XtreamException(refused): Provider refused this line — background work paused"},
        {GuardBlock::backgroundBudgetSpent, XtreamErrorKind::network, "XtreamException(network): Background allowance for this provider used up this hour"},
        {GuardBlock::walkBudgetSpent, XtreamErrorKind::network, "XtreamException(network): Background allowance for this provider used up this hour"},
        {GuardBlock::slowDown, XtreamErrorKind::network, "XtreamException(network): Provider asked us to slow down — requests paused for a minute"},
    };
    for (const auto &c : cases) {
        try {
            // The refusal arrives as an exception pointer, so it is thrown again to check the type
            // that callers catch.
            std::rethrow_exception(guardRefusal(c.block));
        } catch (const ProviderPausedException &e) {
            EXPECT_EQ(e.block(), c.block);
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_STREQ(e.what(), c.text);
        } catch (...) {
            // Reached when the refusal has another type, and names the block it came from.
            ADD_FAILURE() << guardBlockName(c.block).toStdString();
        }
    }
    // Kept out of the table because a cancelled request has its own exception type, which lets
    // callers tell it from a pause by the provider.
    EXPECT_THROW(std::rethrow_exception(guardRefusal(GuardBlock::cancelled)), RequestCancelledException);
    const RequestCancelledException cancelled;
    EXPECT_EQ(cancelled.kind(), XtreamErrorKind::unknown);
    EXPECT_EQ(cancelled.toString().toStdString(), "XtreamException(unknown): Request no longer wanted — not sent");
    // The guard's internal exception names the exact block, while users get the same text for both
    // kinds of spent allowance.
    EXPECT_STREQ(GuardBlocked(GuardBlock::walkBudgetSpent).what(), "GuardBlocked(walkBudgetSpent)");
}
