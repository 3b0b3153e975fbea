/*
 * Counts live channels, films and series per category and publishes the numbers to QML as streams.
 * A provider builder gathers its inputs into a run object and starts a detached coroutine, which
 * emits cached numbers first and fresher ones as the count proceeds. The film and series sweeps
 * leave hidden folders out up front, and a second provider layer subtracts folders hidden later
 * without a recount. The scope providers add up the cached results of several playlists and then
 * count the unfinished ones in turn. Disposal only sets a flag on the run, so the coroutines test
 * it after their waits before they emit.
 */
#include "state/catalog/catalogue_statistics.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/async/timeout.h"
#include "core/reactive/qml_holder_registry.h"
#include "data/database/app_database.h"
#include "data/repositories/content_repository.h"
#include "state/active_content.h"
#include "state/catalog/vod_repository.h"
#include "state/heartbeat.h"
#include "state/live/live_lists.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace zv {

using namespace std::chrono_literals;

namespace {

// Progress is emitted after steps 6, 12, 18 and so on, in the low-memory live count and in the
// sweeps alike.
constexpr int kSnapshotEvery = 6;
// Passed along when the scope count asks for a playlist's repository, so that one slow playlist
// can't hold up those after it for good.
constexpr std::chrono::milliseconds kRepoWait{15'000};
// Least time between two published sums while one playlist is being counted; the end of a playlist
// publishes regardless of it.
constexpr std::chrono::microseconds kScopePublishEvery{2'000'000};

// Whether the container of a build still exists: after it is gone nothing may touch the
// database it owned.
bool statsContainerAlive(const Ref &ref)
{
    // The clock provider serves only as a probe here: its value is dropped, and any exception from
    // the read is taken to mean that the container is gone.
    try {
        ref.read(catalogueStatsClockProvider);
        return true;
    } catch (...) {
        return false;
    }
}

// A failed read of the hidden folders counts as nothing hidden, so the callers go on with a count
// instead of failing.
QCoro::Task<HiddenByPlaylist> hiddenOrNone(Ref ref, QString baseKey)
{
    try {
        auto pending = ref.read(hiddenByPlaylistProvider(baseKey).future());
        HiddenByPlaylist hidden = co_await std::move(pending);
        co_return hidden;
    } catch (...) {
        co_return HiddenByPlaylist{};
    }
}

// --- live count ---

struct LiveCountRun
{
    explicit LiveCountRun(Ref r) : ref(std::move(r)) {}
    Ref ref;
    std::shared_ptr<ContentRepository> repo;
    std::shared_ptr<AppDatabase> db;
    QString playlistId;
    AdultVisibility visibility = AdultVisibility::hidden;
    QSet<QString> adultIds;
    bool strict = false;
    // Stream ids, as countsAsLiveChannel looks them up by streamId().
    QSet<QString> hiddenChannels;
    MemoryTier memory = MemoryTier::normal;
    Clock *clock = nullptr;
    // Set only when memory is not low, and moved out once by countLive, which dereferences it
    // without a test. It must therefore be filled before the coroutine starts.
    std::optional<QCoro::Task<QList<LiveChannel>>> fullList;
    // Set by the provider's dispose hook. The coroutine shares ownership of the run, so the flag
    // can still be read after the provider has let go of it.
    bool disposed = false;
};

// Divider entries are rows of the channel list that only carry a heading, so they would inflate
// the count.
bool countsAsLiveChannel(const LiveChannel &channel, const QSet<QString> &hiddenChannels)
{
    return !hiddenChannels.contains(channel.streamId()) && !isChannelDividerName(channel.name());
}

// The arguments are taken by value because a coroutine outlives the full expression that calls it;
// references could dangle across the wait. A failed write is swallowed: it costs only the cached
// copy, and countLive still publishes its numbers.
QCoro::Task<void> storeLiveResult(std::shared_ptr<AppDatabase> db, QString playlistId, qint64 total,
                                  QHash<QString, qint64> counts, QString mode)
{
    // The cache key is built from the playlist id, so without one there is nothing to file the
    // result under.
    if (playlistId.isEmpty())
        co_return;
    try {
        auto writing = db->putCache(catalogueStatsKey(playlistId, catalogueKindLive), encodeLiveCatalogueResult(total, counts, mode));
        co_await std::move(writing);
    } catch (...) {
    }
}

QCoro::Task<void> countLive(std::shared_ptr<LiveCountRun> run, StreamSink<CatalogueStats> sink)
{
    // Asked again after each wait, since the provider may have been disposed or rebuilt meanwhile,
    // and a stale run must not emit over a newer one.
    const auto gone = [&] { return run->disposed || !sink.isCurrent(); };
    const QString mode = catalogueModeName(run->visibility);
    QList<Category> categories;
    try {
        auto reading = run->repo->liveCategories();
        const QList<Category> all = co_await std::move(reading);
        categories = filterAdultCategories(all, run->visibility);
    } catch (...) {
        // A failed category list ends in empty statistics, not in a stream error.
        if (!gone())
            sink.add(CatalogueStats{});
        co_return;
    }
    if (gone())
        co_return;

    // The last stored result is shown at once, so the screen has numbers while the fresh count
    // runs.
    auto cached = readCachedCatalogueStats(run->db, catalogueKindLive, categories, run->playlistId, mode, run->clock->nowMs());
    const std::optional<CatalogueStats> stored = co_await std::move(cached);
    if (gone())
        co_return;
    if (stored)
        sink.add(*stored);

    CatalogueStats out;
    out.categories = categories;
    // With little memory the channels are fetched category by category, and each list is freed
    // before the next one is requested. Otherwise the one complete list is used.
    if (run->memory == MemoryTier::low) {
        bool failed = false;
        qint64 done = 0;
        for (const Category &category : std::as_const(categories)) {
            try {
                auto fetching = run->repo->liveStreams(category.categoryId(), ListOptions{.priority = FetchPriority::background});
                const QList<LiveChannel> list = co_await std::move(fetching);
                if (gone())
                    co_return;
                qint64 n = 0;
                for (const LiveChannel &channel : filterAdultChannels(list, run->visibility, run->adultIds, run->strict)) {
                    if (countsAsLiveChannel(channel, run->hiddenChannels))
                        ++n;
                }
                out.byCategory.insert(category.categoryId(), n);
                out.total += n;
            } catch (...) {
                if (gone())
                    co_return;
                // The failed category gets no entry and the loop goes on with the next. The flag
                // keeps the result from being marked complete, and so from being stored.
                failed = true;
            }
            // Failed categories advance the counter too. With 14 categories, snapshots go out
            // after 6 and 12. If a stored result exists, its totals stay on show and only the
            // progress moves, so the number doesn't fall back to a small partial sum.
            if (++done % kSnapshotEvery == 0) {
                CatalogueStats snapshot = stored ? *stored : out;
                snapshot.categories = categories;
                snapshot.complete = stored && stored->complete;
                snapshot.counted = done;
                sink.add(snapshot);
            }
        }
        out.complete = !failed;
    } else {
        try {
            auto waiting = std::move(*run->fullList);
            const QList<LiveChannel> all = co_await std::move(waiting);
            if (gone())
                co_return;
            for (const LiveChannel &channel : all) {
                if (!countsAsLiveChannel(channel, run->hiddenChannels))
                    continue;
                ++out.total;
                // A channel without a category adds to the total only, so the total can be larger
                // than the sum of byCategory.
                const QString categoryId = channel.categoryId().value_or(QString());
                if (!categoryId.isEmpty())
                    ++out.byCategory[categoryId];
            }
            out.complete = true;
        } catch (...) {
            if (gone())
                co_return;
            out.complete = false;
        }
    }
    out.counted = categories.size();
    // Only a complete count replaces the cached one; a partial count would otherwise be read back
    // later as the last full result.
    if (out.complete) {
        auto storing = storeLiveResult(run->db, run->playlistId, out.total, out.byCategory, mode);
        co_await std::move(storing);
        if (gone())
            co_return;
    }
    sink.add(out);
}

// --- film and series sweeps ---

struct SweepRun
{
    // The timer needs its clock at construction, which is why the clock is an argument while the
    // other fields are filled in by makeSweep.
    explicit SweepRun(Ref r, Clock &clock) : ref(std::move(r)), timer(clock) {}
    Ref ref;
    QString kind;
    QString baseKey;
    QString playlistId;
    std::shared_ptr<ContentRepository> repo;
    std::shared_ptr<AppDatabase> db;
    AdultVisibility visibility = AdultVisibility::hidden;
    QSet<QString> adultIds;
    MemoryTier memory = MemoryTier::normal;
    std::chrono::seconds listTtl{0};
    Clock *clock = nullptr;
    // Hidden categories this sweep left out; showing one again restarts it.
    QSet<QString> leftOut;
    // Restarts a paused sweep. It belongs to the run, so it ends with the run at the latest; the
    // dispose hook cancels it earlier.
    ClockTimer timer;
    bool disposed = false;
};

// Counts one playlist's films or series: reads the hidden folders, opens a walk over the remaining
// categories, shows cached numbers, then steps, saves and publishes. It ends in final statistics,
// in an error, or in a pause with a timer that starts a new sweep.
QCoro::Task<void> sweepVodLine(std::shared_ptr<SweepRun> run, StreamSink<CatalogueStats> sink)
{
    const auto gone = [&] { return run->disposed || !sink.isCurrent(); };
    auto readingHidden = hiddenOrNone(run->ref, run->baseKey);
    const HiddenByPlaylist hiddenSets = co_await std::move(readingHidden);
    if (gone())
        co_return;

    QList<Category> kept;
    std::shared_ptr<LineCount> walk;
    try {
        auto listing = categoriesToCount(run->repo, run->kind, run->visibility, run->memory);
        const QList<Category> categories = co_await std::move(listing);
        if (gone())
            co_return;
        // Hidden folders are split off before the walk opens, so no requests are spent on them.
        // Those present in the list are remembered in leftOut, which the listener in makeSweep
        // compares with later hidden sets.
        HiddenFolderSplit split = withoutHiddenFolders(categories, hiddenSets.forPlaylist(run->playlistId));
        run->leftOut.unite(split.hiddenPresent);
        kept = std::move(split.kept);
        LineCount::Setup setup;
        setup.categories = kept;
        setup.counter = categoryCounter(run->repo, run->listTtl, run->kind, run->visibility, run->adultIds, run->memory);
        setup.database = run->db;
        // Holds the run strongly. This makes no cycle, because the run has no pointer back to the
        // walk, which lives in this coroutine.
        setup.stopped = [run] { return run->disposed; };
        setup.kind = run->kind;
        setup.hiddenIds = run->leftOut;
        setup.visibility = run->visibility;
        setup.playlistId = run->playlistId;
        setup.clock = run->clock;
        auto opening = LineCount::open(std::move(setup));
        walk = co_await std::move(opening);
    } catch (...) {
        if (!gone())
            sink.add(CatalogueStats{});
        co_return;
    }
    if (gone())
        co_return;

    // Nothing is left to count, so the walk's own numbers are final and the cached result need not
    // be read.
    if (!walk->hasWork()) {
        auto flushing = walk->flush();
        co_await std::move(flushing);
        if (!gone())
            sink.add(walk->stats(kept));
        co_return;
    }

    const QString mode = catalogueModeName(run->visibility);
    auto cached = readCachedCatalogueStats(run->db, run->kind, kept, run->playlistId, mode, run->clock->nowMs());
    const std::optional<CatalogueStats> stored = co_await std::move(cached);
    if (gone())
        co_return;
    if (stored)
        sink.add(*stored);
    // Mixes two sources: totals come from the stored result if there is one, while the progress
    // always comes from the walk. With a stored total of 900 and a walk that has found 40 titles
    // in 6 categories, it shows 900 with 6 attempted.
    const auto snapshot = [&] {
        CatalogueStats s;
        if (stored) {
            s.total = stored->total;
            s.byCategory = stored->byCategory;
            s.complete = stored->complete;
        } else {
            s.total = walk->total();
            s.byCategory = walk->counts();
            s.complete = false;
        }
        s.categories = kept;
        s.counted = walk->attempted();
        return s;
    };
    // A walk that picks up earlier progress shows it right away instead of after the first six
    // steps.
    if (walk->resumed() && !walk->complete())
        sink.add(snapshot());

    // The error is kept for later because co_await is not allowed inside a catch handler, and the
    // counts gathered so far must be flushed before the error is reported.
    std::exception_ptr error;
    try {
        int steps = 0;
        while (!gone()) {
            auto stepping = walk->next();
            const bool more = co_await std::move(stepping);
            // The walk returns false both at its end and when it pauses; paused() tells the two
            // apart after the loop.
            if (!more || gone())
                break;
            if (++steps % kSnapshotEvery == 0) {
                sink.add(snapshot());
                if (gone())
                    break;
            }
            auto saving = walk->saveIfDue();
            co_await std::move(saving);
        }
    } catch (...) {
        error = std::current_exception();
    }
    // Once the container is gone its database is closing: what is unsaved is counted again.
    if (!statsContainerAlive(run->ref))
        co_return;
    // Runs before the gone() test on purpose: a sweep cut short by a rebuild still saves what it
    // has counted, as long as the container exists.
    auto flushing = walk->flush();
    co_await std::move(flushing);
    if (gone())
        co_return;
    if (error) {
        sink.addError(error);
        co_return;
    }
    // A paused walk is not an error. The partial numbers are shown and the provider is invalidated
    // after a delay, which builds a new run and a new sweep.
    if (walk->paused()) {
        sink.add(snapshot());
        // The timer is a member of the run, so a strong pointer in its callback would make the run
        // keep itself alive.
        const std::weak_ptr<SweepRun> weak = run;
        run->timer.start(catalogueResumeDelay(run->repo->backgroundResumeIn()), [weak] {
            if (const auto r = weak.lock(); r && !r->disposed)
                r->ref.invalidateSelf();
        });
        co_return;
    }
    sink.add(walk->stats(kept));
}

// Builds the sweep provider for one kind. The watched values restart the whole sweep when they
// change; the database is only read, and the hidden folders are only listened to.
StreamProvider<CatalogueStats> makeSweep(QString kind, QString baseKey)
{
    return StreamProvider<CatalogueStats>([kind, baseKey](Ref &ref, StreamSink<CatalogueStats> sink) {
        const std::optional<QString> playlistId = ref.watch(vodPlaylistIdProvider);
        const std::shared_ptr<ContentRepository> repo = ref.watch(vodRepoProvider);
        if (!playlistId || playlistId->isEmpty() || !repo)
            return; // stays loading
        Clock *clock = ref.watch(catalogueStatsClockProvider);
        auto run = std::make_shared<SweepRun>(ref, *clock);
        run->kind = kind;
        run->baseKey = baseKey;
        run->playlistId = *playlistId;
        run->repo = repo;
        run->db = ref.read(appDatabaseProvider);
        run->visibility = ref.watch(adultVisibilityProvider);
        // Empty while the ids are still loading. Since the provider is watched, their arrival
        // rebuilds the sweep with the real set.
        run->adultIds = ref.watch(adultCategoryIdsProvider).valueOr({});
        run->memory = ref.watch(catalogueMemoryTierProvider);
        run->listTtl = listTtlFor(ref.watch(catalogRefreshProvider));
        run->clock = clock;
        // This closure also keeps the run alive after the coroutine has ended. The listener and
        // the timer callback hold weak pointers, so without it a paused sweep would lose its
        // timer.
        ref.onDispose([run] {
            run->disposed = true;
            run->timer.cancel();
        });
        // Listens instead of watching, because hiding one more folder needs no recount. With
        // leftOut {a, b}, a new hidden set {a, b, c} changes nothing, while {a} shows b again and
        // restarts the sweep, as b was never counted.
        ref.listen(hiddenByPlaylistProvider(baseKey), [weak = std::weak_ptr<SweepRun>(run)](const AsyncValue<HiddenByPlaylist> *,
                                                                                             const AsyncValue<HiddenByPlaylist> &next) {
            const auto r = weak.lock();
            if (!r || r->disposed || r->leftOut.isEmpty() || !next.valueOrNull())
                return;
            const QSet<QString> &hidden = next.valueOrNull()->forPlaylist(r->playlistId);
            for (const QString &id : std::as_const(r->leftOut)) {
                if (!hidden.contains(id)) {
                    r->ref.invalidateSelf();
                    return;
                }
            }
        });
        // The builder must return at once, so the sweep runs detached and reports through the
        // sink.
        detail::detachTask(sweepVodLine(run, sink), "catalogue sweep");
    });
}

// --- totals across playlists ---

struct ScopeRun
{
    explicit ScopeRun(Ref r) : ref(std::move(r)) {}
    Ref ref;
    QString kind;
    QString baseKey;
    QStringList ids;
    AdultVisibility visibility = AdultVisibility::hidden;
    // The state at build time, which decides whether counting starts at all. During the count
    // somethingPlaying asks afresh.
    bool playing = false;
    MemoryTier memory = MemoryTier::normal;
    std::chrono::seconds listTtl{0};
    std::shared_ptr<AppDatabase> db;
    Clock *clock = nullptr;
    bool halted = false;
};

// If the state can't be read, the answer is true, so that in doubt the background count stops.
bool somethingPlaying(const Ref &ref)
{
    try {
        return ref.read(nowWatchingProvider).has_value();
    } catch (...) {
        return true;
    }
}

// Counts one playlist; `onEvent` hears of every save and of the end.
QCoro::Task<void> countPlaylistNow(std::shared_ptr<ScopeRun> run, QString playlistId, QSet<QString> hiddenIds,
                                   std::function<bool()> stop, std::function<QCoro::Task<void>()> onEvent)
{
    if (run->memory == MemoryTier::low)
        co_return;
    std::shared_ptr<LineCount> walk;
    QList<Category> kept;
    std::shared_ptr<ContentRepository> repo;
    try {
        auto pending = run->ref.read(contentRepoForPlaylistProvider(playlistId).future(), kRepoWait, *run->clock);
        repo = co_await std::move(pending);
        // A repository that is pausing background work is skipped. No event is raised, so the
        // caller doesn't sum the cache again for it.
        if (stop() || !repo || repo->backgroundPause())
            co_return;
        const QSet<QString> adultIds = run->ref.read(adultCategoryIdsProvider).valueOr({});
        auto listing = categoriesToCount(repo, run->kind, run->visibility, run->memory);
        const QList<Category> categories = co_await std::move(listing);
        if (stop())
            co_return;
        kept = withoutHiddenFolders(categories, hiddenIds).kept;
        LineCount::Setup setup;
        setup.categories = kept;
        setup.counter = categoryCounter(repo, run->listTtl, run->kind, run->visibility, adultIds, run->memory);
        setup.database = run->db;
        setup.stopped = stop;
        setup.kind = run->kind;
        setup.hiddenIds = withoutHiddenFolders(categories, hiddenIds).hiddenPresent;
        setup.visibility = run->visibility;
        setup.playlistId = playlistId;
        setup.clock = run->clock;
        auto opening = LineCount::open(std::move(setup));
        walk = co_await std::move(opening);
    } catch (...) {
        // Up to this point nothing has been counted, so the playlist is given up quietly and stays
        // unfinished in the sum.
        co_return;
    }
    try {
        while (!stop()) {
            auto stepping = walk->next();
            const bool more = co_await std::move(stepping);
            if (!more)
                break;
            auto saving = walk->saveIfDue();
            // The caller sums from the cache, so an event makes sense only after a real save;
            // before it the sum would come out unchanged.
            const bool saved = co_await std::move(saving);
            if (saved && !stop()) {
                auto telling = onEvent();
                co_await std::move(telling);
            }
            // A zero wait between steps lets other work in during a long walk.
            auto yielding = timerWait(0ms);
            co_await std::move(yielding);
        }
    } catch (...) {
    }
    // Reached after a failed step too: the counts before the failure are still saved, but only
    // while the container, and with it the database, exists.
    if (!statsContainerAlive(run->ref))
        co_return;
    auto flushing = walk->flush();
    co_await std::move(flushing);
    auto telling = onEvent();
    co_await std::move(telling);
}

// Publishes the sum of what is cached, then counts the unfinished playlists one after another and
// publishes again as their saved results grow.
QCoro::Task<void> scopeTotals(std::shared_ptr<ScopeRun> run, StreamSink<CatalogueScope> sink)
{
    const auto halted = [&] { return run->halted || !sink.isCurrent(); };
    auto readingHidden = hiddenOrNone(run->ref, run->baseKey);
    const HiddenByPlaylist hidden = co_await std::move(readingHidden);
    if (halted())
        co_return;
    auto summing = sumCachedCatalogueTotals(run->db, run->kind, run->ids, hidden, run->visibility, run->clock->nowMs());
    const CatalogueScopeSum first = co_await std::move(summing);
    if (halted())
        co_return;
    sink.add(first.scope);
    // During playback or with little memory the cached sum is all there is; no playlist is
    // counted.
    if (run->playing || run->memory == MemoryTier::low)
        co_return;

    qint64 stopwatch = run->clock->monotonicMicros();
    // Reads the cache again instead of adding up in memory, so the sum follows the same rules as
    // the first one. The halt test comes after the wait, since the run may have ended during the
    // read.
    const auto publish = [run, sink, hidden]() -> QCoro::Task<void> {
        auto again = sumCachedCatalogueTotals(run->db, run->kind, run->ids, hidden, run->visibility, run->clock->nowMs());
        const CatalogueScopeSum sum = co_await std::move(again);
        if (!run->halted && sink.isCurrent())
            sink.add(sum.scope);
    };
    for (const QString &id : first.unfinished) {
        if (halted() || somethingPlaying(run->ref))
            co_return;
        int events = 0;
        const std::function<bool()> stop = [run, sink] { return run->halted || !sink.isCurrent() || somethingPlaying(run->ref); };
        // The references to events and stopwatch point into this coroutine's frame. They stay
        // valid because countPlaylistNow is awaited before the loop body ends; it must not be
        // detached.
        const std::function<QCoro::Task<void>()> onEvent = [&events, &stopwatch, run, publish]() -> QCoro::Task<void> {
            ++events;
            const qint64 now = run->clock->monotonicMicros();
            // With the last publication at 10.0 s, a save at 11.5 s is passed over and one at 12.1
            // s publishes and resets the mark.
            if (now - stopwatch >= kScopePublishEvery.count()) {
                stopwatch = now;
                auto publishing = publish();
                co_await std::move(publishing);
            }
        };
        auto counting = countPlaylistNow(run, id, hidden.forPlaylist(id), stop, onEvent);
        co_await std::move(counting);
        // No event means that the playlist was skipped or failed early, so the cache holds nothing
        // new. Otherwise the end is published without waiting for the interval.
        if (events > 0 && !halted()) {
            stopwatch = run->clock->monotonicMicros();
            auto publishing = publish();
            co_await std::move(publishing);
        }
    }
}

StreamProvider<CatalogueScope> makeScope(QString kind, QString baseKey, const Provider<AsyncValue<CatalogueStats>> &stats)
{
    return StreamProvider<CatalogueScope>([kind, baseKey, stats](Ref &ref, StreamSink<CatalogueScope> sink) {
        // The value is not used. The watch rebuilds the scope whenever the statistics of the
        // playlist on screen change, so that its newly stored result enters the sum.
        ref.watch(stats);
        auto run = std::make_shared<ScopeRun>(ref);
        run->kind = kind;
        run->baseKey = baseKey;
        for (const QString &id : ref.watch(vodScopeIdsProvider)) {
            // Dropped here, as the length of this list becomes the number of lines that the
            // percentage is divided by.
            if (!id.isEmpty())
                run->ids.append(id);
        }
        run->visibility = ref.watch(adultVisibilityProvider);
        // Reduced to a yes or no, so switching from one title to another doesn't restart the
        // count, while starting or stopping playback does.
        run->playing = ref.watch(nowWatchingProvider.select([](const std::optional<NowWatching> &w) { return w.has_value(); }));
        // Watched only for the rebuild; scopeTotals reads the sets itself and waits for them.
        ref.watch(hiddenByPlaylistProvider(baseKey));
        run->memory = ref.watch(catalogueMemoryTierProvider);
        run->listTtl = listTtlFor(ref.watch(catalogRefreshProvider));
        run->db = ref.read(appDatabaseProvider);
        run->clock = ref.watch(catalogueStatsClockProvider);
        ref.onDispose([run] { run->halted = true; });
        detail::detachTask(scopeTotals(run, sink), "catalogue scope totals");
    });
}

// The categories cross over as a number only; QML gets the counts keyed by category id.
QVariantMap statsToQml(const CatalogueStats &stats)
{
    QVariantMap by;
    for (auto it = stats.byCategory.constBegin(); it != stats.byCategory.constEnd(); ++it)
        by.insert(it.key(), it.value());
    return QVariantMap{
        {QStringLiteral("total"), stats.total},
        {QStringLiteral("byCategory"), by},
        {QStringLiteral("complete"), stats.complete},
        {QStringLiteral("counted"), stats.counted},
        {QStringLiteral("categoryCount"), stats.categories.size()},
    };
}

} // namespace

// This specialization and the next must stand before the registry calls below, which would
// otherwise instantiate the general template first.
template<>
struct QmlValue<CatalogueStats>
{
    static QVariant convert(const CatalogueStats &stats) { return statsToQml(stats); }
};

template<>
struct QmlValue<CatalogueScope>
{
    static QVariant convert(const CatalogueScope &scope)
    {
        const std::optional<int> percent = scopePercent(scope);
        // A missing total or percent becomes an invalid QVariant, which QML sees as undefined.
        // That keeps an unknown total apart from a total of 0.
        return QVariantMap{
            {QStringLiteral("known"), scope.known},
            {QStringLiteral("lines"), scope.lines},
            {QStringLiteral("partial"), scope.partial},
            {QStringLiteral("total"), scope.total ? QVariant(*scope.total) : QVariant()},
            {QStringLiteral("percent"), percent ? QVariant(*percent) : QVariant()},
        };
    }
};

const Provider<Clock *> catalogueStatsClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("catalogueStatsClockProvider");

const AsyncProvider<CatalogueStats> liveCatalogueStatsProvider =
    StreamProvider<CatalogueStats>([](Ref &ref, StreamSink<CatalogueStats> sink) {
        const AsyncValue<std::shared_ptr<ContentRepository>> repo = ref.watch(contentRepoForActivePlaylistProvider);
        // On a reload that still carries the previous repository the count goes on with that one;
        // only a first load leaves the stream loading.
        if (repo.isLoading() && !repo.hasValue())
            return;
        auto run = std::make_shared<LiveCountRun>(ref);
        run->repo = repo.valueOr(nullptr);
        if (!run->repo) {
            sink.add(CatalogueStats{});
            return;
        }
        // Only the id is selected, so other changes to the active playlist don't start a recount.
        run->playlistId = ref.watch(activePlaylistProvider.select([](const AsyncValue<std::optional<Playlist>> &active) {
            return activePlaylistIdOf(active);
        }));
        run->db = ref.read(appDatabaseProvider);
        run->visibility = ref.watch(adultVisibilityProvider);
        run->adultIds = ref.watch(adultCategoryIdsProvider).valueOr({});
        run->strict = ref.watch(adultStrictProvider);
        run->hiddenChannels = ref.watch(hiddenChannelsProvider).toSet();
        run->memory = ref.watch(catalogueMemoryTierProvider);
        run->clock = ref.watch(catalogueStatsClockProvider);
        // Watched only when memory allows, because watching is what makes the full channel list
        // load. It has to happen before countLive is started.
        if (run->memory != MemoryTier::low)
            run->fullList.emplace(ref.watch(allChannelsForCategoryProvider(QString()).future()));
        ref.onDispose([run] { run->disposed = true; });
        detail::detachTask(countLive(run, sink), "live catalogue count");
    })
        .autoDispose()
        .named("liveCatalogueStatsProvider");

const AsyncProvider<CatalogueStats> movieCatalogueSweepProvider =
    makeSweep(catalogueKindMovie, hiddenVodCategoriesKey).autoDispose().named("movieCatalogueSweepProvider");
const AsyncProvider<CatalogueStats> seriesCatalogueSweepProvider =
    makeSweep(catalogueKindSeries, hiddenSeriesCategoriesKey).autoDispose().named("seriesCatalogueSweepProvider");

// Puts the current hidden folders over the sweep's result. A folder hidden during or after the
// sweep disappears from the numbers at once, without a new sweep.
const Provider<AsyncValue<CatalogueStats>> movieCatalogueStatsProvider =
    Provider<AsyncValue<CatalogueStats>>([](Ref &ref) {
        return visibleCatalogueStats(ref.watch(movieCatalogueSweepProvider), ref.watch(hiddenVodCategoriesProvider).toSet());
    })
        .autoDispose()
        .named("movieCatalogueStatsProvider");
const Provider<AsyncValue<CatalogueStats>> seriesCatalogueStatsProvider =
    Provider<AsyncValue<CatalogueStats>>([](Ref &ref) {
        return visibleCatalogueStats(ref.watch(seriesCatalogueSweepProvider), ref.watch(hiddenSeriesCategoriesProvider).toSet());
    })
        .autoDispose()
        .named("seriesCatalogueStatsProvider");

// makeScope copies the statistics provider while the globals are being initialized, so this
// definition must stay below that of movieCatalogueStatsProvider; the series pair has the same
// order.
const AsyncProvider<CatalogueScope> allPlaylistsMovieScopeProvider =
    makeScope(catalogueKindMovie, hiddenVodCategoriesKey, movieCatalogueStatsProvider).autoDispose().named("allPlaylistsMovieScopeProvider");
const AsyncProvider<CatalogueScope> allPlaylistsSeriesScopeProvider =
    makeScope(catalogueKindSeries, hiddenSeriesCategoriesKey, seriesCatalogueStatsProvider)
        .autoDispose()
        .named("allPlaylistsSeriesScopeProvider");

// With nothing hidden the value passes through untouched. Otherwise only the data is changed, and
// loading and error states are kept.
AsyncValue<CatalogueStats> visibleCatalogueStats(const AsyncValue<CatalogueStats> &value, const QSet<QString> &hiddenIds)
{
    if (hiddenIds.isEmpty())
        return value;
    return value.whenData([&](const CatalogueStats &stats) { return stats.withoutHidden(hiddenIds); });
}

// Takes the hidden folders off a cached total. A total of 100 with counts {a: 30, b: 20} and
// hidden {a, x} gives 70; x has no count and is ignored. The floor of 0 covers counts that add up
// to more than the total.
qint64 visibleCachedTotal(qint64 total, const QHash<QString, qint64> &counts, const QSet<QString> &hiddenIds)
{
    qint64 out = total;
    for (const QString &id : hiddenIds) {
        if (const auto it = counts.constFind(id); it != counts.constEnd())
            out -= it.value();
    }
    return std::max<qint64>(0, out);
}

std::optional<int> scopePercent(const std::optional<CatalogueScope> &scope)
{
    if (!scope || scope->lines <= 0 || scope->known >= scope->lines)
        return std::nullopt;
    const int p = static_cast<int>(std::floor((scope->known + scope->partial) * 100.0 / scope->lines));
    if (p < 1 || p > 99)
        return std::nullopt;
    return p;
}

// Adds 30 s to the provider's own wait, but never less than a minute in all: a wait of 10 s gives
// 60 s, a wait of 45 s gives 75 s.
std::chrono::microseconds catalogueResumeDelay(std::chrono::microseconds providerWait)
{
    return std::max<std::chrono::microseconds>(providerWait + 30s, 60s);
}

// Sums from the cache alone and never counts. A playlist with a current result is known; the
// others are listed as unfinished, yet an outdated result or saved progress still adds to the
// total.
QCoro::Task<CatalogueScopeSum> sumCachedCatalogueTotals(std::shared_ptr<AppDatabase> db, QString kind, QStringList playlistIds,
                                                        HiddenByPlaylist hidden, AdultVisibility visibility, qint64 nowMs)
{
    CatalogueScopeSum out;
    out.scope.lines = playlistIds.size();
    if (playlistIds.isEmpty())
        co_return out;
    const QString mode = catalogueModeName(visibility);
    bool contributed = false;
    qint64 total = 0;
    for (const QString &id : playlistIds) {
        const QSet<QString> &hiddenHere = hidden.forPlaylist(id);
        try {
            auto readingResult = db->getCache(catalogueStatsKey(id, kind), catalogueStatsMaxAge);
            const std::optional<QString> payload = co_await std::move(readingResult);
            if (const std::optional<StoredCatalogueResult> result = decodeCatalogueResult(payload, nowMs)) {
                total += visibleCachedTotal(result->total, result->by, hiddenHere);
                contributed = true;
                // Folders hidden since the count can be subtracted, but one left out of it and now
                // visible has no number to add. A result that left out {a, b} is stale once only a
                // is hidden.
                bool stale = result->mode != mode;
                for (const QString &left : result->hidden)
                    stale = stale || !hiddenHere.contains(left);
                // A count of another adult visibility is an estimate here: it adds to the total
                // but the playlist is counted again.
                if (stale)
                    out.unfinished.append(id);
                else
                    ++out.scope.known;
                continue;
            }
            // No stored result, so the playlist is unfinished whatever its progress says; the
            // progress only improves the estimate.
            out.unfinished.append(id);
            auto readingProgress = db->getCache(catalogueProgressKey(id, kind), catalogueStatsMaxAge);
            const std::optional<QString> progressPayload = co_await std::move(readingProgress);
            const std::optional<StoredCatalogueProgress> progress = decodeCatalogueProgress(progressPayload, mode, nowMs);
            if (progress && !progress->by.isEmpty()) {
                qint64 sum = 0;
                for (const qint64 n : progress->by)
                    sum += n;
                total += visibleCachedTotal(sum, progress->by, hiddenHere);
                contributed = true;
                const qint64 n = progress->by.size();
                // Share of the categories done: 30 of 120 gives 0.25. If the recorded number is
                // not larger than n, n + 1 stands in, so 8 of 0 gives 8/9. The cap of 0.99 keeps
                // an unfinished playlist from weighing as much as a known one.
                const qint64 d = n < progress->of ? progress->of : n + 1;
                out.scope.partial += std::clamp(double(n) / double(d), 0.0, 0.99);
            }
        } catch (...) {
            // The id may already have been added before the progress read failed; a second entry
            // would have the playlist counted twice.
            if (!out.unfinished.contains(id))
                out.unfinished.append(id);
        }
    }
    // Stays unset when no playlist had numbers, so that "not known yet" differs from a real total
    // of 0.
    if (contributed)
        out.scope.total = total;
    co_return out;
}

// Registers the film and series statistics with hidden folders taken off; the raw sweeps are not
// offered to views. The names are the keys by which QML finds the holders.
void registerCatalogueStatsQmlHolders()
{
    QmlHolderRegistry &registry = QmlHolderRegistry::instance();
    registry.add(QStringLiteral("liveCatalogueStatsProvider"), liveCatalogueStatsProvider);
    registry.add(QStringLiteral("movieCatalogueStatsProvider"), movieCatalogueStatsProvider);
    registry.add(QStringLiteral("seriesCatalogueStatsProvider"), seriesCatalogueStatsProvider);
    registry.add(QStringLiteral("allPlaylistsMovieScopeProvider"), allPlaylistsMovieScopeProvider);
    registry.add(QStringLiteral("allPlaylistsSeriesScopeProvider"), allPlaylistsSeriesScopeProvider);
}

} // namespace zv
