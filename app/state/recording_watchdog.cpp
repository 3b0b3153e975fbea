// The recording watchdog: stop orders from the account's other devices, record-nows without a
// file, and captures that stopped growing.

#include "state/recording_watchdog.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "data/repositories/playlist_repository.h"
#include "state/maker_service.h"
#include "state/state_spine.h"

#include <QLoggingCategory>

namespace zv {

Q_LOGGING_CATEGORY(lcRecordingWatchdog, "zv.recordings.watchdog")

QList<ActiveRecording> recordingsOrderedToStop(const QList<ActiveRecording> &recordNows, const QStringList &orderedLines,
                                               const QHash<qint64, std::optional<QString>> &lineKeys)
{
    // An order that names no line covers every record-now, so the keys are not consulted.
    if (orderedLines.isEmpty())
        return recordNows;
    const QSet<QString> ordered(orderedLines.cbegin(), orderedLines.cend());
    QList<ActiveRecording> out;
    for (const ActiveRecording &recording : recordNows) {
        // An id missing from the map and an id mapped to none both become an empty key, which
        // counts as covered. With orders for "a", recordings keyed "a", "b" and none give the
        // first and the third.
        const QString key = lineKeys.value(recording.id).value_or(QString());
        if (key.isEmpty() || ordered.contains(key))
            out.append(recording);
    }
    return out;
}

const SettableProvider<int> recordingWatchdogTicksProvider =
    SettableProvider<int>(0).named("recordingWatchdogTicksProvider");

namespace {

// Held in milliseconds to compare directly with monotonicMs(): 45 s is 45000.
constexpr qint64 kStalledAfterMs = std::chrono::milliseconds(kRecordingStalledAfter).count();

// The watchdog of one container: its timer and what it saw of each record-now.
struct Watch
{
    Watch(Ref r, Clock &c) : ref(std::move(r)), clock(c), timer(c) {}

    Ref ref;
    Clock &clock;
    ClockTimer timer;
    // Largest size seen so far by recording id. Entries here and in lastGrowthMs are written and
    // removed together once growth is seen, so a recording starts with neither.
    QHash<qint64, qint64> lastSizes;
    QHash<qint64, qint64> lastGrowthMs; // on the clock's monotonic time
    bool disposed = false;

