/*
 * Decides when requests to a provider's host may start, and learns from their outcomes. A request
 * waits in its lane's queue until the serve loop grants it a ticket backed by a reserved token;
 * confirming the ticket spaces the start, checks the blocks again and spends the token. The status
 * line and the finish then feed the breaker, the slow-down and the list of refused lines, which in
 * turn fail or release queued requests. Guards are shared through a registry keyed by host and
 * port. The state has no locks, so its users must stay on one thread.
 */
#include "data/sources/provider_guard.h"

#include "core/async/kept_at_exit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <coroutine>

Q_LOGGING_CATEGORY(zvProvider, "zv.provider")

namespace zv {

using namespace std::chrono_literals;
using std::chrono::microseconds;

namespace {

// The enum's value picks the queue, and serveOnce() takes the first queue that is not empty, so
// the order of the enum is the order of urgency.
constexpr int laneIndex(GuardLane lane) { return static_cast<int>(lane); }

// Tokens kept free for more urgent lanes: 2 for detail work against user work, 10 for detail
// and user work against background work.
constexpr int laneReservation(GuardLane lane)
{
    switch (lane) {
    case GuardLane::detail: return 0;
    case GuardLane::user: return 2;
    case GuardLane::background: return 10;
    }
    return 0;
}

// 404 and 429 stay out; a 429 slows the whole host down instead of marking one line.
bool refusesLine(int status) { return status == 401 || status == 403 || (status >= 450 && status <= 499); }

qint64 wholeSeconds(microseconds d) { return std::chrono::duration_cast<std::chrono::seconds>(d).count(); }

} // namespace

QString guardBlockName(GuardBlock block)
{
    switch (block) {
    case GuardBlock::breakerOpen: return QStringLiteral("breakerOpen");
    case GuardBlock::lineRefused: return QStringLiteral("lineRefused");
    case GuardBlock::backgroundBudgetSpent: return QStringLiteral("backgroundBudgetSpent");
    case GuardBlock::walkBudgetSpent: return QStringLiteral("walkBudgetSpent");
    case GuardBlock::slowDown: return QStringLiteral("slowDown");
    case GuardBlock::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

GuardBlocked::GuardBlocked(GuardBlock block)
    : m_block(block)
    , m_text(QStringLiteral("GuardBlocked(%1)").arg(guardBlockName(block)).toStdString())
{
}

// Gives the wait from `nowWallMs`, or nothing when the value cannot be read. A date already past
// gives a negative wait; slowDown() clamps it.
std::optional<microseconds> parseRetryAfter(QByteArrayView value, std::int64_t nowWallMs)
{
    const QString text = QString::fromLatin1(value).simplified();
    if (text.isEmpty())
        return std::nullopt;
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
        // Absurdly long values are bounded by the caller anyway.
        bool ok = false;
        qint64 secs = text.toLongLong(&ok);
        // The cap is 1,000 days, which also stands in for numbers too long for 64 bits and keeps
        // the conversion to microseconds far from overflowing.
        if (!ok || secs > 86'400'000)
            secs = 86'400'000;
        return std::chrono::seconds(secs);
    }
    // IMF-fixdate, then the obsolete RFC 850 and asctime forms, all in GMT. The weekday only
    // repeats the date, so it is skipped rather than checked.
    const int comma = text.indexOf(QLatin1Char(','));
    // Without a comma the weekday is the first word and is cut at the first space. simplified()
    // has already reduced the double space before a one-digit day, so the "MMM d" form matches.
    const QString dated = comma >= 0 ? text.mid(comma + 1).trimmed() : text.section(QLatin1Char(' '), 1);
    struct Form
    {
        const char *format;
        bool twoDigitYear;
    };
    static const Form forms[] = {
        {"dd MMM yyyy hh:mm:ss 'GMT'", false},
        {"dd-MMM-yy hh:mm:ss 'GMT'", true},
        {"MMM d hh:mm:ss yyyy", false},
    };
    // The C locale has English month names, whatever the user's language.
    const QLocale c = QLocale::c();
    for (const Form &form : forms) {
        const QDateTime parsed = c.toDateTime(dated, QString::fromLatin1(form.format));
        if (!parsed.isValid())
            continue;
        QDate date = parsed.date();
        // A two-digit year is the latest one with those digits that is not over 50 years ahead.
        if (form.twoDigitYear) {
            // Two-digit years parse into the 1900s. Seen from 2025, 30 becomes 1930 and moves to
            // 2030, while 80 stays 1980 because 2080 lies past 2075.
            const int thisYear = QDateTime::fromMSecsSinceEpoch(nowWallMs, Qt::UTC).date().year();
            while (date.year() + 100 <= thisYear + 50)
                date = date.addYears(100);
        }
        const QDateTime utc(date, parsed.time(), Qt::UTC);
        return microseconds((utc.toMSecsSinceEpoch() - nowWallMs) * 1000);
    }
    return std::nullopt;
}

// --- TokenBucket ---

void TokenBucket::refill(GuardTime now)
{
    // A time at or before the last refill changes nothing, so the token count cannot be lowered by
    // it.
    if (now <= m_lastRefill)
        return;
    const double elapsed = static_cast<double>((now - m_lastRefill).count());
    // Fractions of a token are kept, so frequent calls lose no time between them.
    m_tokens = std::min<double>(capacity, m_tokens + elapsed / static_cast<double>(refillEvery.count()));
    m_lastRefill = now;
}

double TokenBucket::tokens(GuardTime now)
{
    refill(now);
    return m_tokens;
}

// Does not check that a token is there: serveOnce() grants a ticket only when the bucket covers
// every reservation, and startTicket() takes one token per reservation.
void TokenBucket::take(GuardTime now)
{
    refill(now);
    m_tokens -= 1.0;
}

microseconds TokenBucket::untilAvailable(int need, GuardTime now)
{
    refill(now);
    if (m_tokens >= need)
        return 0us;
    // The bucket can never hold that many, so a day is returned in place of a computed time.
    if (need > capacity)
        return 86'400s;
    // Rounded up, so that the wake-up does not come a fraction before the token. With 1.5 tokens
    // and a need of 3 the wait is one and a half refill periods.
    return microseconds(static_cast<std::int64_t>(std::ceil((need - m_tokens) * static_cast<double>(refillEvery.count()))));
}

// --- HostBreaker ---

bool HostBreaker::cooling(GuardTime now)
{
    // Asking also clears a slow-down that has run out, so afterwards coolUntil() has a value only
    // while one is running.
    if (m_coolUntil && now >= *m_coolUntil)
        m_coolUntil.reset();
    return m_coolUntil.has_value();
}

// Two separate states can pause a host: open after missing answers, and cooling after a 429. This
// only judges; whoever acts on a probe verdict must call startProbe(), or the next caller gets the
// same verdict.
BreakerVerdict HostBreaker::verdict(GuardTime now, bool background)
{
    const bool cool = cooling(now);
    if (!isOpen() && !cool)
        return BreakerVerdict::go;
    // One probe at a time; until its outcome is recorded everyone else is blocked, users too.
    if (m_probing)
        return BreakerVerdict::blocked;
    // Once the open period has run out, the next request of any lane is the test. The breaker
    // itself stays open until an answer arrives.
    if (!cool && isOpen() && now >= *m_openUntil)
        return BreakerVerdict::probe;
    // The tap a user may make once a minute while the provider is paused.
    if (!background && (!m_lastProbe || now - *m_lastProbe >= tapEvery))
        return BreakerVerdict::probe;
    return BreakerVerdict::blocked;
}

// Uses the current backoff and doubles it for next time, up to maxBackoff. The count of openings
// lets serveBlocked() tell which waiters were queued before this one.
void HostBreaker::open(GuardTime now)
{
    ++m_openings;
    m_openUntil = now + m_backoff;
    m_backoff = std::min<microseconds>(m_backoff * 2, maxBackoff);
}

// Returns whether this closed an open breaker. Closing also brings the backoff down to its first
// value.
bool HostBreaker::recordAnswer()
{
    const bool wasOpen = isOpen();
    m_noAnswers = 0;
    m_openUntil.reset();
    m_backoff = firstBackoff;
    m_probing = false;
    // During a slow-down the time of the last probe is kept, since a 429 is an answer too and must
    // not allow another tap straight away.
    if (!m_coolUntil)
        m_lastProbe.reset();
    return wasOpen;
}

// Returns true only when it opens the breaker or opens it again. While closed, the first miss is
// just counted and the second opens it; an answer in between sets the count back to 0.
bool HostBreaker::recordNoAnswer(GuardTime now, bool wasProbe)
{
    if (wasProbe)
        m_probing = false;
    if (!isOpen()) {
        if (++m_noAnswers < 2)
            return false;
        open(now);
        // Forgets earlier taps, so the first user after an opening may test at once.
        m_lastProbe.reset();
        return true;
    }
    // A failed tap inside the open period only keeps its time.
    if (now < *m_openUntil)
        return false;
    // The open period was over and there is still no answer, so a new and longer one begins.
    open(now);
    return true;
}

void HostBreaker::recordNeutral(bool wasProbe)
{
    if (!wasProbe)
        return;
    // A tap that told nothing does not use up the minute.
    m_probing = false;
    m_lastProbe = m_previousProbe;
}

void HostBreaker::startProbe(GuardTime now)
{
    m_probing = true;
    // Kept so that recordNeutral() can put it back if this probe tells nothing.
    m_previousProbe = m_lastProbe;
    m_lastProbe = now;
}

void HostBreaker::coolFor(GuardTime now, microseconds duration)
{
    const GuardTime until = now + duration;
    // A later, shorter slow-down does not cut a running one short.
    m_coolUntil = m_coolUntil ? std::max(*m_coolUntil, until) : until;
    // Counts as a probe, so the first tap has to wait out tapEvery, unlike after an opening.
    m_lastProbe = now;
}

// --- BackgroundBudget ---

void BackgroundBudget::prune(GuardTime reference)
{
    // Slots are booked in rising order, so the expired ones are all at the front.
    for (auto *queue : {&m_recent, &m_recentWalker}) {
        while (!queue->empty() && reference - queue->front() >= 1h)
            queue->pop_front();
    }
}

// Books a start and returns how long to wait for it, or books nothing and returns nothing when a
// cap is reached. If the spacing were 10 s and the last start 4 s ago, the slot would lie 6 s
// ahead and 6 s would be returned.
std::optional<microseconds> BackgroundBudget::reserve(GuardTime now, bool walker)
{
    GuardTime slot = now;
    if (m_lastStart && *m_lastStart + spacing > slot)
        slot = *m_lastStart + spacing;
    // The hour is measured back from the booked slot, not from now, because that is when the
    // request will start.
    prune(slot);
    if (static_cast<int>(m_recent.size()) >= hourlyCap || (walker && static_cast<int>(m_recentWalker.size()) >= walkerHourlyCap))
        return std::nullopt;
    // A walker's start goes into both queues and so counts against both caps.
    m_recent.push_back(slot);
    if (walker)
        m_recentWalker.push_back(slot);
    m_lastStart = slot;
    return slot - now;
}

// Never moves the mark back: a slot booked ahead may be later than this start, and the next
// booking must be spaced from that one.
void BackgroundBudget::noteStart(GuardTime now)
{
    if (!m_lastStart || now > *m_lastStart)
        m_lastStart = now;
}

bool BackgroundBudget::spent(GuardTime now, bool walker)
{
    prune(now);
    return static_cast<int>(m_recent.size()) >= hourlyCap || (walker && static_cast<int>(m_recentWalker.size()) >= walkerHourlyCap);
}

// An entry makes room an hour after its slot, so the oldest one sets the wait. When both caps are
// reached, the longer wait is returned.
microseconds BackgroundBudget::untilRoom(GuardTime now)
{
    prune(now);
    microseconds wait = 0us;
    if (static_cast<int>(m_recent.size()) >= hourlyCap)
        wait = m_recent.front() + 1h - now;
    if (static_cast<int>(m_recentWalker.size()) >= walkerHourlyCap)
        wait = std::max<microseconds>(wait, m_recentWalker.front() + 1h - now);
    return wait;
}

// --- GuardTicket ---

struct GuardTicket::State
{
    // Keeps the guard alive for as long as a ticket is out, even after the registry has let go of
    // it.
    std::shared_ptr<HostGuard> guard;
    QString username;
    GuardLane lane = GuardLane::user;
    bool unguarded = false;
    CancelToken cancel;
    bool isProbe = false;
    // True from the grant on, standing for one count in the guard's m_reserved. Starting or
    // releasing the ticket clears it, which keeps the count from being lowered twice.
    bool holdsReservation = true;
    bool started = false;
    // Set when the status line arrives, so that a later finish does not record a second outcome.
    bool answerRecorded = false;
    bool finished = false;
};

GuardTicket &GuardTicket::operator=(GuardTicket &&other) noexcept
{
    if (this != &other) {
        // The ticket being overwritten is closed first, or its reservation or probe would stay
        // held and block others.
        if (m_state && !m_state->finished)
            finish(GuardOutcome::neutral);
        m_state = std::move(other.m_state);
    }
    return *this;
}

GuardTicket::~GuardTicket()
{
    // A ticket dropped without an outcome, for example when an exception unwinds its owner, still
    // gives back its reservation or its probe.
    if (m_state && !m_state->finished)
        finish(GuardOutcome::neutral);
}

bool GuardTicket::isProbe() const { return m_state && m_state->isProbe; }
bool GuardTicket::isStarted() const { return m_state && m_state->started; }
bool GuardTicket::isFinished() const { return !m_state || m_state->finished; }

QCoro::Task<std::optional<GuardBlock>> GuardTicket::confirm()
{
    // Hands over the shared state rather than `this`, so the ticket may be moved or destroyed
    // while the coroutine sleeps.
    return confirmState(m_state);
}

QCoro::Task<std::optional<GuardBlock>> GuardTicket::confirmState(std::shared_ptr<State> s)
{
    if (!s || s->finished)
        co_return GuardBlock::breakerOpen;
    HostGuard &g = *s->guard;

    // Starts to one host are spaced across all lanes and clients.
    GuardTime now = g.now();
    // The slot is claimed before sleeping, so confirmations that arrive together line up: the
    // first starts now, the second one startSpacing later, the third two.
    const GuardTime slot = std::max(now, g.m_nextStartSlot.value_or(now));
    g.m_nextStartSlot = slot + HostGuard::startSpacing;
    if (slot > now)
        co_await g.m_clock.sleep(slot - now);
    // The ticket may have been finished during the sleep; finish() has then already given back the
    // reservation.
    if (s->finished)
        co_return GuardBlock::breakerOpen;

    now = g.now();
    // Marks the ticket finished before releasing it, as the release runs the serve loop and the
    // destructor must find nothing left to do.
    const auto abandon = [&](GuardBlock block) -> std::optional<GuardBlock> {
        s->finished = true;
        g.releaseTicket(*s);
        return block;
    };
    // What held at the grant may have changed while waiting, so cancellation and blocks are
    // checked again just before the start.
    if (s->cancel.isCancelled())
        co_return abandon(GuardBlock::cancelled);
    if (!s->unguarded) {
        const bool background = s->lane == GuardLane::background;
        if (const auto b = g.block(s->username, background, now))
            co_return abandon(*b);
        // The probe is claimed here, not at the grant. Of several granted tickets the first to get
        // this far becomes the probe, and the others are then blocked.
        if (g.m_breaker.verdict(now, background) == BreakerVerdict::probe) {
            s->isProbe = true;
            g.m_breaker.startProbe(now);
        }
    }
    s->started = true;
    g.startTicket(*s, now);
    co_return std::nullopt;
}

void GuardTicket::onStatusLine(int status, QByteArrayView retryAfter)
{
    if (!m_state)
        return;
    HostGuard &g = *m_state->guard;
    // The status must be handled before answered(), because recordAnswer() looks at whether a
    // slow-down is running: a 200 has to end it first and a 429 has to begin it first.
    if (status == 200)
        g.answeredOk(m_state->username);
    else if (status == 429)
        g.slowDown(parseRetryAfter(retryAfter, g.m_clock.nowMs()));
    else if (refusesLine(status))
        g.markLineRefused(m_state->username, status);
    // Any status counts as an answer, errors included: it shows that the host can be reached.
    answered();
}

void GuardTicket::answered()
{
    if (!m_state || !m_state->started || m_state->finished || m_state->answerRecorded)
        return;
    // Set before recording, which may run the serve loop.
    m_state->answerRecorded = true;
    m_state->guard->record(GuardOutcome::answered, m_state->isProbe && !m_state->unguarded);
}

void GuardTicket::finish(GuardOutcome outcome)
{
    if (!m_state || m_state->finished)
        return;
    // Keep the state alive even if recording drops the last other reference.
    const auto s = m_state;
    s->finished = true;
    // Nothing was sent, so the outcome says nothing about the host and only the reservation is
    // returned.
    if (!s->started) {
        s->guard->releaseTicket(*s);
        return;
    }
    // Once the status line has arrived, a failure later in the transfer is not held against the
    // host.
    if (s->answerRecorded)
        return;
    if (s->unguarded) {
        // A reachability check never counts against the provider, but its answer counts.
        if (outcome == GuardOutcome::answered) {
            s->answerRecorded = true;
            s->guard->record(GuardOutcome::answered, false);
        }
        return;
    }
    if (outcome == GuardOutcome::answered)
        s->answerRecorded = true;
    // The probe flag goes along so that the breaker lets go of the probe after a neutral or
    // missing answer too.
    s->guard->record(outcome, s->isProbe);
}

// --- HostGuard ---

// A queued request. Its result is handed over on the next loop turn, so the requester
// continues only after the serve loop that granted it has finished.
struct HostGuard::Waiter
{
    QString username;
    GuardLane lane = GuardLane::user;
    // The breaker's count of openings when this was queued; serveBlocked() compares it with the
    // present count.
    int openings = 0;
    bool unguarded = false;
    CancelToken cancel;

    std::optional<GuardTicket> ticket;
    std::optional<GuardBlock> failure;
    std::coroutine_handle<> continuation;

    bool settled() const { return ticket || failure; }

    void settle()
    {
        // Settled before the requester suspended, as when enqueue() can serve it at once;
        // await_ready() then sees the result and there is nothing to resume.
        if (!continuation)
            return;
        // Clearing the handle first ensures that it is resumed once at most.
        const auto handle = std::exchange(continuation, nullptr);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void grant(GuardTicket t)
    {
        ticket.emplace(std::move(t));
        settle();
    }
    void fail(GuardBlock block)
    {
        failure = block;
        settle();
    }
};

struct HostGuard::WaiterAwaiter
{
    std::shared_ptr<Waiter> waiter;

    bool await_ready() const noexcept { return waiter->settled(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept
    {
        waiter->continuation = handle;
        keptAtExit(handle.address());
    }
    // A failure turns into an exception here, so it reaches whoever awaits admit().
    GuardTicket await_resume()
    {
        if (waiter->failure)
            throw GuardBlocked(*waiter->failure);
        return std::move(*waiter->ticket);
    }
};

HostGuard::HostGuard(QString label, Clock &clock)
    : m_label(std::move(label))
    , m_clock(clock)
    , m_bucket(GuardTime(clock.monotonicMicros()))
{
}

HostGuard::~HostGuard() = default;

std::shared_ptr<HostGuard> HostGuard::create(QString label, Clock &clock)
{
    // Guards must be owned by a shared_ptr, because admitting and granting call shared_from_this()
    // and wake-ups hold a weak reference.
    return std::shared_ptr<HostGuard>(new HostGuard(std::move(label), clock));
}

void HostGuard::log(const QString &text) const
{
    qCDebug(zvProvider).noquote() << QStringLiteral("PROVIDER GUARD ") + m_label + QStringLiteral(": ") + text;
}

int HostGuard::waiting() const
{
    int n = 0;
    for (const auto &q : m_queues)
        n += static_cast<int>(q.size());
    return n;
}

int HostGuard::startsInLastMinute()
{
    const GuardTime now = this->now();
    // Prunes while counting; startTicket() calls this for that effect alone, which keeps the list
    // to one minute of starts.
    while (!m_recentStarts.empty() && now - m_recentStarts.front() >= 60s)
        m_recentStarts.pop_front();
    return static_cast<int>(m_recentStarts.size());
}

bool HostGuard::lineRefused(const QString &username, GuardTime now)
{
    const auto it = m_refused.find(username);
    if (it == m_refused.end())
        return false;
    if (now >= *it) {
        m_refused.erase(it);
        return false;
    }
    return true;
}

std::optional<GuardBlock> HostGuard::block(const QString &username, bool background, GuardTime now)
{
    // A refused line stops background work only. A user's request still goes out, and a 200 to it
    // lifts the refusal early.
    if (background && lineRefused(username, now))
        return GuardBlock::lineRefused;
    // A probe verdict is not a block: the request passes and is made the probe when confirmed. If
    // the breaker is both open and cooling, the open state is the reason given.
    if (m_breaker.verdict(now, background) == BreakerVerdict::blocked)
        return m_breaker.isOpen() ? GuardBlock::breakerOpen : GuardBlock::slowDown;
    return std::nullopt;
}

std::shared_ptr<HostGuard::Waiter> HostGuard::enqueue(QString username, GuardLane lane, bool unguarded, CancelToken cancel, Attempt attempt)
{
    auto w = std::make_shared<Waiter>();
    w->username = std::move(username);
    w->lane = lane;
    w->openings = m_breaker.openings();
    w->unguarded = unguarded;
    w->cancel = std::move(cancel);
    auto &queue = m_queues[laneIndex(lane)];
    // A retry goes ahead of the others in its lane, though not ahead of more urgent lanes.
    if (attempt == Attempt::retry)
        queue.push_front(w);
    else
        queue.push_back(w);
    // May settle the new waiter before it is even returned.
    serve();
    return w;
}

QCoro::Task<GuardTicket> HostGuard::admit(QString username, RequestContext context, Attempt attempt)
{
    // Keeps the guard alive while the coroutine is suspended.
    const auto self = shared_from_this();
    if (context.cancelled())
        throw GuardBlocked(GuardBlock::cancelled);
    // Fails at once when blocked instead of queueing. The name is moved only after this check has
    // used it.
    if (const auto b = block(username, context.background(), now()))
        throw GuardBlocked(*b);
    // A named awaiter: GCC 12 destroys an aggregate temporary in a co_await twice.
    WaiterAwaiter grant{enqueue(std::move(username), context.lane, false, context.cancel, attempt)};
    co_return co_await grant;
}

QCoro::Task<GuardTicket> HostGuard::admitUnguarded()
{
    const auto self = shared_from_this();
    // Goes in the detail lane with no reserve to leave free. It passes by the breaker but still
    // needs a token and a spaced start.
    WaiterAwaiter grant{enqueue(QString(), GuardLane::detail, true, CancelToken(), Attempt::first)};
    co_return co_await grant;
}

void HostGuard::serve()
{
    // Releasing a ticket from inside the loop (a dropped grant) asks for another pass.
    if (m_serving) {
        // Noted rather than served here, so the loop does not re-enter itself while it is changing
        // the queues.
        m_serveAgain = true;
        return;
    }
    m_serving = true;
    do {
        m_serveAgain = false;
        serveOnce();
    } while (m_serveAgain);
    m_serving = false;
}

void HostGuard::serveOnce()
{
    while (true) {
        auto it = std::find_if(m_queues.begin(), m_queues.end(), [](const auto &q) { return !q.empty(); });
        if (it == m_queues.end())
            return;
        auto &queue = *it;
        // A copy of the pointer, so the waiter outlives its removal from the queue.
        const std::shared_ptr<Waiter> head = queue.front();
        const GuardTime now = this->now();

        if (head->cancel.isCancelled()) {
            queue.pop_front();
            head->fail(GuardBlock::cancelled);
            continue;
        }
        if (!head->unguarded) {
            if (const auto b = block(head->username, head->lane == GuardLane::background, now)) {
                queue.pop_front();
                head->fail(*b);
                continue;
            }
        }

        // Strictly head-of-line: a head that must wait for tokens holds back everything behind it.
        const int need = m_reserved + (head->unguarded ? 0 : laneReservation(head->lane)) + 1;
        // Granted tickets have not taken their tokens yet, so they are added to the need. With 3
        // reserved, a background head needs 3 + 10 + 1 = 14 tokens and an unguarded one 3 + 0 + 1
        // = 4.
        if (m_bucket.tokens(now) < need) {
            if (!m_lastSpeedLog || now - *m_lastSpeedLog >= 60s) {
                m_lastSpeedLog = now;
                log(QStringLiteral("speed limit — %1 requests started in the last minute, %2 waiting")
                        .arg(startsInLastMinute())
                        .arg(waiting()));
            }
            // Beyond the bucket's size only a start or a release of a reserved ticket can help.
            if (need > TokenBucket::capacity)
                return;
            wakeAtOrBefore(now + m_bucket.untilAvailable(need, now));
            return;
        }

        queue.pop_front();
        // Counted before the next turn of the loop, so the following head sees one token fewer to
        // spare.
        ++m_reserved;
        auto state = std::make_shared<GuardTicket::State>();
        state->guard = shared_from_this();
        state->username = head->username;
        state->lane = head->lane;
        state->unguarded = head->unguarded;
        state->cancel = head->cancel;
        head->grant(GuardTicket(std::move(state)));
    }
}

void HostGuard::serveBlocked()
{
    const GuardTime now = this->now();
    for (auto &queue : m_queues) {
        // Iterates over a copy because waiters are erased from the queue on the way.
        const auto snapshot = queue;
        for (const auto &w : snapshot) {
            if (w->unguarded)
                continue;
            std::optional<GuardBlock> b;
            // A user waiting since before the latest opening fails with it, even where the breaker
            // would allow a tap. One who joined after it may stay and become the probe.
            if (w->openings == m_breaker.openings() || !m_breaker.isOpen())
                b = block(w->username, w->lane == GuardLane::background, now);
            else
                b = GuardBlock::breakerOpen; // queued before the latest opening
            if (!b)
                continue;
            queue.erase(std::find(queue.begin(), queue.end(), w));
            w->fail(*b);
        }
    }
    // An unguarded waiter may have been held behind one that just left.
    serve();
}

void HostGuard::wakeAtOrBefore(GuardTime at)
{
    // An earlier wake-up is enough, since the serve loop works out the remaining wait afresh when
    // it runs.
    if (m_wakeAt && *m_wakeAt <= at)
        return;
    m_wakeAt = at;
    // Finished tasks are dropped here rather than by themselves, as a task cannot destroy its own
    // coroutine while that is still running.
    std::erase_if(m_wakeTasks, [](const QCoro::Task<void> &t) { return t.isReady(); });
    m_wakeTasks.push_back(wakeLater(weak_from_this(), m_clock, std::max(at - now(), microseconds(0)), at));
}

QCoro::Task<void> HostGuard::wakeLater(std::weak_ptr<HostGuard> guard, Clock &clock, microseconds delay, GuardTime at)
{
    // Only a weak reference is held during the sleep, so a pending wake-up does not keep the guard
    // alive.
    co_await clock.sleep(delay);
    // A superseded later wake-up still runs the loop, which is harmless.
    if (const auto g = guard.lock()) {
        // Clears the mark only if it is still this wake-up's own; otherwise a different pending
        // one would be forgotten.
        if (g->m_wakeAt == at)
            g->m_wakeAt.reset();
        g->serve();
    }
}

void HostGuard::startTicket(GuardTicket::State &ticket, GuardTime now)
{
    // The reservation becomes a spent token: one fewer reserved and one fewer in the bucket.
    if (ticket.holdsReservation) {
        ticket.holdsReservation = false;
        --m_reserved;
        m_bucket.take(now);
    }
    m_recentStarts.push_back(now);
    startsInLastMinute();
    if (ticket.lane == GuardLane::background)
        m_budget.noteStart(now);
    // A head that needs more than the bucket's capacity has no wake-up set, so starts and releases
    // have to run the loop for it.
    serve();
}

void HostGuard::releaseTicket(GuardTicket::State &ticket)
{
    if (!ticket.holdsReservation)
        return;
    ticket.holdsReservation = false;
    --m_reserved;
    serve();
}

void HostGuard::record(GuardOutcome outcome, bool wasProbe)
{
    const GuardTime now = this->now();
    switch (outcome) {
    case GuardOutcome::neutral:
        m_breaker.recordNeutral(wasProbe);
        return;
    case GuardOutcome::noAnswer:
        // True only on an opening, when queued requests that may no longer run are failed at once
        // instead of waiting for tokens first.
        if (m_breaker.recordNoAnswer(now, wasProbe)) {
            log(QStringLiteral("not answering — breaker open for %1m (background paused, taps test once a minute; %2 started in the last minute)")
                    .arg(wholeSeconds(*m_breaker.openUntil() - now) / 60)
                    .arg(startsInLastMinute()));
            serveBlocked();
        }
        return;
    case GuardOutcome::answered:
        if (m_breaker.recordAnswer())
            log(QStringLiteral("answering again — breaker closed"));
        serve();
        return;
    }
}

void HostGuard::answeredOk(const QString &username)
{
    if (m_refused.remove(username) > 0)
        log(QStringLiteral("line answered again — background work for it is back on"));
    // Also a slow-down whose time ran out but that no test has cleared yet.
    if (m_breaker.coolUntil()) {
        m_breaker.endCooling();
        log(QStringLiteral("answering normally again — slow-down over"));
    }
}

void HostGuard::markLineRefused(const QString &username, int status)
{
    const GuardTime now = this->now();
    const bool already = lineRefused(username, now);
    // Every refusal starts the period anew, but only the first is logged.
    m_refused.insert(username, now + refusalPeriod);
    if (!already)
        log(QStringLiteral("line refused (HTTP %1) — background work for it is off for %2m, or until it is answered again")
                .arg(status)
                .arg(wholeSeconds(refusalPeriod) / 60));
}

void HostGuard::slowDown(std::optional<microseconds> retryAfter)
{
    const GuardTime now = this->now();
    // A missing or unreadable header and a date in the past both give 60 s; a request for three
    // hours is cut to 1,800 s.
    const microseconds duration = std::clamp<microseconds>(retryAfter.value_or(60s), 60s, 1800s);
    if (!m_breaker.cooling(now))
        log(QStringLiteral("HTTP 429 — asked to slow down; background paused and taps once a minute for %1s").arg(wholeSeconds(duration)));
    // Comes after the log's test, which would otherwise find the slow-down already running, and
    // before serveBlocked(), which needs it in place to fail the waiters.
    m_breaker.coolFor(now, duration);
    serveBlocked();
}

// Tells why background work may not run now, without booking anything. The general budget is
// tested before the walkers' own, so a walker hears of the wider reason first.
std::optional<GuardBlock> HostGuard::backgroundBlock(const QString &username, bool walker, BudgetCheck budget)
{
    const GuardTime now = this->now();
    if (const auto b = block(username, true, now))
        return b;
    if (budget == BudgetCheck::skip)
        return std::nullopt;
    if (m_budget.spent(now))
        return GuardBlock::backgroundBudgetSpent;
    if (walker && m_budget.spent(now, true))
        return GuardBlock::walkBudgetSpent;
    return std::nullopt;
}

// The longest of the waits that apply, as each must have passed before background work can go on;
// 0 when none applies.
microseconds HostGuard::backgroundResumeIn(const QString &username)
{
    const GuardTime now = this->now();
    microseconds wait = m_budget.untilRoom(now);
    if (const auto open = m_breaker.openUntil(); open && *open > now)
        wait = std::max<microseconds>(wait, *open - now);
    if (m_breaker.cooling(now))
        wait = std::max<microseconds>(wait, *m_breaker.coolUntil() - now);
    if (lineRefused(username, now))
        wait = std::max<microseconds>(wait, m_refused.value(username) - now);
    return wait;
}

// --- ProviderGuard ---

namespace {

struct Registry
{
    Clock *clock = &systemClock();
    QHash<QString, std::shared_ptr<HostGuard>> guards;
};

Registry &registry()
{
    // Built on first use, so it does not depend on the order in which globals are initialised.
    static Registry r;
    return r;
}

} // namespace

// Bases that differ only in path or letter case share a guard. Without a port, https counts as 443
// and any other scheme as 80, so the two schemes get separate guards by default.
QString ProviderGuard::keyFor(const QString &baseUrl)
{
    const QUrl url(baseUrl);
    // Text without a usable host becomes its own key, so it still gets a guard.
    if (!url.isValid() || url.host().isEmpty())
        return baseUrl.toLower();
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return url.host().toLower() + QLatin1Char(':') + QString::number(url.port(defaultPort));
}

std::shared_ptr<HostGuard> ProviderGuard::forBase(const QString &baseUrl)
{
    Registry &r = registry();
    const QString key = keyFor(baseUrl);
    auto &guard = r.guards[key];
    if (!guard) {
        const QString host = QUrl(baseUrl).host().toLower();
        guard = HostGuard::create(host.isEmpty() ? QStringLiteral("?") : host, *r.clock);
    }
    return guard;
}

Clock &ProviderGuard::clock() { return *registry().clock; }

void ProviderGuard::useClock(Clock &clock)
{
    Registry &r = registry();
    r.clock = &clock;
    // Existing guards hold a reference to the previous clock, so they are dropped and made anew on
    // demand. Tickets still out keep their old guard, and the previous clock must outlive them.
    r.guards.clear();
}

} // namespace zv
