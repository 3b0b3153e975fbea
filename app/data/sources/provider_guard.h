#pragma once

#include "core/async/cancel_token.h"
#include "core/async/clock.h"

#include <QByteArrayView>
#include <QCoroTask>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(zvProvider)

// The per-host request governor: every request to a provider host is admitted here, rationed
// by a token bucket, spaced on start slots, paused by a breaker when the host stops answering,
// slowed after HTTP 429 and kept inside an hourly background allowance.
//
// Everything here lives on the UI thread and is touched only there; there are no locks.
// Each operation runs to completion between suspension points.

namespace zv {

// Readings of the governor's monotonic clock (Clock::monotonicMicros).
using GuardTime = std::chrono::microseconds;

// Most urgent first; the lanes are served in this order.
enum class GuardLane { detail, user, background };
// A content repository's fetch priority; maps one to one onto the lane of the same name.
enum class FetchPriority { detail, user, background };
enum class GuardBlock { breakerOpen, lineRefused, backgroundBudgetSpent, walkBudgetSpent, slowDown, cancelled };
enum class GuardOutcome { answered, noAnswer, neutral };
enum class BreakerVerdict { go, probe, blocked };

// Whether an admission is a first attempt (joins the back of its lane) or a retry of one that
// already waited its turn (joins the front).
enum class Attempt { first, retry };
enum class BudgetCheck { include, skip };

QString guardBlockName(GuardBlock block);
constexpr GuardLane laneFor(FetchPriority priority) { return static_cast<GuardLane>(priority); }

// What travels with one chain of provider work: passed down explicitly from the caller that
// marks it (a walker, a prefetch, a search batch) to the client that asks for admission.
struct RequestContext
{
    GuardLane lane = GuardLane::user;
    bool walker = false;
    CancelToken cancel{};

    bool background() const { return lane == GuardLane::background; }
    bool cancelled() const { return cancel.isCancelled(); }
    // The same lane and walker flag under another cancel check.
    RequestContext withCancel(CancelToken token) const { return {lane, walker, std::move(token)}; }
};

// Why the governor did not let a request through.
class GuardBlocked : public std::exception
{
public:
    explicit GuardBlocked(GuardBlock block);
    GuardBlock block() const { return m_block; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    GuardBlock m_block;
    std::string m_text;
};

// Parses a Retry-After header value: whole seconds, or an HTTP date measured from `nowWallMs`
// (which may lie in the past and give a negative duration). None when absent or unreadable.
std::optional<std::chrono::microseconds> parseRetryAfter(QByteArrayView value, std::int64_t nowWallMs);

class TokenBucket
{
public:
    static constexpr int capacity = 20;
    static constexpr std::chrono::microseconds refillEvery{1'500'000};

    explicit TokenBucket(GuardTime createdAt) : m_lastRefill(createdAt) {}

    double tokens(GuardTime now);
    void take(GuardTime now);
    std::chrono::microseconds untilAvailable(int need, GuardTime now);

private:
    void refill(GuardTime now);

    double m_tokens = capacity;
    GuardTime m_lastRefill;
};

class HostBreaker
{
public:
    static constexpr std::chrono::seconds firstBackoff{600};
    static constexpr std::chrono::seconds maxBackoff{7200};
    static constexpr std::chrono::seconds tapEvery{60};

    BreakerVerdict verdict(GuardTime now, bool background);
    // Clears a slow-down whose time has passed.
    bool cooling(GuardTime now);
    bool recordAnswer();
    bool recordNoAnswer(GuardTime now, bool wasProbe);
    void recordNeutral(bool wasProbe);
    void startProbe(GuardTime now);
    void coolFor(GuardTime now, std::chrono::microseconds duration);
    void endCooling() { m_coolUntil.reset(); }

    bool isOpen() const { return m_openUntil.has_value(); }
    std::optional<GuardTime> openUntil() const { return m_openUntil; }
    std::optional<GuardTime> coolUntil() const { return m_coolUntil; }
    std::optional<GuardTime> lastProbe() const { return m_lastProbe; }
    std::chrono::microseconds backoff() const { return m_backoff; }
    int openings() const { return m_openings; }
    int noAnswerCount() const { return m_noAnswers; }
    bool probing() const { return m_probing; }

private:
    void open(GuardTime now);

    int m_noAnswers = 0;
    std::optional<GuardTime> m_openUntil;
    std::chrono::microseconds m_backoff = firstBackoff;
    std::optional<GuardTime> m_lastProbe;
    std::optional<GuardTime> m_previousProbe;
    bool m_probing = false;
    std::optional<GuardTime> m_coolUntil;
    int m_openings = 0;
};

class BackgroundBudget
{
public:
    static constexpr std::chrono::seconds spacing{3};
    static constexpr int hourlyCap = 300;
    static constexpr int walkerHourlyCap = 200;

    // The wait before a background start may go, or none when the hourly allowance is spent.
    std::optional<std::chrono::microseconds> reserve(GuardTime now, bool walker);
    void noteStart(GuardTime now);
    bool spent(GuardTime now, bool walker = false);
    std::chrono::microseconds untilRoom(GuardTime now);

    // Background jobs waiting in content repositories for this host; only held here.
    int queued() const { return m_queued; }
    void raiseQueued() { ++m_queued; }
    void lowerQueued() { m_queued = std::max(0, m_queued - 1); }

private:
    void prune(GuardTime reference);

