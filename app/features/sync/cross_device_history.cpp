/*
 * Shares the watch history with the account's other devices: it pushes rows newer than a stored
 * watermark, pulls the remote rows and publishes deletions. Both push() and pull() go through
 * pushOf(), which joins a running push, puts a throttled one off or lets sendNewRows() do the
 * work. The coroutines hold the shared State instead of the HistorySync object, so they can finish
 * after it has gone. Failed pushes, pulls and device listings are reported as 0 or an empty list,
 * while an undelivered deletion goes to the pending queue.
 */
#include "features/sync/cross_device_history.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/async_value.h"
#include "core/reactive/ref.h"
#include "data/database/app_database.h"
#include "data/pending_deletions.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/shared_outcome.h"
#include "features/sync/pulled_row.h"
#include "state/active_content.h"
#include "state/cross_device_sync.h"
#include "state/maker_service.h"
#include "state/memory_services.h"
#include "state/state_spine.h"

#include <QMap>
#include <QStringList>

#include <algorithm>
#include <any>

namespace zv {

using namespace std::chrono;

// Owned jointly by the HistorySync and its running coroutines, so it lives until the last of them
// lets go.
struct HistorySync::State
{
    explicit State(CrossDeviceHistoryParts p) : parts(std::move(p)), deferred(*parts.clock) {}

    qint64 nowMicros() const { return parts.clock->monotonicMicros(); }