    qint64 monotonicMs() const { return clock.monotonicMicros() / 1000; }
    // Null once the watchdog or its container is gone, so a tick that outlived them stops.
    ProviderContainer *container() const
    {
        if (disposed)
            return nullptr;
        // Asking a disposed holder for its container throws; turning that into null gives callers
        // a single check to make after each suspension.
        try {
            ProviderContainer &c = ref.container();
            return c.isDisposed() ? nullptr : &c;
        } catch (const HolderDisposedError &) {
            return nullptr;
        }
    }
};

// Finds the line key through the playlist: the recording's own id first, then the one remembered
// for its recording id. A blank id gives none, which recordingsOrderedToStop later treats as
// covered by the order.
QCoro::Task<std::optional<QString>> lineKeyOfRecording(ProviderContainer &c, const ActiveRecording &recording)
{
    std::optional<QString> playlistId = recording.playlistId;
    if (!playlistId)
        playlistId = recordingPlaylistOf(c, recording.id);
    const QString id = playlistId.value_or(QString()).trimmed();
    if (id.isEmpty())
        co_return std::nullopt;
    // The shared pointer stays in this coroutine's frame, so the repository outlives the suspended
    // lineKeyOf call.
    const std::shared_ptr<PlaylistRepository> playlists = c.read(playlistRepositoryProvider);
    auto keying = playlists->lineKeyOf(id);
    co_return co_await std::move(keying);
}

// Ends what the order covers; true when it ended any.
QCoro::Task<bool> obeyStopOrder(std::shared_ptr<Watch> watch, QList<ActiveRecording> list, std::shared_ptr<ScheduleService> service)
{
    ProviderContainer *c = watch->container();
    if (!c)
        co_return false;
    const std::shared_ptr<ZelvonetRepository> maker = c->read(zelvonetRepositoryProvider);
    auto asking = maker->recordingStopOrdered();
    const RecordingStopOrder order = co_await std::move(asking);
    if (!order.stop)
        co_return false;
    QHash<qint64, std::optional<QString>> lineKeys;
    for (const ActiveRecording &recording : list) {
        // Each co_await in this loop can outlast the container, so the pointer is fetched again on
        // every pass instead of being kept from before.
        c = watch->container();
        if (!c)
            co_return false;
        auto keying = lineKeyOfRecording(*c, recording);
        lineKeys.insert(recording.id, co_await std::move(keying));
    }
    const QList<ActiveRecording> ending = recordingsOrderedToStop(list, order.lines, lineKeys);
    if (ending.isEmpty())
        co_return false;
    qCInfo(lcRecordingWatchdog).noquote() << QStringLiteral("RECORDING: stop ordered for %1 line(s) — finalising %2 of %3")
                                                 .arg(order.lines.size())
                                                 .arg(ending.size())
                                                 .arg(list.size());
    // Stops run one after another, and a recording leaves the list only after its stop has
    // finished. If stopNow throws, that recording and the ones behind it stay listed, and
    // watchOnce logs the failure and goes on to the growth check.
    for (const ActiveRecording &recording : ending) {
        auto stopping = service->stopNow(recording.id);
        co_await std::move(stopping);
        c = watch->container();
        // True even though the container is gone, because at least one recording has already been
        // ended.
        if (!c)
            co_return true;
        forgetRecording(*c, recording.id);
    }
    co_return true;
}

// Ends or drops one record-now whose files stopped growing; nothing while they grow.
QCoro::Task<void> checkGrowth(std::shared_ptr<Watch> watch, ActiveRecording recording, QString path,
                              std::shared_ptr<ScheduleService> service)
{
    ProviderContainer *c = watch->container();
    if (!c)
        co_return;
    const qint64 id = recording.id;
    // With no file there is no size to follow, so the entry is dropped at once, without a stop
    // call or the stall wait.
    if (path.isEmpty()) {
        forgetRecording(*c, id);
        co_return;
    }
    const qint64 size = recordingProgress(path).bytes;
    const qint64 now = watch->monotonicMs();
    // The -1 stands for a recording not seen before, so even a file of 0 bytes counts as growth on
    // the first check and starts its stall window. Later checks need a strictly larger size.
    if (size > watch->lastSizes.value(id, -1)) {
        watch->lastSizes.insert(id, size);
        watch->lastGrowthMs.insert(id, now);
        co_return;
    }
    // Without a growth time the wait starts now; otherwise the subtraction below would measure
    // from zero and could report a stall immediately.
    if (!watch->lastGrowthMs.contains(id))
        watch->lastGrowthMs.insert(id, now);
    // With the last growth at 100000 ms, a check at 144999 still waits and one at 145000 goes on
    // to end the recording.
    if (now - watch->lastGrowthMs.value(id) < kStalledAfterMs)
        co_return;
    // A booking found running keeps its capture, which reconnects by itself: stopping it would
    // end the booking for good.
    const bool ours = recording.startedHere;
    qCInfo(lcRecordingWatchdog).nospace() << "RECORDING: #" << id << " has not grown for "
                                          << (now - watch->lastGrowthMs.value(id)) / 1000 << " s — "
                                          << (ours ? "stopped" : "taken off the list");
    // If stopNow throws, the lines below are not reached: the recording stays listed with its old
    // growth time, so the next tick that finds it still stalled tries again.
    if (ours) {
        auto stopping = service->stopNow(id);
        co_await std::move(stopping);
        c = watch->container();
        if (!c)
            co_return;
    }
    forgetRecording(*c, id);
    // Dropping both notes gives the same id a fresh window should it come back to the list.
    watch->lastSizes.remove(id);
    watch->lastGrowthMs.remove(id);
}

QCoro::Task<void> watchOnce(std::shared_ptr<Watch> watch);

// Runs one pass and then counts it. A pass that failed with an ordinary exception is logged and
// still counted, so waits on the counter move on; a pass that outlived its container is not
// counted.
QCoro::Task<void> tick(std::shared_ptr<Watch> watch)
{
    try {
        auto watching = watchOnce(watch);
        co_await std::move(watching);
    } catch (const HolderDisposedError &) {
        co_return; // the container went while the tick ran
    } catch (const std::exception &e) {
        qCWarning(lcRecordingWatchdog) << "a tick failed:" << e.what();
    }
    if (ProviderContainer *c = watch->container())
        c->update(recordingWatchdogTicksProvider, [](int done) { return done + 1; });
}

QCoro::Task<void> watchOnce(std::shared_ptr<Watch> watch)
{
    ProviderContainer *c = watch->container();
    if (!c)
        co_return;
    // A copy of the list, so forgetting recordings during the pass does not disturb the loops over
    // it.
    const QList<ActiveRecording> list = c->read(activeRecordingsProvider);
    if (list.isEmpty())
        co_return;
    const std::shared_ptr<ScheduleService> service = c->read(scheduleServiceProvider);
    auto asking = service->runningRecordNows();
    const QList<RunningRecordNow> running = co_await std::move(asking);
    QHash<qint64, RunningRecordNow> runningById;
    for (const RunningRecordNow &r : running)
        runningById.insert(r.id, r);

    // Stop orders are asked for only while the service reports a running record-now. A failure
    // here is logged and the growth check still runs.
    if (!running.isEmpty()) {
        try {
            auto obeying = obeyStopOrder(watch, list, service);
            // The growth check waits for the next tick once an order ended anything.
            if (co_await std::move(obeying))
                co_return;
        } catch (const std::exception &e) {
            qCWarning(lcRecordingWatchdog) << "a stop order could not be followed:" << e.what();
        }
    }

    for (const ActiveRecording &recording : list) {
        const auto found = runningById.constFind(recording.id);
        // The path the service reports wins over the one stored in the list entry. A recording the
        // service does not report falls back to its own filePath, and checkGrowth drops it when
        // that is empty too.
        const QString path = found != runningById.cend() ? found->path : recording.filePath;
        try {
            auto checking = checkGrowth(watch, recording, path, service);
            co_await std::move(checking);
        } catch (const std::exception &e) {
            // One record-now that cannot be checked leaves the others to be.
            qCWarning(lcRecordingWatchdog) << "recording" << recording.id << "not checked:" << e.what();
        }
    }
}

// Called on every change of the list. An already active timer is left alone, because restarting it
// would push the next tick back: changes arriving every 3 s would keep a 5 s timer from firing. An
// empty list cancels the timer and clears the size notes.
void arm(const std::shared_ptr<Watch> &watch, bool anyRecording)
{
    if (!anyRecording) {
        watch->timer.cancel();
        watch->lastSizes.clear();
        watch->lastGrowthMs.clear();
        return;
    }
    if (watch->timer.isActive())
        return;
    // The watch owns the timer, so a strong pointer in the timer's callback would form a cycle and
    // keep both alive.
    const std::weak_ptr<Watch> weak = watch;
    watch->timer.startPeriodic(kRecordingWatchEvery, [weak] {
        // The tick receives its own shared pointer, which keeps the watch alive while the
        // coroutine is suspended.
        if (const std::shared_ptr<Watch> w = weak.lock(); w && !w->disposed)
            detail::detachTask(tick(w), "recording watchdog tick");
    });
}

} // namespace

const Provider<std::monostate> recordingWatchdogProvider =
    Provider<std::monostate>([](Ref &ref) {
        Clock *clock = ref.watch(recordingClockProvider);
        // A null clock from the provider falls back to the system clock.
        auto watch = std::make_shared<Watch>(ref, clock ? *clock : systemClock());
        // The hook keeps the watch for as long as the holder lives; the timer holds it weakly.
        ref.onDispose([watch] {
            // Cancelling the timer only prevents new ticks; the flag makes container() return
            // null, which ends ticks already suspended.
            watch->disposed = true;
            watch->timer.cancel();
        });
        // Firing immediately arms the timer for recordings that were already listed when the
        // watchdog was created; otherwise they would go unchecked until the list next changed.
        ref.listen(
            activeRecordingsProvider,
            [weak = std::weak_ptr<Watch>(watch)](const QList<ActiveRecording> *, const QList<ActiveRecording> &next) {
                if (const std::shared_ptr<Watch> w = weak.lock(); w && !w->disposed)
                    arm(w, !next.isEmpty());
            },
            Fire::Immediately);
        return std::monostate{};
    }).named("recordingWatchdogProvider");

RecordingWatchdogWatch::RecordingWatchdogWatch(QObject *parent)
    : ProviderKeeper([](ViewRef &ref) { ref.watch(recordingWatchdogProvider); }, parent)
{
}

} // namespace zv