    std::optional<GuardTime> m_lastStart;
    std::deque<GuardTime> m_recent;
    std::deque<GuardTime> m_recentWalker;
    int m_queued = 0;
};

class HostGuard;

// The admission of one attempt, from grant to finish. Move-only; a ticket that goes out of
// scope unfinished is finished as neutral, so its reservation is always given back.
class GuardTicket
{
public:
    GuardTicket() = default;
    GuardTicket(GuardTicket &&) noexcept = default;
    GuardTicket &operator=(GuardTicket &&other) noexcept;
    ~GuardTicket();

    // Books a start slot on the host and checks once more. None means: send now.
    QCoro::Task<std::optional<GuardBlock>> confirm();
    // The status hook: a status line arrived. Tells the host what the status means for this
    // line (200, 429 with its Retry-After, a refusal) and records the answer.
    void onStatusLine(int status, QByteArrayView retryAfter = {});
    void answered();
    // Exactly once at the end, whatever happened.
    void finish(GuardOutcome outcome);

    bool isValid() const { return m_state != nullptr; }
    bool isProbe() const;
    bool isStarted() const;
    bool isFinished() const;

private:
    friend class HostGuard;
    struct State;
    explicit GuardTicket(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    static QCoro::Task<std::optional<GuardBlock>> confirmState(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};

// The governor of one host and port. Created once per key by ProviderGuard::forBase and kept
// for the whole run; tests build their own on a FakeClock.
class HostGuard : public std::enable_shared_from_this<HostGuard>
{
public:
    static constexpr std::chrono::milliseconds startSpacing{200};
    static constexpr std::chrono::seconds refusalPeriod{900};

    static std::shared_ptr<HostGuard> create(QString label, Clock &clock);
    ~HostGuard();

    const QString &label() const { return m_label; }
    Clock &clock() const { return m_clock; }
    GuardTime now() const { return GuardTime(m_clock.monotonicMicros()); }

    // Waits for a grant; fails with GuardBlocked.
    QCoro::Task<GuardTicket> admit(QString username, RequestContext context, Attempt attempt = Attempt::first);
    // A ticket no block applies to (reachability checks).
    QCoro::Task<GuardTicket> admitUnguarded();

    std::optional<GuardBlock> backgroundBlock(const QString &username, bool walker, BudgetCheck budget = BudgetCheck::include);
    std::chrono::microseconds backgroundResumeIn(const QString &username);

    // Reports from a status line, made before the ticket records the answer.
    void answeredOk(const QString &username);
    void markLineRefused(const QString &username, int status);
    void slowDown(std::optional<std::chrono::microseconds> retryAfter);

    int startsInLastMinute();
    int reserved() const { return m_reserved; }
    int waiting() const;

    HostBreaker &breaker() { return m_breaker; }
    BackgroundBudget &budget() { return m_budget; }

    // Held for the content repositories of this host.
    int skippedRevalidations() const { return m_skippedRevalidations; }
    void noteSkippedRevalidation() { ++m_skippedRevalidations; }
    QSet<QString> &revalidating() { return m_revalidating; }

private:
    friend class GuardTicket;
    struct Waiter;
    struct WaiterAwaiter;

    HostGuard(QString label, Clock &clock);

    std::optional<GuardBlock> block(const QString &username, bool background, GuardTime now);
    bool lineRefused(const QString &username, GuardTime now);
    std::shared_ptr<Waiter> enqueue(QString username, GuardLane lane, bool unguarded, CancelToken cancel, Attempt attempt);
    void serve();
    void serveOnce();
    void serveBlocked();
    void wakeAtOrBefore(GuardTime at);
    static QCoro::Task<void> wakeLater(std::weak_ptr<HostGuard> guard, Clock &clock, std::chrono::microseconds delay, GuardTime at);
    void startTicket(GuardTicket::State &ticket, GuardTime now);
    void releaseTicket(GuardTicket::State &ticket);
    void record(GuardOutcome outcome, bool wasProbe);
    void log(const QString &text) const;

    QString m_label;
    Clock &m_clock;
    TokenBucket m_bucket;
    HostBreaker m_breaker;
    BackgroundBudget m_budget;
    QHash<QString, GuardTime> m_refused;
    std::deque<GuardTime> m_recentStarts;
    std::array<std::deque<std::shared_ptr<Waiter>>, 3> m_queues;
    int m_reserved = 0;
    std::optional<GuardTime> m_nextStartSlot;
    std::optional<GuardTime> m_wakeAt;
    std::optional<GuardTime> m_lastSpeedLog;
    int m_skippedRevalidations = 0;
    QSet<QString> m_revalidating;
    bool m_serving = false;
    bool m_serveAgain = false;
    std::vector<QCoro::Task<void>> m_wakeTasks;
};

// The program-wide entry: one HostGuard per host and port, shared by every client.
class ProviderGuard
{
public:
    // Host in lower case, ":" and the port (explicit, else 80 for http and 443 for https);
    // the whole base URL in lower case when it has no host.
    static QString keyFor(const QString &baseUrl);
    static std::shared_ptr<HostGuard> forBase(const QString &baseUrl);

    static Clock &clock();
    static GuardTime now() { return GuardTime(clock().monotonicMicros()); }
    static QCoro::Task<void> sleep(std::chrono::microseconds duration) { return clock().sleep(duration); }

    // Tests: installs `clock` for guards created from now on and forgets every guard made so far.
    static void useClock(Clock &clock);
};

} // namespace zv
