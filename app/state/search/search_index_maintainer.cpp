/*
 * Keeps the search index of each playlist built in the background and starts the device sync and
 * the favourites repair on timers. The provider body puts the active playlist first and starts a
 * sweep, which repairs old indexes once, then builds one playlist at a time and gives failed ones
 * a second try. A build that pauses calls resumeIndexAfter, whose single timer starts a whole new
 * sweep through the stored hook. Screens can also ask for one playlist through
 * ensureSearchIndexFor, which runs beside the sweep. These paths share the process-wide
 * MaintainerState, where a rising generation number makes an older sweep give way to a newer one.
 */
#include "state/search/search_index_maintainer.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "core/crash/scrub_secrets.h"
#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "core/reactive/view_ref.h"
#include "data/database/app_database.h"
#include "data/repositories/content_repository.h"
#include "data/sources/xtream_errors.h"
#include "state/active_content.h"
#include "state/catalogue_freshness.h"
#include "state/category_order.h"
#include "state/content_actions/item_actions.h"
#include "state/cross_device_history.h"
#include "state/cross_device_sync.h"
#include "state/favourites/favourite_channels.h"
#include "state/favourites_repair_placeholder.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_lists.h"
#include "state/maker_service.h"
#include "state/playlist_style.h"
#include "state/search/search_index_build.h"
#include "state/search/search_index_readiness.h"
#include "state/state_spine.h"

#include <cmath>

