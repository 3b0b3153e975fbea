#include "features/sync/sync_engine.h"

#include "core/async/clock.h"
#include "core/reactive/async_value.h"
#include "core/reactive/holder_engine.h"
#include "data/database/app_database.h"
#include "data/pending_deletions.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sync_signal.h"
#include "features/sync/pulled_row.h"
#include "features/sync/sync_pull.h"
#include "features/sync/sync_push.h"
#include "state/playlist_style.h"

#include <QHash>

#include <exception>

namespace zv {

struct SyncEngine::State
{
    explicit State(SyncEngineParts p) : parts(p), periodic(*p.clock), debounce(*p.clock) {}

    SyncEngineParts parts;
    // Null once the engine is gone: a pass that outlives it announces nothing.
    Observable<int> *changed = nullptr;

    bool running = false;
    std::optional<qint64> lastAutoRunMicros;
    int heldPasses = 0;
    int pushFailures = 0;
    bool pushOwed = false;
    std::optional<qint64> lastStamp;
    bool refreshFailed = false;
    int lastRemoved = 0;
    int ticksFinished = 0;

    bool watching = false;
    // What the ticks run on; dropped with the engine, so a soft restart's old database closes.
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ZelvonetRepository> repository;
    SyncSignal *listenedSignal = nullptr;
    ClockTimer periodic;
    ClockTimer debounce;
};

namespace {

// Which engine's hooks are installed: a later engine's must survive an earlier one going.
// Never destroyed, as the app's container may end after function statics at exit.
QHash<const SyncSignal *, const void *> &listenerOwners()
{
    static auto *owners = new QHash<const SyncSignal *, const void *>();
    return *owners;
}

const void *&styleHookOwner()
{
    static const void *owner = nullptr;
    return owner;
}

void announce(SyncEngine::State &s, const SyncOutcome &outcome)
{
    if (!outcome.changedAnything())
        return;
    s.lastRemoved = outcome.removed;
    if (s.changed)
        s.changed->setValue(s.changed->value() + 1);
}

QCoro::Task<SyncOutcome> runPass(std::shared_ptr<SyncEngine::State> state, std::shared_ptr<AppDatabase> database,
                                 std::shared_ptr<ZelvonetRepository> repository, bool automatic)
{
    SyncEngine::State &s = *state;
    if (s.running || !database || !repository)
        co_return SyncOutcome{};
    Clock &clock = *s.parts.clock;
    const qint64 spacing = std::chrono::duration_cast<std::chrono::microseconds>(SyncEngine::kAutoSpacing).count();
    if (automatic && s.lastAutoRunMicros && clock.monotonicMicros() - *s.lastAutoRunMicros < spacing)
        co_return SyncOutcome{};

    s.running = true;
    SyncSignal &signal = database->syncSignal();
    PreferencesStore &prefs = *s.parts.prefs;
    SyncOutcome outcome;
    try {
        // A failing step leaves the flag to the cleanup below.
        signal.setApplying(true);
        auto applying = SyncPush::applyDeletions(database, repository, prefs);
        const std::optional<int> removed = co_await std::move(applying);
        signal.setApplying(false);
        const int removedCount = removed.value_or(0);

        auto fetching = repository->syncPlaylistsFromLinked();
        const QStringList playlistsAdded = co_await std::move(fetching);

        auto flushing = SyncPush::flushPendingDeletions(repository, *s.parts.pending);
        const bool delivered = co_await std::move(flushing);
        if (!delivered && s.heldPasses < SyncEngine::kHeldPassLimit) {
            // A pull now would bring back what this device removed and the service still holds.
            ++s.heldPasses;
            qCInfo(lcSync).nospace() << "XSYNC pull held — tombstones undelivered (" << s.heldPasses << "/"
                                     << SyncEngine::kHeldPassLimit << ")";
            outcome = SyncOutcome{}.withRemoved(removedCount, playlistsAdded);
            announce(s, outcome);
        } else {
            s.heldPasses = 0;
            if (!removed) {
                // This device may still hold rows deleted elsewhere; pushing them would hand
                // them back to every device. The push waits for a pass that got the deletions.
                qCInfo(lcSync) << "XSYNC push skipped — deletions not fetched";
            } else {
                signal.setDirty(false);
                bool pushed = false;
                std::exception_ptr failure;
                try {
                    auto pushing = SyncPush::push(database, repository, prefs);
                    pushed = co_await std::move(pushing);
                } catch (...) {
                    failure = std::current_exception();
                }
                if (pushed) {
                    s.pushFailures = 0;
                    s.pushOwed = false;
                } else {
                    ++s.pushFailures;
                    s.pushOwed = s.pushFailures <= SyncEngine::kPushRetryLimit;
                    if (s.pushFailures == SyncEngine::kPushRetryLimit + 1)
                        qCWarning(lcSync).nospace() << "XSYNC push failed " << s.pushFailures
                                                    << " times in a row — no more retries until the next change";
                }
                if (failure)
                    std::rethrow_exception(failure);
            }

            auto styling = SyncPush::pushPlaylistStyles(database, repository, prefs);
            co_await std::move(styling);

            SyncOutcome pulled;
            std::exception_ptr pullFailure;
            signal.setApplying(true);
            try {
                auto pulling = SyncPull::pull(database, repository, {prefs, *s.parts.pending});
                pulled = co_await std::move(pulling);
            } catch (...) {
                pullFailure = std::current_exception();
            }
            signal.setApplying(false);
            // Spaced from here even when the pull failed.
            if (automatic)
                s.lastAutoRunMicros = clock.monotonicMicros();
            if (pullFailure)
                std::rethrow_exception(pullFailure);
            outcome = pulled.withRemoved(removedCount, playlistsAdded);
            announce(s, outcome);
        }
    } catch (...) {
        qCWarning(lcSync).noquote() << QStringLiteral("XSYNC skipped: ") + describeError(std::current_exception());
        outcome = SyncOutcome{};
    }
    signal.setApplying(false);
    signal.passEnded();
    s.running = false;
    co_return outcome;
}

QCoro::Task<SyncTickPlan> runTick(std::shared_ptr<SyncEngine::State> state, std::shared_ptr<AppDatabase> database,
                                  std::shared_ptr<ZelvonetRepository> repository)
{
    SyncEngine::State &s = *state;
    if (s.running || !database || !repository)
        co_return SyncTickPlan::wait;
    SyncTickPlan plan = SyncTickPlan::wait;
    try {
        std::optional<qint64> stamp;
        if (database->syncSignal().dirty() || s.pushOwed) {
            plan = SyncTickPlan::merge;
        } else {
            auto asking = repository->syncStamp();
            stamp = co_await std::move(asking);
            if (!stamp)
                plan = SyncTickPlan::wait;
            else if (!s.lastStamp)
                plan = SyncTickPlan::adopt;
            else if (*stamp != *s.lastStamp)
                plan = SyncTickPlan::merge;
            else
                plan = s.refreshFailed ? SyncTickPlan::refreshOnly : SyncTickPlan::wait;
        }
        if (plan == SyncTickPlan::adopt)
            s.lastStamp = stamp;
        if (plan == SyncTickPlan::merge) {
            auto passing = runPass(state, database, repository, false);
            co_await std::move(passing);
        }
        if (plan == SyncTickPlan::merge || plan == SyncTickPlan::refreshOnly) {
            try {
                auto refreshing = repository->syncNow(false);
                co_await std::move(refreshing);
                s.refreshFailed = false;
            } catch (...) {
                s.refreshFailed = true;
            }
            auto asking = repository->syncStamp();
            s.lastStamp = co_await std::move(asking);
        }
    } catch (...) {
        qCWarning(lcSync).noquote() << QStringLiteral("XSYNC tick skipped: ") + describeError(std::current_exception());
    }
    co_return plan;
}

QCoro::Task<void> tickDetached(std::weak_ptr<SyncEngine::State> weak)
{
    const std::shared_ptr<SyncEngine::State> state = weak.lock();
    if (!state || !state->watching)
        co_return;
    auto ticking = runTick(state, state->database, state->repository);
    co_await std::move(ticking);
    ++state->ticksFinished;
}

void startTick(const std::weak_ptr<SyncEngine::State> &weak)
{
    detail::detachTask(tickDetached(weak), "sync tick");
}

} // namespace

SyncEngine::SyncEngine(SyncEngineParts parts) : m_state(std::make_shared<State>(parts))
{
    m_state->changed = &changed();
}

SyncEngine::~SyncEngine()
{
    State &s = *m_state;
    s.changed = nullptr;
    s.watching = false;
    s.periodic.cancel();
    s.debounce.cancel();
    if (s.listenedSignal && listenerOwners().value(s.listenedSignal) == m_state.get()) {
        s.listenedSignal->setListener({});
        listenerOwners().remove(s.listenedSignal);
    }
    if (styleHookOwner() == m_state.get()) {
        setPlaylistStyleChangedHook({});
        styleHookOwner() = nullptr;
    }
    s.database.reset();
    s.repository.reset();
}

void SyncEngine::startWatching(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository)
{
    State &s = *m_state;
    if (!database || !repository)
        return;
    if (s.listenedSignal && listenerOwners().value(s.listenedSignal) == m_state.get()) {
        s.listenedSignal->setListener({});
        listenerOwners().remove(s.listenedSignal);
    }
    s.database = std::move(database);
    s.repository = std::move(repository);
    s.watching = true;
    const std::weak_ptr<State> weak = m_state;

    // Both hooks share the one debounce, so a burst of changes ends in one tick.
    SyncSignal &signal = s.database->syncSignal();
    s.listenedSignal = &signal;
    listenerOwners().insert(&signal, m_state.get());
    signal.setListener([weak] {
        if (const std::shared_ptr<State> live = weak.lock())
            live->debounce.start(kChangeDelay, [weak] { startTick(weak); });
    });
    styleHookOwner() = m_state.get();
    setPlaylistStyleChangedHook([weak] {
        const std::shared_ptr<State> live = weak.lock();
        if (!live)
            return;
        live->debounce.start(kChangeDelay, [weak] {
            const std::shared_ptr<State> now = weak.lock();
            if (!now || !now->database)
                return;
            // A style change is a local change too: marking it schedules the next tick.
            now->database->syncSignal().mark();
            startTick(weak);
        });
    });
    s.periodic.startPeriodic(kTickPeriod, [weak] { startTick(weak); });
}

bool SyncEngine::watching() const
{
    return m_state->watching;
}

QCoro::Task<SyncOutcome> SyncEngine::run(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                         bool automatic)
{
    return runPass(m_state, std::move(database), std::move(repository), automatic);
}

QCoro::Task<SyncTickPlan> SyncEngine::tick(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository)
{
    return runTick(m_state, std::move(database), std::move(repository));
}

bool SyncEngine::running() const
{
    return m_state->running;
}

int SyncEngine::lastRemovedCount() const
{
    return m_state->lastRemoved;
}

int SyncEngine::ticksFinished() const
{
    return m_state->ticksFinished;
}

int SyncEngine::heldPasses() const
{
    return m_state->heldPasses;
}

int SyncEngine::pushFailures() const
{
    return m_state->pushFailures;
}

bool SyncEngine::pushOwed() const
{
    return m_state->pushOwed;
}

std::optional<qint64> SyncEngine::lastStamp() const
{
    return m_state->lastStamp;
}

} // namespace zv
