/*
 * Builds the catalogue repository of a playlist and rebuilds it when something it depends on
 * changes. The active-playlist provider and the per-id family both reduce the playlist to an
 * identity, then share one coroutine that tries a panel client first and an M3U address second.
 * Demo mode is a fallback of the active provider alone. The stored refresh choice sets how long a
 * panel's lists stay fresh, and the prefetch provider loads the category lists of whichever
 * repository is active.
 */
#include "state/active_content.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/ref.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/demo_content_repository.h"
#include "data/repositories/m3u_content_repository.h"
#include "state/state_spine.h"

#include <algorithm>

namespace zv {

// In hours the four choices are 6, 24, 48 and 168. The return after the switch gives a value
// outside the enum the daily lifetime.
std::chrono::seconds listTtlFor(CatalogRefresh refresh)
{
    switch (refresh) {
    case CatalogRefresh::automatic:
        return std::chrono::seconds(21'600);
    case CatalogRefresh::daily:
        return std::chrono::seconds(86'400);
    case CatalogRefresh::every2Days:
        return std::chrono::seconds(172'800);
    case CatalogRefresh::weekly:
        return std::chrono::seconds(604'800);
    }
    return std::chrono::seconds(86'400);
}

CatalogRefreshNotifier::CatalogRefreshNotifier(PreferencesStore &prefs)
    : Notifier(CatalogRefresh::daily)
    , m_prefs(prefs)
{
    // Only 0 to 3 map to a choice; a missing value or one such as 4 leaves the daily default from
    // the initialiser.
    const std::optional<qint64> stored = m_prefs.getInt(key);
    if (stored && *stored >= 0 && *stored <= 3)
        setState(CatalogRefresh(*stored));
}

void CatalogRefreshNotifier::set(CatalogRefresh refresh)
{
    if (refresh == state())
        return;
    // The state changes before the write, so watchers see the new choice without depending on the
    // store.
    setState(refresh);
    m_prefs.setInt(key, int(refresh));
}

const Provider<PreferencesStore *> preferencesStoreProvider =
    Provider<PreferencesStore *>([](Ref &) { return &PreferencesStore::instance(); }).named("preferencesStoreProvider");

const NotifierProvider<CatalogRefreshNotifier> catalogRefreshProvider = NotifierProvider<CatalogRefreshNotifier>([](Ref &ref) {
                                                                            return std::make_unique<CatalogRefreshNotifier>(
                                                                                *ref.watch(preferencesStoreProvider));
                                                                        }).named("catalogRefreshProvider");

const SettableProvider<bool> demoModeProvider = SettableProvider<bool>(false).named("demoModeProvider");

namespace {

// The repository borrows the database; the holder keeps them alive together.
template<typename R>
std::shared_ptr<ContentRepository> owning(R *repository, std::shared_ptr<AppDatabase> db)
{
    // The deleter captures the database, so the repository is destroyed first and the database
    // reference is released only afterwards.
    return std::shared_ptr<ContentRepository>(repository, [db = std::move(db)](ContentRepository *r) { delete r; });
}

std::shared_ptr<ContentRepository> demoOrNone(Ref &ref, bool demo)
{
    if (!demo)
        return nullptr;
    const auto db = ref.watch(appDatabaseProvider);
    return owning(new DemoContentRepository(*db), db);
}

} // namespace

namespace {

// Builds the catalogue of one playlist: a panel's repository over its client, else a plain M3U
// playlist's, else none. A build overtaken while the client was being made disposes that
// client and yields none; otherwise the client goes with the holder's value.
QCoro::Task<std::shared_ptr<ContentRepository>> repositoryOfPlaylist(Ref ref, Playlist playlist)
{
    // A read rather than a watch: a change of the playlist repository alone doesn't rebuild the
    // catalogue.
    const auto playlists = ref.read(playlistRepositoryProvider);
    auto building = playlists->buildXtreamApi(playlist);
    const std::shared_ptr<XtreamApi> api = co_await std::move(building);
    // The dispose hook is registered only further down, so a client that arrives after the build
    // was overtaken has to be disposed here by hand.
    if (!ref.isCurrent()) {
        if (api)
            api->dispose();
        co_return std::shared_ptr<ContentRepository>();
    }
    if (api) {
        const auto db = ref.watch(appDatabaseProvider);
        // Watched only on the panel path: picking another interval rebuilds a panel's repository
        // with the new lifetime, while an M3U repository takes no lifetime and stays as it is.
        const CatalogRefresh refresh = ref.watch(catalogRefreshProvider);
        // Ties the client to this build, so it is disposed when the provider rebuilds or goes
        // away, even if someone still holds the repository.
        ref.onDispose([api] { api->dispose(); });
        ContentRepository::Options options;
        options.listTtl = listTtlFor(refresh);
        co_return owning(new ContentRepository(api, *db, playlist.id, options), db);
    }

    auto reading = playlists->getCreds(playlist.id);
    const std::optional<XtreamCreds> creds = co_await std::move(reading);
    if (!ref.isCurrent())
        co_return std::shared_ptr<ContentRepository>();
    // Missing credentials, a missing address and one of blanks only all end as an empty string,
    // which means there is no catalogue.
    const QString url = creds ? creds->m3uUrl.value_or(QString()).trimmed() : QString();
    if (url.isEmpty())
        co_return std::shared_ptr<ContentRepository>();
    const auto db = ref.watch(appDatabaseProvider);
    // The prefix marks the repository's key as an M3U one: playlist id "7" gives "m3u:7", whereas
    // the panel path passes the bare id.
    co_return owning(new M3uContentRepository(*db, url, QStringLiteral("m3u:") + playlist.id), db);
}

// What a playlist's repository depends on, as for the active one: a rename changes nothing.
std::optional<QString> identityOfPlaylistIn(const AsyncValue<QList<Playlist>> &list, const QString &playlistId)
{
    // Both a list without a value and an id that is not in it give no identity, so the family
    // yields no repository in either case.
    const QList<Playlist> *playlists = list.valueOrNull();
    if (!playlists)
        return std::nullopt;
    for (const Playlist &p : *playlists) {
        if (p.id == playlistId)
            return activePlaylistIdentityOf(AsyncValue<std::optional<Playlist>>::data(p));
    }
    return std::nullopt;
}

} // namespace

const AsyncProvider<std::shared_ptr<ContentRepository>> contentRepoForActivePlaylistProvider =
    AsyncProvider<std::shared_ptr<ContentRepository>>([](Ref ref) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
        // Only the identity is watched; the full playlist is read below without a subscription. A
        // change that leaves the identity equal, such as a rename, therefore keeps the built
        // repository and its client.
        const std::optional<QString> identity = ref.watch(activePlaylistProvider.select(&activePlaylistIdentityOf));
        const bool demo = ref.watch(demoModeProvider);
        const AsyncValue<std::optional<Playlist>> active = ref.read(activePlaylistProvider);
        if (!identity || !active.valueOrNull() || !*active.valueOrNull())
            co_return demoOrNone(ref, demo);
        auto building = repositoryOfPlaylist(ref, **active.valueOrNull());
        std::shared_ptr<ContentRepository> repo = co_await std::move(building);
        // A null result can also mean that the build was overtaken. The demo catalogue stands in
        // only while this build is still current, so a stale one ends with none.
        if (!repo && ref.isCurrent())
            co_return demoOrNone(ref, demo);
        co_return repo;
    }).named("contentRepoForActivePlaylistProvider");

const Family<QString, AsyncProvider<std::shared_ptr<ContentRepository>>> contentRepoForPlaylistProvider =
    Family<QString, AsyncProvider<std::shared_ptr<ContentRepository>>>(
        [](Ref ref, QString playlistId) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
            // The id is captured by value because the selector outlives this call and runs again
            // on later list changes.
            const std::optional<QString> identity = ref.watch(playlistsProvider.select(
                [playlistId](const AsyncValue<QList<Playlist>> &list) { return identityOfPlaylistIn(list, playlistId); }));
            if (!identity)
                co_return std::shared_ptr<ContentRepository>();
            const QList<Playlist> playlists = ref.read(playlistsProvider).valueOr({});
            // The identity exists only if the list held this id, and using the search result
            // without an end check relies on that.
            const auto self = std::find_if(playlists.cbegin(), playlists.cend(),
                                           [&](const Playlist &p) { return p.id == playlistId; });
            auto building = repositoryOfPlaylist(ref, *self);
            std::shared_ptr<ContentRepository> repo = co_await std::move(building);
            co_return repo;
        })
        .named("contentRepoForPlaylistProvider");

namespace {

// Drops the categories as well as any error, so one failing list does not keep the caller from
// waiting for the others.
QCoro::Task<void> settle(QCoro::Task<QList<Category>> request)
{
    try {
        co_await std::move(request);
    } catch (...) {
        // Warming only: the screens ask again and show their own errors.
    }
}

} // namespace

const AsyncProvider<bool> contentPrefetchProvider = AsyncProvider<bool>([](Ref ref) -> QCoro::Task<bool> {
                                                        // Watching the future runs the warming again for
                                                        // each new repository. A failed build leaves the
                                                        // pointer null and is treated like having no
                                                        // catalogue.
                                                        auto pending = ref.watch(contentRepoForActivePlaylistProvider.future());
                                                        std::shared_ptr<ContentRepository> repo;
                                                        try {
                                                            repo = co_await std::move(pending);
                                                        } catch (...) {
                                                        }
                                                        if (!repo)
                                                            co_return true;
                                                        // All three go out at once; each settles on its own.
                                                        auto live = settle(repo->liveCategories());
                                                        auto films = settle(repo->vodCategories());
                                                        auto series = settle(repo->seriesCategories());
                                                        // QCoro tasks start when they are called, so waiting
                                                        // in turn costs about as long as the slowest:
                                                        // requests of 1, 3 and 2 seconds take about 3.
                                                        co_await std::move(live);
                                                        co_await std::move(films);
                                                        co_await std::move(series);
                                                        co_return true;
                                                    }).named("contentPrefetchProvider");

} // namespace zv