namespace zv {

namespace {

// Bounds how long a sweep waits for one playlist's repository, so a slow one cannot hold up those
// after it.
constexpr std::chrono::seconds kIndexRepoWait{30};
constexpr std::chrono::seconds kCompactAfter{120};
constexpr std::chrono::seconds kSyncStartAfter{40};
constexpr std::chrono::seconds kFavouritesRepairAfter{180};
constexpr std::chrono::seconds kResumeExtra{30};
constexpr std::chrono::seconds kResumeAtLeast{60};
constexpr std::chrono::hours kEnsuredAge{12};
// 900 MB counted as 900 × 1,048,576 bytes. The log line in hasRoomToIndex writes 900 as a literal,
// so change both together.
constexpr qint64 kIndexRoomFloorBytes = 943'718'400;

// Process-wide, as the builds are: one sweep hook and one resume timer at a time.
struct MaintainerState
{
    // Raised by each startSweep. A sweep carries the number it was started with and stops once the
    // two differ.
    int generation = 0;
    // Empty while no provider body with playlists is live; resumeIndexAfter then does nothing.
    std::function<void()> sweepHook;
    Clock *hookClock = nullptr;
    std::unique_ptr<ClockTimer> resumeTimer;
    // The moment the resume timer is due, on hookClock's monotonic scale. It lets a later request
    // see that an earlier resume is already planned.
    std::optional<qint64> resumePlannedMicros;
    // Playlist ids whose provider answered with a refusal. Sweeps skip them for the rest of the
    // process; only the test reset empties the set.
    QSet<QString> refusedLines;
    // Ids with an on-demand task under way, so repeated requests for one playlist do not start a
    // second task.
    QSet<QString> ensuring;
    int syncInvalidationRuns = 0;
};

MaintainerState &state()
{
    // Never destroyed: its timer and hook must not outlive the application object at exit.
    static MaintainerState *s = new MaintainerState;
    return *s;
}

// Answers false only when free space is known and below the floor. An unset source, a failed
// question or a negative answer counts as room, so a device that cannot report its storage still
// gets an index.
QCoro::Task<bool> hasRoomToIndex(Ref ref)
{
    qint64 free = -1;
    try {
        const FreeBytesSource source = ref.read(searchIndexFreeBytesProvider);
        if (source) {
            auto asking = source();
            free = co_await std::move(asking);
        }
    } catch (...) {
        co_return true;
    }
    // The floor itself passes: 943,718,400 free bytes go on, one byte less stops.
    if (free < 0 || free >= kIndexRoomFloorBytes)
        co_return true;
    searchIndexLog(QStringLiteral("SEARCHINDEX standing down — only %1 MB free on internal storage, need %2 MB so an app "
                                  "update can still install")
                       .arg(roundedMegabytes(free))
                       .arg(900));
    co_return false;
}

// Clears rows and bookkeeping of the given playlists, guarded by one preference flag for all of
// them. Errors are logged and swallowed, so the sweep goes on to its builds either way.
QCoro::Task<void> repairIndexesOnce(Ref ref, std::shared_ptr<AppDatabase> db, QStringList ids)
{
    PreferencesStore *prefs = ref.read(preferencesStoreProvider);
    if (prefs && prefs->getBool(kSearchIndexRepairKey).value_or(false))
        co_return;
    try {
        for (const QString &id : ids) {
            auto clearing = db->searchIndexClear(id);
            co_await std::move(clearing);
            // Kinds 0, 1 and 2 each have a done key of their own, so all three are reset along
            // with the rows.
            for (int kind = 0; kind < 3; ++kind) {
                auto done = db->putCache(SearchIndexKeys::done(id, kind), QStringLiteral("[]"));
                co_await std::move(done);
            }
            auto full = db->putCache(SearchIndexKeys::full(id), QStringLiteral("0"));
            co_await std::move(full);
            auto ver = db->putCache(SearchIndexKeys::ver(id), QString());
            co_await std::move(ver);
        }
        // Set only after every id went through. A failure halfway leaves the flag unset, and the
        // next sweep repeats the whole repair, which does no harm to ids already cleared.
        if (prefs)
            prefs->setBool(kSearchIndexRepairKey, true);
        searchIndexLog(QStringLiteral("SEARCHINDEX repaired: cleared %1 index(es) written by the withdrawn sweep").arg(ids.size()));
    } catch (...) {
        searchIndexLog(QStringLiteral("SEARCHINDEX repair failed: %1").arg(searchIndexErrorText(std::current_exception())));
    }
}

QCoro::Task<void> compactLater(std::shared_ptr<AppDatabase> db, Clock *clock)
{
    try {
        auto waiting = clock->sleep(kCompactAfter);
        co_await std::move(waiting);
        // The task keeps the database object alive during the two-minute wait, but it may have
        // been closed meanwhile, so this is asked after the sleep.
        if (db->isClosed())
            co_return;
        auto compacting = db->compactIfBloated();
        const qint64 returned = co_await std::move(compacting);
        if (returned > 0)
            searchIndexLog(QStringLiteral("SEARCHINDEX compacted the database — returned %1 MB to the device").arg(roundedMegabytes(returned)));
    } catch (...) {
    }
}

// Adding one gives watchers of the tick a changed value after a build. It runs as maybeBuild's
// onBuilt callback, so errors are kept from travelling back into the build.
void raiseCatalogueTick(const Ref &ref)
{
    try {
        ref.set(catalogueRefreshTickProvider, ref.read(catalogueRefreshTickProvider) + 1);
    } catch (...) {
    }
}

// True when the playlist needs no further attempt in this sweep.
QCoro::Task<bool> buildOne(Ref ref, std::shared_ptr<AppDatabase> db, QString id)
{
    if (state().refusedLines.contains(id))
        co_return true;
    // Must come before the readiness check: reopening changes what that check finds, and a folder
    // shown again would otherwise wait behind an index still counted as ready.
    auto reopening = reopenIfShown(ref, db, id);
    co_await std::move(reopening);
    auto checking = searchIndexReady(db, id);
    if (co_await std::move(checking))
        co_return true;
    try {
        // The repository family keeps its members, so the wait itself holds nothing alive.
        Clock *clock = ref.read(searchIndexClockProvider);
        auto waiting = ref.read(contentRepoForPlaylistProvider(id).future(), kIndexRepoWait, *clock);
        const std::shared_ptr<ContentRepository> repo = co_await std::move(waiting);
        // No repository counts as settled, so the playlist does not go on the retry list.
        if (!repo) {
            searchIndexLog(QStringLiteral("SEARCHINDEX %1 — no catalogue repo (m3u?), skipping").arg(id));
            co_return true;
        }
        auto hiding = hiddenFoldersOf(ref, id);
        HiddenFolders hidden = co_await std::move(hiding);
        // A pause reaches resumeIndexAfter through the resume argument and also comes back as
        // false, so the playlist is tried again at the end of this sweep as well.
        auto building = maybeBuild(db, repo, id, std::move(hidden), &resumeIndexAfter, [ref] { raiseCatalogueTick(ref); },
                                   searchIndexBuildEnv(ref));
        const bool answer = co_await std::move(building);
        co_return answer;
    } catch (const XtreamException &e) {
        // A refusal is final for this process, so it returns true to keep the playlist off the
        // retry list. Other provider errors return false and get the second try.
        if (e.kind() == XtreamErrorKind::refused) {
            state().refusedLines.insert(id);
            searchIndexLog(QStringLiteral("SEARCHINDEX %1 REFUSED by the provider — not retrying").arg(id));
            co_return true;
        }
        // Error texts can carry the playlist's credentials, so they are scrubbed before they reach
        // the log.
        searchIndexLog(QStringLiteral("SEARCHINDEX %1 skipped: %2").arg(id, scrubSecrets(e.toString())));
        co_return false;
    } catch (...) {
        searchIndexLog(QStringLiteral("SEARCHINDEX %1 skipped: %2").arg(id, scrubSecrets(searchIndexErrorText(std::current_exception()))));
        co_return false;
    }
}

// Works through the playlists one after another, then once more through those that answered false.
// A newer generation or a lack of storage ends the whole sweep, not just the current playlist.
QCoro::Task<void> sweepAll(Ref ref, QStringList order, int generation)
{
    try {
        const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
        // Awaited before any build, since the repair clears rows and would wipe what a build had
        // just written.
        auto repairing = repairIndexesOnce(ref, db, order);
        co_await std::move(repairing);
        // Detached because it sleeps for two minutes first; awaiting it would hold back every
        // build.
        detail::detachTask(compactLater(db, ref.read(searchIndexClockProvider)), "search index compaction");
        searchIndexLog(QStringLiteral("SEARCHINDEX sweep starting — %1 playlist(s)").arg(order.size()));

        QStringList retry;
        for (const QString &id : order) {
            // Checked between playlists only. If sweep 4 is building its second playlist when
            // sweep 5 starts, it finishes that one and returns before the third.
            if (generation != state().generation)
                co_return;
            // Asked again before each playlist, because the builds themselves use up storage.
            auto room = hasRoomToIndex(ref);
            if (!co_await std::move(room))
                co_return;
            auto building = buildOne(ref, db, id);
            if (!co_await std::move(building))
                retry.append(id);
        }
        if (!retry.isEmpty())
            searchIndexLog(QStringLiteral("SEARCHINDEX retrying %1 playlist(s) that failed while startup was settling").arg(retry.size()));
        for (const QString &id : retry) {
            if (generation != state().generation)
                co_return;
            auto room = hasRoomToIndex(ref);
            if (!co_await std::move(room))
                co_return;
            // The answer is dropped on purpose: one retry per sweep is the limit.
            auto building = buildOne(ref, db, id);
            co_await std::move(building);
        }
        searchIndexLog(QStringLiteral("SEARCHINDEX sweep finished"));
    } catch (...) {
        searchIndexLog(QStringLiteral("SEARCHINDEX sweep aborted: %1").arg(searchIndexErrorText(std::current_exception())));
    }
}

void startSweep(Ref ref, QStringList order)
{
    // The number is raised before the task is created, so an older sweep sees it at its next
    // check.
    const int generation = ++state().generation;
    detail::detachTask(sweepAll(std::move(ref), std::move(order), generation), "search index sweep");
}

QCoro::Task<void> reopenShownFolders(Ref ref, QStringList order)
{
    try {
        const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
        for (const QString &id : order) {
            auto reopening = reopenIfShown(ref, db, id);
            // Only playlists whose index was really reopened are rebuilt, so a change of hidden
            // folders costs the others no build.
            if (co_await std::move(reopening))
                ensureSearchIndexFor(ref, id);
        }
    } catch (...) {
    }
}

// Builds one playlist on demand and then stamps its ensured key, which holds off further on-demand
// attempts for 12 hours.
QCoro::Task<void> ensureTask(Ref ref, QString playlistId)
{
    // Shared with the resume callback, which the build calls. Only a stamp that is still fresh or
    // a paused build turns it off; after a pause the key stays unwritten, so the next request may
    // try again.
    const auto stamp = std::make_shared<bool>(true);
    std::shared_ptr<AppDatabase> db;
    Clock *clock = &systemClock();
    try {
        clock = ref.read(searchIndexClockProvider);
        db = ref.read(appDatabaseProvider);
        auto reading = db->getCache(SearchIndexKeys::ensured(playlistId), kEnsuredAge);
        const std::optional<QString> ensured = co_await std::move(reading);
        if (ensured && !ensured->isEmpty()) {
            *stamp = false;
        } else {
            auto room = hasRoomToIndex(ref);
            if (co_await std::move(room)) {
                auto waiting = ref.read(contentRepoForPlaylistProvider(playlistId).future());
                const std::shared_ptr<ContentRepository> repo = co_await std::move(waiting);
                if (repo) {
                    auto hiding = hiddenFoldersOf(ref, playlistId);
                    HiddenFolders hidden = co_await std::move(hiding);
                    auto building = maybeBuild(
                        db, repo, playlistId, std::move(hidden),
                        [stamp](std::chrono::microseconds wait) {
                            *stamp = false;
                            // The timer set here starts a full sweep, not just this playlist.
                            resumeIndexAfter(wait);
                        },
                        {}, searchIndexBuildEnv(ref));
                    co_await std::move(building);
                }
            }
        }
    } catch (...) {
        // The on-demand task reports nothing.
    }
    // Stands after the try block because C++ allows no co_await inside a catch handler. The
    // database is null when reading its provider failed, and then there is nowhere to write.
    if (*stamp && db) {
        try {
            auto writing = db->putCache(SearchIndexKeys::ensured(playlistId), QString::number(clock->nowMs()));
            co_await std::move(writing);
        } catch (...) {
        }
    }
    // Both try blocks swallow every error, so each path gets here. An id left in the set would
    // block later requests for that playlist.
    state().ensuring.remove(playlistId);
}

void invalidateAfterSync(const Ref &ref, const CrossDeviceSync &engine)
{
    ++state().syncInvalidationRuns;
    // Each invalidation is guarded on its own, so one that throws does not keep the remaining
    // lists from being refreshed.
    const auto attempt = [](auto &&step) {
        try {
            step();
        } catch (...) {
        }
    };
    // History is reread only when the sync took entries away.
    if (engine.lastRemovedCount() > 0)
        attempt([&] { ref.invalidate(crossDeviceHistoryProvider); });
    // The home rows and the film and series favourites join this list when they exist.
    attempt([&] { ref.invalidate(favouriteChannelsProvider); });
    attempt([&] { ref.invalidate(hiddenChannelsProvider); });
    attempt([&] { ref.invalidate(hiddenLiveCategoriesProvider); });
    attempt([&] { ref.invalidate(hiddenVodCategoriesProvider); });
    attempt([&] { ref.invalidate(hiddenSeriesCategoriesProvider); });
    attempt([&] { ref.invalidate(categoryOrderProvider); });
    attempt([&] { ref.invalidate(liveChannelsProvider); });
    attempt([&] { ref.invalidate(playlistColourOverridesProvider); });
    attempt([&] { ref.invalidate(playlistIconOverridesProvider); });
    attempt([&] { ref.invalidate(isFavouriteProvider); });
}

QCoro::Task<void> firstSyncPass(std::shared_ptr<CrossDeviceSync> engine, std::shared_ptr<AppDatabase> db,
                                std::shared_ptr<ZelvonetRepository> service)
{
    try {
        auto running = engine->run(db, service, true);
        const SyncOutcome outcome = co_await std::move(running);
        Q_UNUSED(outcome) // the home rows it would refresh do not exist yet
    } catch (...) {
    }
}

// The dispose step's share of one body run: its one-shots and its change listener.
struct BodyRun
{
    explicit BodyRun(Clock &clock) : syncStart(clock), favouritesRepair(clock) {}
    ClockTimer syncStart;
    ClockTimer favouritesRepair;
    QMetaObject::Connection syncListener;
};

void startSync(const Ref &ref, BodyRun &run)
{
    try {
        const std::shared_ptr<AppDatabase> db = ref.read(appDatabaseProvider);
        const std::shared_ptr<ZelvonetRepository> service = ref.read(zelvonetRepositoryProvider);
        const std::shared_ptr<CrossDeviceSync> engine = ref.read(crossDeviceSyncProvider);
        // Once per container's engine; each run of the body keeps one listener of its own, so
        // they never pile up.
        const bool first = !engine->watching();
        // The flag is read before watching starts and used again below, so a later body run adds
        // only its listener, with no second watch or first pass.
        if (first)
            engine->startWatching(db, service);
        QObject::disconnect(run.syncListener);
        // The connection belongs to the engine's own signal; a strong pointer in the lambda would
        // make the engine keep itself alive.
        const std::weak_ptr<CrossDeviceSync> weak = engine;
        run.syncListener = QObject::connect(&engine->changed(), &ObservableBase::changed, &engine->changed(), [ref, weak] {
            if (const std::shared_ptr<CrossDeviceSync> live = weak.lock())
                invalidateAfterSync(ref, *live);
        });
        // Started after the listener is connected, so changes made by the first pass are noticed.
        if (first)
            detail::detachTask(firstSyncPass(engine, db, service), "first sync pass");
    } catch (...) {
    }
}

} // namespace

// Plans one new sweep after a pause. Requests from several playlists share the timer, and the
// earliest one wins.
void resumeIndexAfter(std::chrono::microseconds wait)
{
    MaintainerState &s = state();
    if (!s.sweepHook || !s.hookClock)
        return;
    // A wait of 10 s gives 40 s and is raised to 60 s; a wait of 5 minutes becomes 5 minutes 30
    // seconds.
    const std::chrono::microseconds delay = std::max<std::chrono::microseconds>(wait + kResumeExtra, kResumeAtLeast);
    const qint64 target = s.hookClock->monotonicMicros() + delay.count();
    // An active timer due sooner or at the same moment already covers this request.
    if (s.resumeTimer && s.resumeTimer->isActive() && s.resumePlannedMicros && *s.resumePlannedMicros <= target)
        return;
    // A timer is bound to the clock it was made with, so a changed hook clock needs a new one.
    if (!s.resumeTimer || &s.resumeTimer->clock() != s.hookClock)
        s.resumeTimer = std::make_unique<ClockTimer>(*s.hookClock);
    s.resumeTimer->cancel();
    s.resumePlannedMicros = target;
    s.resumeTimer->start(delay, [] {
        MaintainerState &now = state();
        // Cleared before the hook runs, because the sweep it starts may plan the next resume.
        now.resumePlannedMicros.reset();
        if (now.sweepHook)
            now.sweepHook();
    });
    // duration_cast cuts down to whole minutes, so 90 s is logged as 1m.
    searchIndexLog(QStringLiteral("SEARCHINDEX paused — carrying on in %1m").arg(std::chrono::duration_cast<std::chrono::minutes>(delay).count()));
}

// Returns at once and reports no result. Empty ids, running builds and playlists already being
// ensured are left alone.
void ensureSearchIndexFor(Ref ref, QString playlistId)
{
    if (playlistId.isEmpty() || searchIndexBuilding(playlistId))
        return;
    if (state().ensuring.contains(playlistId))
        return;
    // Marked before the task is created: a QCoro task starts running immediately and might remove
    // its id before a later insert, which would then stay for good.
    state().ensuring.insert(playlistId);
    detail::detachTask(ensureTask(std::move(ref), std::move(playlistId)), "search index on demand");
}

// Leaves the generation counting on, so a sweep left over from an earlier test can never match the
// number of a new one.
void resetSearchIndexMaintainerForTests()
{
    MaintainerState &s = state();
    s.sweepHook = nullptr;
    s.hookClock = nullptr;
    s.resumeTimer.reset();
    s.resumePlannedMicros.reset();
    s.refusedLines.clear();
    s.ensuring.clear();
    s.syncInvalidationRuns = 0;
}

int searchIndexSyncInvalidationRuns()
{
    return state().syncInvalidationRuns;
}

const Provider<std::monostate> searchIndexMaintainerProvider =
    Provider<std::monostate>([](Ref &ref) {
        // Joining the ids into one string means the body reruns when playlists are added, removed
        // or reordered, but not when another field such as the name changes.
        const QString joined = ref.watch(playlistsProvider.select([](const AsyncValue<QList<Playlist>> &list) {
            QStringList ids;
            if (const QList<Playlist> *rows = list.valueOrNull())
                for (const Playlist &p : *rows)
                    ids.append(p.id);
            return ids.join(u'|');
        }));
        // Without playlists there is no sweep, hook or timer; the watch above reruns the body once
        // ids arrive.
        if (joined.isEmpty())
            return std::monostate{};

        const QStringList ids = joined.split(u'|');
        const QString activeId = ref.watch(activePlaylistProvider.select([](const AsyncValue<std::optional<Playlist>> &active) {
            const std::optional<Playlist> *row = active.valueOrNull();
            return row && *row ? (*row)->id : QString();
        }));
        // The active playlist goes first and the rest keep their order: a, b, c with c active
        // gives c, a, b. An active id missing from the list is ignored.
        QStringList order;
        if (!activeId.isEmpty() && ids.contains(activeId))
            order.append(activeId);
        for (const QString &id : ids)
            if (id != activeId)
                order.append(id);

        Clock *clock = ref.read(searchIndexClockProvider);
        startSweep(ref, order);

        MaintainerState &s = state();
        s.sweepHook = [ref, order] { startSweep(ref, order); };
        s.hookClock = clock;

        const auto run = std::make_shared<BodyRun>(*clock);
        // Withdraws everything this run left in the shared state and stops its timers, so no
        // resume or sync fires with an outdated order.
        ref.onDispose([run] {
            MaintainerState &now = state();
            now.sweepHook = nullptr;
            if (now.resumeTimer)
                now.resumeTimer->cancel();
            now.resumePlannedMicros.reset();
            run->syncStart.cancel();
            run->favouritesRepair.cancel();
            QObject::disconnect(run->syncListener);
        });

        // Listened to, not watched: a change of hidden folders then reopens single indexes without
        // rerunning the body and its full sweep.
        ref.listen(hiddenRevisionProvider, [ref, order](const int *, const int &) {
            detail::detachTask(reopenShownFolders(ref, order), "search index reopen");
        });

        run->favouritesRepair.start(kFavouritesRepairAfter, [ref] { detail::detachTask(FavouritesRepair::runOnce(ref), "favourites repair"); });
        // The timer is a member of the BodyRun, so a strong pointer in its callback would make the
        // run hold itself.
        std::weak_ptr<BodyRun> weakRun = run;
        run->syncStart.start(kSyncStartAfter, [ref, weakRun] {
            if (const auto alive = weakRun.lock())
                startSync(ref, *alive);
        });
        return std::monostate{};
    }).named("searchIndexMaintainerProvider");

// Watching the provider is what sets its body going, so creating this object starts the
// maintenance.
SearchIndexMaintainerWatch::SearchIndexMaintainerWatch(QObject *parent)
    : ProviderKeeper([](ViewRef &ref) { ref.watch(searchIndexMaintainerProvider); }, parent)
{
}

} // namespace zv
