/*
 * Queues content requests by priority and runs them one at a time per queue, with a pause before
 * each. A call to run() adds a job, starts that queue's pump if it is idle, and waits on the job's
 * shared outcome. Detail and user jobs go through the foreground loop; background jobs give way to
 * them for a limited time and must also pass the host's budget and pause checks. The pumps hold
 * the queues through a shared state, so they can outlive the object that started them.
 */
#include "data/sources/content_pacing.h"

#include "core/error_reporting/capture_silent.h"
#include "data/sources/shared_outcome.h"
#include "data/sources/xtream_errors.h"

#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(zvFetch, "zv.provider.fetch")

namespace zv {

using std::chrono::microseconds;

namespace {

struct PacedJob
{
    ContentPacing::Fetch fetch;
    RequestContext context;
    SharedOutcome outcome;
    // The breaker's opening count when the job was queued; dropReason compares it with the current
    // one.
    int openings = 0;
    bool walker = false;
    // Set while the job counts in the `queued` of the host's background budget.
    std::shared_ptr<HostGuard> budgetHost;

    void fail(std::exception_ptr error) { outcome.fail(std::move(error)); }
};

using JobPtr = std::shared_ptr<PacedJob>;

// The cast ties the order of FetchPriority to the indexes below, so reordering the enum would send
// jobs to the wrong queue.
int queueIndex(FetchPriority priority) { return static_cast<int>(priority); }
constexpr int kDetail = 0;
constexpr int kUser = 1;
constexpr int kBackground = 2;

QString messageOf(const std::exception_ptr &error)
{
    // An exception_ptr can be read only by rethrowing it.
    try {
        std::rethrow_exception(error);
    } catch (const XtreamException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::exception_ptr closedClientError()
{
    return std::make_exception_ptr(XtreamException(
        XtreamErrorKind::network, QStringLiteral("HTTP client error: HTTP request failed. Client is already closed.")));
}

} // namespace

struct ContentPacing::State
{
    explicit State(PacedLine l) : line(std::move(l)) {}

    PacedLine line;
    std::array<std::deque<JobPtr>, 3> queues;
    std::array<bool, 3> pumping{false, false, false};
    bool dropped = false; // the repository that owned the queues is gone

    Clock &clock() const { return line.host->clock(); }
    GuardTime now() const { return line.host->now(); }
    bool clientClosed() const { return dropped || (line.clientClosed && line.clientClosed()); }

    static void release(PacedJob &job)
    {
        // Clearing budgetHost in the same step makes a second release do nothing, so each
        // raiseQueued is matched by one lowerQueued at most.
        if (const auto host = std::exchange(job.budgetHost, nullptr))
            host->budget().lowerQueued();
    }

    std::exception_ptr dropReason(const PacedJob &job) const
    {
        if (job.context.cancelled())
            return std::make_exception_ptr(RequestCancelledException());
        HostBreaker &breaker = line.host->breaker();
        // A job falls only to a breaker that opened after it was queued and is still open. Queued
        // at count 2, it is dropped at count 3 while open, but runs if the breaker has closed
        // again. A job queued under an open breaker passes this check.
        if (breaker.openings() == job.openings || !breaker.isOpen())
            return nullptr;
        return std::make_exception_ptr(ProviderPausedException::of(GuardBlock::breakerOpen));
    }

    void failQueuedBackground(const std::exception_ptr &error, Which which)
    {
        auto &queue = queues[kBackground];
        // Jobs leave the queue before any is failed, so a waiter that queues new work in response
        // cannot disturb the iteration. With walkersOnly, a queue of walker, plain, walker keeps
        // just the plain job.
        std::vector<JobPtr> taken;
        for (auto it = queue.begin(); it != queue.end();) {
            if (which == Which::all || (*it)->walker) {
                taken.push_back(*it);
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
        for (const JobPtr &job : taken) {
            release(*job);
            job->fail(error);
        }
        if (!taken.empty()) {
            qCDebug(zvFetch).noquote() << QStringLiteral("FETCH background paused for %1: %2 — %3 queued request(s) dropped")
                                              .arg(line.host->label(), messageOf(error))
                                              .arg(taken.size());
        }
    }
};

namespace {

QCoro::Task<void> runJob(JobPtr job)
{
    // Any error goes to the job's waiter and not to the pump, so one failed fetch does not stop
    // the jobs behind it.
    try {
        auto fetching = job->fetch(job->context);
        co_await std::move(fetching);
        job->outcome.succeed();
    } catch (...) {
        job->fail(std::current_exception());
    }
}

// Detail and user pumps share this loop over their own queue and flag.
QCoro::Task<void> pumpForeground(std::shared_ptr<ContentPacing::State> s, int index)
{
    if (s->pumping[index])
        co_return;
    // Set before the first suspension, so a run() arriving during the sleep finds the pump active
    // and starts no second one.
    s->pumping[index] = true;
    try {
        auto &queue = s->queues[index];
        while (!queue.empty()) {
            co_await s->clock().sleep(ContentPacing::spacing);
            JobPtr job;
            // Cancelled or paused jobs are failed without a sleep of their own: with two cancelled
            // jobs ahead of a live one, a single spacing passes before the live one runs.
            while (!queue.empty()) {
                JobPtr front = queue.front();
                queue.pop_front();
                if (auto reason = s->dropReason(*front)) {
                    front->fail(std::move(reason));
                    continue;
                }
                job = std::move(front);
                break;
            }
            if (!job)
                break;
            auto running = runJob(job);
            co_await std::move(running);
        }
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("content pacing"));
    }
    // On the normal way out nothing suspends between finding the queue empty and this line, so no
    // job can be added in between and left without a pump.
    s->pumping[index] = false;
}

// The background pass: admits the front job against the host's allowance. Gives the pause
// that stops background work, or none.
QCoro::Task<std::optional<GuardBlock>> admitBackground(std::shared_ptr<ContentPacing::State> s, bool walker)
{
    HostGuard &host = *s->line.host;
    if (const auto block = host.backgroundBlock(s->line.username, walker, BudgetCheck::include))
        co_return block;
    // An empty result means the allowance is spent; otherwise it is the time to wait before the
    // reserved request may run.
    const auto wait = host.budget().reserve(s->now(), walker);
    if (!wait)
        co_return walker ? GuardBlock::walkBudgetSpent : GuardBlock::backgroundBudgetSpent;
    if (wait->count() > 0) {
        co_await s->clock().sleep(*wait);
        // The host may have been paused during the sleep, so it is asked again, this time without
        // the budget, which was reserved above.
        if (const auto block = host.backgroundBlock(s->line.username, false, BudgetCheck::skip))
            co_return block;
    }
    co_return std::nullopt;
}

QCoro::Task<void> pumpBackground(std::shared_ptr<ContentPacing::State> s)
{
    if (s->pumping[kBackground])
        co_return;
    s->pumping[kBackground] = true;
    try {
        auto &queue = s->queues[kBackground];
        while (!queue.empty()) {
            co_await s->clock().sleep(ContentPacing::spacing);

            const GuardTime giveWayEnd = s->now() + ContentPacing::giveWayLimit;
            // The pumping flags count too, because a foreground job that is being fetched has
            // already left its queue. Once the limit is reached background work goes ahead anyway,
            // so steady foreground traffic cannot hold it up forever.
            while ((!s->queues[kDetail].empty() || !s->queues[kUser].empty() || s->pumping[kDetail] || s->pumping[kUser])
                   && s->now() < giveWayEnd) {
                // The last step is cut to the time left, so the wait does not aim past giveWayEnd.
                co_await s->clock().sleep(std::min<microseconds>(ContentPacing::giveWayStep, giveWayEnd - s->now()));
            }
            // failQueuedBackground may have emptied the queue during the sleeps above.
            if (queue.empty())
                break;
            if (s->clientClosed()) {
                s->failQueuedBackground(closedClientError(), ContentPacing::Which::all);
                break;
            }

            // The job stays at the front during admission, so waiting() still counts it and
            // failQueuedBackground can still reach it.
            const JobPtr front = queue.front();
            if (auto reason = s->dropReason(*front)) {
                queue.pop_front();
                ContentPacing::State::release(*front);
                front->fail(std::move(reason));
                continue;
            }

            auto admitting = admitBackground(s, front->walker);
            const std::optional<GuardBlock> pause = co_await std::move(admitting);
            if (pause) {
                // A spent walk budget fails the walkers alone, and plain background jobs get their
                // turn in the next pass. Any other pause empties the queue.
                s->failQueuedBackground(std::make_exception_ptr(ProviderPausedException::of(*pause)),
                                        *pause == GuardBlock::walkBudgetSpent ? ContentPacing::Which::walkersOnly
                                                                              : ContentPacing::Which::all);
                continue;
            }
            // Failed while the admission slept: nothing runs in this pass.
            if (queue.empty() || queue.front() != front)
                continue;
            // From here the job is out of reach of failQueuedBackground and no longer counts as
            // queued in the host's budget.
            queue.pop_front();
            ContentPacing::State::release(*front);
            auto running = runJob(front);
            co_await std::move(running);
        }
    } catch (...) {
        captureSilent(std::current_exception(), {}, QStringLiteral("content pacing"));
    }
    s->pumping[kBackground] = false;
}

} // namespace

ContentPacing::ContentPacing(PacedLine line) : m_state(std::make_shared<State>(std::move(line))) {}

ContentPacing::~ContentPacing()
{
    // Pumps still running keep the state alive; the background one sees this flag on its next pass
    // and fails what is left with the closed client error.
    m_state->dropped = true;
}

QCoro::Task<void> ContentPacing::run(Fetch fetch, FetchPriority priority, Walker walker, CancelToken cancel)
{
    // A copy of the shared pointer, since this coroutine may still be waiting when the object is
    // destroyed.
    const auto s = m_state;
    const bool isWalker = walker == Walker::yes;
    if (priority == FetchPriority::background) {
        // Background work is refused before it is queued or counted. Detail and user requests skip
        // this check.
        if (const auto block = s->line.host->backgroundBlock(s->line.username, isWalker, BudgetCheck::include))
            throw ProviderPausedException::of(*block);
    }

    auto job = std::make_shared<PacedJob>();
    job->fetch = std::move(fetch);
    job->context = RequestContext{laneFor(priority), isWalker, std::move(cancel)};
    job->openings = s->line.host->breaker().openings();
    job->walker = isWalker;
    // Copied out because the job itself is moved into the queue before the wait.
    const SharedOutcome outcome = job->outcome;

    const int index = queueIndex(priority);
    if (priority == FetchPriority::background) {
        s->line.host->budget().raiseQueued();
        // Marks the job as counted, so that release() knows which budget to lower.
        job->budgetHost = s->line.host;
    }
    s->queues[index].push_back(std::move(job));
    if (!s->pumping[index]) {
        // The pump keeps the shared state and catches what it meets, so it may run on alone.
        if (index == kBackground)
            pumpBackground(s);
        else
            pumpForeground(s, index);
    }

    auto waiting = outcome.wait();
    co_await std::move(waiting);
}

void ContentPacing::failQueuedBackground(std::exception_ptr error, Which which)
{
    m_state->failQueuedBackground(error, which);
}

int ContentPacing::waiting(FetchPriority priority) const
{
    // A job being fetched is not included, so this can be 0 while pumping() is still true.
    return static_cast<int>(m_state->queues[queueIndex(priority)].size());
}

bool ContentPacing::pumping(FetchPriority priority) const
{
    return m_state->pumping[queueIndex(priority)];
}

const PacedLine &ContentPacing::line() const
{
    return m_state->line;
}

} // namespace zv