    // Must stay declared before `deferred`, whose constructor dereferences parts.clock; members
    // are initialised in declaration order. The clock therefore can't be null.
    CrossDeviceHistoryParts parts;
    // Holds a value exactly while a push is under way; later callers wait on it instead of
    // starting their own.
    std::optional<SharedOutcome> running;
    std::optional<qint64> lastPushMicros; // when the last push that counts finished
    // Set by a pull that succeeded, even one that brought no rows. It is not stored, so a new
    // object starts out stale.
    std::optional<qint64> lastPullMicros;
    ClockTimer deferred;
};

namespace {

// QMap keeps its keys sorted, so the text has a stable order: two rows of type "a" and one of "b"
// give "2 a, 1 b".
QString countsPerType(const QList<WatchHistoryData> &rows)
{
    QMap<QString, int> counts;
    for (const WatchHistoryData &row : rows)
        ++counts[row.contentType];
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        parts.append(QStringLiteral("%1 %2").arg(it.value()).arg(it.key()));
    return parts.join(QStringLiteral(", "));
}

// Gives the number of rows saved, or 0 when there was nothing new, the service refused or
// something threw. No exception may leave it: pushOf() would then never clear `running`, and later
// pushes would wait for an outcome that never comes.
QCoro::Task<int> sendNewRows(std::shared_ptr<HistorySync::State> s)
{
    try {
        const std::shared_ptr<AppDatabase> database = s->parts.database();
        const std::shared_ptr<ZelvonetRepository> repository = s->parts.repository();
        if (!database || !repository)
            throw std::runtime_error("no database or service");
        PreferencesStore &prefs = *s->parts.prefs;
        const qint64 watermark = prefs.getInt(HistorySync::kWatermarkKey).value_or(0);
        auto profiling = CrossDeviceSync::syncProfile(*database);
        const QString profile = co_await std::move(profiling);
        auto reading = database->recentHistory(profile, HistorySync::kPushWindow);
        const QList<WatchHistoryData> held = co_await std::move(reading);
        QList<WatchHistoryData> fresh;
        // The comparison is strict, so a row stamped exactly at the watermark counts as sent. With
        // watermark 1000 and rows at 900, 1000 and 1200, only the last is offered, and 1200
        // becomes the next watermark.
        for (const WatchHistoryData &row : held)
            if (row.watchedAt > watermark)
                fresh.append(row);
        if (fresh.isEmpty()) {
            qCInfo(lcSync).nospace() << "XDEV push — nothing new (" << held.size() << " row(s) held, watermark " << watermark << ")";
            // Finding nothing new counts as a push for the throttle, so the database isn't read
            // again until the spacing has passed, unless forced.
            s->lastPushMicros = s->nowMicros();
            co_return 0;
        }
        qint64 newest = watermark;
        for (const WatchHistoryData &row : std::as_const(fresh))
            newest = std::max(newest, row.watchedAt);
        // Size and counts are taken now because the list is moved into the push below.
        const qsizetype offered = fresh.size();
        const QString counts = countsPerType(fresh);
        auto pushing = repository->pushHistory(std::move(fresh));
        const int saved = co_await std::move(pushing);
        if (saved < 1) {
            // No push time: the next call is not throttled and offers the same rows.
            qCInfo(lcSync).nospace().noquote() << "XDEV push REFUSED — " << offered << " row(s) offered (" << counts
                                               << "), 0 saved; watermark stays at " << watermark;
            co_return 0;
        }
        // Stored only once the service has accepted rows; any earlier, a failed push would leave
        // its rows below the watermark and they would be passed over from then on.
        prefs.setInt(HistorySync::kWatermarkKey, newest);
        s->lastPushMicros = s->nowMicros();
        qCInfo(lcSync).nospace() << "XDEV push — " << saved << " row(s)";
        co_return saved;
    } catch (...) {
        qCWarning(lcSync).noquote() << QStringLiteral("XDEV push skipped: ") + describeError(std::current_exception());
    }
    co_return 0;
}

// Declared ahead because pushOf() and arrangeDeferredPush() call each other.
QCoro::Task<int> pushOf(std::shared_ptr<HistorySync::State> s, bool force);

// Needs lastPushMicros to be set, as it is in the throttled branch that calls it. A timer already
// waiting is kept, so many throttled calls end in one push.
void arrangeDeferredPush(const std::shared_ptr<HistorySync::State> &s)
{
    if (s->deferred.isActive())
        return;
    // With the last push at 0 s and a call at 50 s, the timer waits 71 s. The extra second puts
    // the deferred call past the spacing, so it isn't throttled again.
    const qint64 due = *s->lastPushMicros + duration_cast<microseconds>(HistorySync::kPushSpacing + HistorySync::kDeferredExtra).count();
    // The timer is a member of State; a shared pointer in its callback would make State keep
    // itself alive.
    std::weak_ptr<HistorySync::State> weak = s;
    s->deferred.start(microseconds(std::max<qint64>(0, due - s->nowMicros())), [weak] {
        if (const std::shared_ptr<HistorySync::State> state = weak.lock()) {
            auto pushing = pushOf(state, false);
            Q_UNUSED(pushing) // runs on by itself
        }
    });
}

// Joining comes before the throttle and before `force` is looked at, so a forced call never starts
// a second push beside a running one; it gets the running push's count.
QCoro::Task<int> pushOf(std::shared_ptr<HistorySync::State> s, bool force)
{
    if (s->running) {
        auto waiting = s->running->wait();
        const std::any saved = co_await std::move(waiting);
        // any_cast throws unless the stored type is exactly int, so this must match what is passed
        // to succeed() below.
        co_return std::any_cast<int>(saved);
    }
    // A push that finished at 0 s holds back unforced calls up to just before 120 s; a call at 120
    // s goes through.
    if (!force && s->lastPushMicros
        && s->nowMicros() - *s->lastPushMicros < duration_cast<microseconds>(HistorySync::kPushSpacing).count()) {
        arrangeDeferredPush(s);
        co_return 0;
    }
    // This push does the work of a deferred one, which would otherwise follow for nothing.
    s->deferred.cancel();
    SharedOutcome outcome;
    // Set before the first wait, so that calls arriving during the push find it and join.
    s->running = outcome;
    auto sending = sendNewRows(s);
    const int saved = co_await std::move(sending);
    // Cleared before the waiters are told, so one that pushes again on waking starts a new push
    // instead of joining the finished one.
    s->running.reset();
    outcome.succeed(saved);
    co_return saved;
}

} // namespace

HistorySync::HistorySync(CrossDeviceHistoryParts parts) : m_state(std::make_shared<State>(std::move(parts))) {}

HistorySync::~HistorySync()
{
    // State can outlive this object while a coroutine holds it, so the timer has to be stopped
    // explicitly.
    m_state->deferred.cancel();
}

QCoro::Task<int> HistorySync::push(bool force)
{
    return pushOf(m_state, force);
}

QCoro::Task<QList<RemoteHistoryRow>> HistorySync::pull()
{
    // A copy of its own, because `this` may be destroyed while the pull waits; m_state must not be
    // used after the first co_await.
    const std::shared_ptr<State> s = m_state;
    auto pushing = pushOf(s, false);
    Q_UNUSED(pushing) // the pull does not wait for it
    try {
        const std::shared_ptr<ZelvonetRepository> repository = s->parts.repository();
        if (!repository)
            co_return QList<RemoteHistoryRow>{};
        auto pulling = repository->pullHistory();
        QList<RemoteHistoryRow> rows = co_await std::move(pulling);
        s->lastPullMicros = s->nowMicros();
        co_return rows;
    } catch (...) {
        qCWarning(lcSync).noquote() << QStringLiteral("XHIST pull FAILED: ") + describeError(std::current_exception());
    }
    co_return QList<RemoteHistoryRow>{};
}

// An empty list can mean that there are no other devices, that there is no service or that the
// listing failed; the caller can't tell these apart.
QCoro::Task<QList<AccountDevice>> HistorySync::otherDevices()
{
    const std::shared_ptr<State> s = m_state;
    QList<AccountDevice> others;
    try {
        const std::shared_ptr<ZelvonetRepository> repository = s->parts.repository();
        if (!repository)
            co_return others;
        auto listing = repository->accountDevices();
        for (const AccountDevice &device : co_await std::move(listing))
            if (!device.isSelf)
                others.append(device);
    } catch (...) {
        others.clear();
    }
    co_return others;
}

bool HistorySync::pullIsStale() const
{
    return !m_state->lastPullMicros
        || m_state->nowMicros() - *m_state->lastPullMicros >= duration_cast<microseconds>(kStaleAfter).count();
}

// The list is taken by value because the coroutine still needs it after the caller has moved on. A
// missing service, an exception and an answer without a count all lead to the queue.
QCoro::Task<void> HistorySync::publishRemovals(QList<HistoryRemoval> removals)
{
    const std::shared_ptr<State> s = m_state;
    if (removals.isEmpty())
        co_return;
    QList<Tombstone> wire;
    for (const HistoryRemoval &removal : std::as_const(removals))
        wire.append(removal.toWire());
    try {
        const std::shared_ptr<ZelvonetRepository> repository = s->parts.repository();
        if (repository) {
            auto removing = repository->syncRemove(QStringLiteral("history"), std::move(wire));
            // Any count is a delivery, 0 included; only an empty optional falls through to the
            // queue.
            if (const std::optional<int> removed = co_await std::move(removing)) {
                qCInfo(lcSync).nospace() << "XHIST removal published — " << removals.size() << " item(s), " << *removed << " removed";
                co_return;
            }
        }
    } catch (...) {
    }
    // Sent once and dropped, the removal would stay on the other devices, and their rows would
    // come back here with the next pull: the tombstone queue carries it to the next pass.
    if (!s->parts.pending)
        co_return;
    // Queued from `removals`, since `wire` was moved into the request.
    for (const HistoryRemoval &removal : std::as_const(removals)) {
        auto queueing = s->parts.pending->add(QStringLiteral("history"), removal.contentType, removal.contentId, removal.playlistId,
                                              {}, removal.seriesId);
        co_await std::move(queueing);
    }
    qCInfo(lcSync).nospace() << "XHIST removal not delivered — " << removals.size() << " item(s) queued for the next sync pass";
}

bool HistorySync::pushRunning() const
{
    return m_state->running.has_value();
}

bool HistorySync::deferredPushWaiting() const
{
    return m_state->deferred.isActive();
}

// Preferences, queue and clock are read once and held as plain pointers, so they must outlive the
// history. Database and service are looked up through `ref` at each use.
std::shared_ptr<CrossDeviceHistory> containerHistorySync(Ref &ref)
{
    return std::make_shared<HistorySync>(CrossDeviceHistoryParts{.prefs = ref.read(preferencesStoreProvider),
                                                                 .pending = ref.read(pendingDeletionsProvider),
                                                                 .clock = ref.read(makerServiceClockProvider),
                                                                 .database = [ref] { return ref.read(appDatabaseProvider); },
                                                                 .repository = [ref] { return ref.read(zelvonetRepositoryProvider); }});
}

} // namespace zv
