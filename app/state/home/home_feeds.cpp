/*
 * Builds the home's film and series lists by asking content repositories for one category after
 * another, then filtering, sorting and cutting what comes back. allTitles and newestSeries are the
 * two walks behind the base providers: walkActive reads the active playlist, and walkOthers stands
 * in when there is no repository or it is an M3U one. FilmKind and SeriesKind supply the calls and
 * caps, so one template serves both. The walk of all series first waits for the newest series; the
 * belt, full and mixed providers only rearrange finished lists. Between requests a walk checks
 * that its build is still current, and a shared counter tells how many are running.
 */
#include "state/home/home_feeds.h"

#include "data/repositories/content_repository.h"
#include "data/repositories/m3u_content_repository.h"
#include "state/active_content.h"
#include "state/catalogue_freshness.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"
#include "state/stream_health_memory.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace zv {

namespace home_feeds {
namespace {

// Thrown at an await whose build was overtaken: nothing more may be asked of a panel for it.
struct Superseded : std::runtime_error
{
    Superseded() : std::runtime_error("home walk superseded") {}
};

// Call it after a co_await and before the next request. It must stand where no plain catch-all can
// swallow the exception, or the overtaken walk would go on to its next category.
void stayCurrent(const Ref &ref)
{
    if (!ref.isCurrent())
        throw Superseded();
}

// Counts a walk from its start to its end, however it ends.
class WalkUnderWay
{
public:
    // Takes shared ownership of the counter, so the count can still be lowered if the walk
    // outlives the provider that made it.
    explicit WalkUnderWay(std::shared_ptr<Observable<int>> count) : m_count(std::move(count))
    {
        m_count->setValue(m_count->value() + 1);
    }
    // The object is a local of the walk's coroutine, so this runs on co_return, on an exception,
    // and when a suspended frame is destroyed.
    ~WalkUnderWay() { m_count->setValue(m_count->value() - 1); }
    // A copy would lower the count a second time for a single raise.
    WalkUnderWay(const WalkUnderWay &) = delete;
    WalkUnderWay &operator=(const WalkUnderWay &) = delete;

private:
    std::shared_ptr<Observable<int>> m_count;
};

// Gives 0 for an empty id, for text such as "abc" and for a number too large for 64 bits, so such
// ids lose ties against positive ones.
qint64 numericId(const QString &id)
{
    bool ok = false;
    const qint64 value = id.toLongLong(&ok);
    return ok ? value : 0;
}

// What the walks read of films and of series.
struct FilmKind
{
    using Title = Movie;
    // The key picks which stored set of hidden categories applies; films and series have separate
    // ones.
    static const QString &hiddenKey() { return hiddenVodCategoriesKey; }
    static QCoro::Task<QList<Category>> categories(ContentRepository &repo) { return repo.vodCategories(); }
    static QCoro::Task<QList<Movie>> titles(ContentRepository &repo, const QString &categoryId, ListOptions options)
    {
        return repo.vodStreams(categoryId, std::move(options));
    }
    // Visibility is fixed to hidden here, so the user's adult setting cannot bring titles back
    // into the home; only fallOpen varies with the strict setting.
    static QList<Movie> filterAdult(const QList<Movie> &titles, const QSet<QString> &adultIds, FallOpen fallOpen)
    {
        return filterAdultMovies(titles, AdultVisibility::hidden, adultIds, fallOpen);
    }
    static AsyncProvider<std::optional<QSet<QString>>> adultIdsOf(const QString &playlistId)
    {
        return adultVodCategoryIdsForPlaylistProvider(playlistId);
    }
    static const QString &idOf(const Movie &m) { return m.streamId(); }
    // A film without an added time counts as 0 and so sorts behind the dated ones.
    static qint64 recencyOf(const Movie &m) { return m.added().value_or(0); }
    static int cap(const HomeFeedCaps &caps) { return caps.movieCap; }
    static int otherCategories(const HomeFeedCaps &caps) { return caps.homeCategories; }
    // Per other playlist: (cap ÷ 4) ÷ n clamped to 120..900, categories (budget ÷ 2) ÷ n.
    static int extraCap(const HomeFeedCaps &caps, int n) { return std::clamp(caps.movieCap / 4 / n, 120, 900); }
    // Integer division comes before the clamp. With a budget of 20, one other playlist gets 10 cut
    // to 8, three get 3 each, and ten get 1 raised to 2.
    static int extraCategories(const HomeFeedCaps &caps, int n) { return std::clamp(caps.homeCategories / 2 / n, 2, 8); }
};

// Mirrors FilmKind member for member, because the walk templates reach both through K:: and
// compile only if the names and signatures fit.
struct SeriesKind
{
    using Title = Series;
    static const QString &hiddenKey() { return hiddenSeriesCategoriesKey; }
    static QCoro::Task<QList<Category>> categories(ContentRepository &repo) { return repo.seriesCategories(); }
    static QCoro::Task<QList<Series>> titles(ContentRepository &repo, const QString &categoryId, ListOptions options)
    {
        return repo.series(categoryId, std::move(options));
    }
    static QList<Series> filterAdult(const QList<Series> &titles, const QSet<QString> &adultIds, FallOpen fallOpen)
    {
        return filterAdultSeries(titles, AdultVisibility::hidden, adultIds, fallOpen);
    }
    static AsyncProvider<std::optional<QSet<QString>>> adultIdsOf(const QString &playlistId)
    {
        return adultVodCategoryIdsForPlaylistProvider(playlistId);
    }
    static const QString &idOf(const Series &s) { return s.seriesId(); }
    static qint64 recencyOf(const Series &s) { return s.lastModified().value_or(0); }
    static int cap(const HomeFeedCaps &caps) { return caps.seriesCap; }
    static int otherCategories(const HomeFeedCaps &caps) { return caps.seriesCategories; }
    // With the cap of 10,000, one other playlist gets 1,250 cut to 700, three get 416 each, and
    // twenty get 62 raised to 80. The lower bound means many playlists together can exceed an
    // eighth of the cap.
    static int extraCap(const HomeFeedCaps &caps, int n) { return std::clamp(caps.seriesCap / 8 / n, 80, 700); }
    // With 30 categories the share is 7 for one other playlist, 3 each for two, and 1 raised to 2
    // for four.
    static int extraCategories(const HomeFeedCaps &caps, int n) { return std::clamp(caps.seriesCategories / 4 / n, 2, 8); }
};

// Sorts by recency, then by numeric id, both descending. Of two titles added at 500 with ids "9"
// and "10", "10" comes first, which a text comparison would get wrong. The sort is stable, so
// titles equal in both keep their walk order and the result does not shift between builds.
template<typename T, typename RecencyOf>
QList<T> newestFirst(QList<T> titles, RecencyOf recencyOf, const QString &(*idOf)(const T &))
{
    std::stable_sort(titles.begin(), titles.end(), [&](const T &a, const T &b) {
        const qint64 ra = recencyOf(a);
        const qint64 rb = recencyOf(b);
        if (ra != rb)
            return rb < ra;
        return numericId(idOf(b)) < numericId(idOf(a));
    });
    return titles;
}

// Adult names, high-resolution names and the playlist's hidden ids never take part.
QList<Category> homeCategoriesOf(const QList<Category> &listed, const QSet<QString> &hidden)
{
    QList<Category> kept;
    for (const Category &category : filterAdultCategories(listed, AdultVisibility::hidden)) {
        if (looksHighRes(category.categoryName()))
            continue;
        // A category without an id cannot be named by a hidden id, so it is judged by its name
        // alone.
        if (!category.categoryId().isEmpty() && hidden.contains(category.categoryId()))
            continue;
        kept.append(category);
    }
    return kept;
}

// Splits by category name into fresh categories (first) and the rest (second). The tier only
// changes the limit handed to the split; callers rely on the order of the pair.
std::pair<QList<Category>, QList<Category>> splitFresh(const QList<Category> &categories, MemoryTier memory)
{
    const int limit = memory == MemoryTier::low ? kMaxFreshCategoriesLowMemory : kMaxFreshCategories;
    return splitFreshCategories(categories, [](const Category &c) { return c.categoryName(); }, limit);
}

// Runs after a walk, because an ordinary category can still hold adult or high-resolution titles
// that the category filter could not see. The ids must belong to the playlist the titles came
// from.
template<typename K>
QList<typename K::Title> titleFiltered(const QList<typename K::Title> &titles, const QSet<QString> &adultIds, FallOpen fallOpen)
{
    using T = typename K::Title;
    QList<T> kept;
    for (const T &title : K::filterAdult(titles, adultIds, fallOpen))
        if (!looksHighRes(title.name()))
            kept.append(title);
    return kept;
}

// Keeps an id the repository already gave and fills in only a missing or empty one, so a title is
// not reassigned to another playlist.
template<typename T>
QList<T> stamped(const QList<T> &titles, const QString &playlistId)
{
    QList<T> out;
    out.reserve(titles.size());
    for (const T &title : titles)
        out.append(title.playlistId() && !title.playlistId()->isEmpty() ? title : title.withPlaylist(playlistId));
    return out;
}

// Reads the hidden categories but lets a failure count as "nothing hidden", so the walk goes on.
// Disposal still passes through, since no one is left to use a result. The parameters are taken by
// value because references could dangle once the coroutine is suspended.
QCoro::Task<HiddenByPlaylist> hiddenOrNone(Ref ref, QString key)
{
    try {
        auto pending = ref.watch(hiddenByPlaylistProvider(key).future());
        HiddenByPlaylist hidden = co_await std::move(pending);
        co_return hidden;
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        co_return HiddenByPlaylist{};
    }
}

// How far one walk of the active playlist reaches.
struct ActiveWalk
{
    // Newest titles taken from each fresh category: 300 for the full lists, 100 for the newest
    // series.
    int freshTaken = 0;
    // Upper bound on the non-fresh categories requested, counted after hidden, adult and
    // high-resolution ones are gone.
    int otherCategories = 0;
    // Compared with the list's size only after a non-fresh category has been added whole, so the
    // result can be longer than this.
    int stopAt = 0;
};

// Fresh categories first (each newest first and cut), then the first other categories whole
// until the list holds `stopAt`; one request at a time, each title once by its id.
template<typename K>
QCoro::Task<QList<typename K::Title>> walkActive(Ref ref, std::shared_ptr<ContentRepository> repo, QSet<QString> hidden,
                                                 ActiveWalk walk, MemoryTier memory)
{
    using T = typename K::Title;
    // The repository is passed on by reference; the shared pointer held in this coroutine's frame
    // keeps it alive across the awaits.
    auto listing = K::categories(*repo);
    const QList<Category> listed = co_await std::move(listing);
    stayCurrent(ref);
    const std::pair<QList<Category>, QList<Category>> split = splitFresh(homeCategoriesOf(listed, hidden), memory);
    const QList<Category> &fresh = split.first;
    const QList<Category> others = split.second.mid(0, walk.otherCategories);

    QList<T> out;
    QSet<QString> seen;
    // A title listed in several categories keeps the place where it was first met. As fresh
    // categories go first, a new film stays near the front even if an ordinary category lists it
    // too.
    const auto keep = [&](const QList<T> &titles) {
        for (const T &title : titles) {
            if (!seen.contains(K::idOf(title))) {
                seen.insert(K::idOf(title));
                out.append(title);
            }
        }
    };
    for (const Category &category : fresh) {
        QList<T> titles;
        // The try covers the request alone. The check for an overtaken build stands after it,
        // since the catch-all would otherwise swallow Superseded.
        try {
            ListOptions options;
            options.ttl = std::chrono::seconds(kHomeFreshTtlSecs);
            auto loading = K::titles(*repo, category.categoryId(), options);
            titles = co_await std::move(loading);
        } catch (...) {
            // A failing category only loses its own titles.
        }
        stayCurrent(ref);
        // The cut comes before duplicates are dropped: of 1,000 titles the newest 300 are taken,
        // and those already seen then fall away without being replaced.
        keep(newestFirst<T>(titles, &K::recencyOf, &K::idOf).mid(0, walk.freshTaken));
    }
    for (const Category &category : others) {
        QList<T> titles;
        try {
            auto loading = K::titles(*repo, category.categoryId(), ListOptions{});
            titles = co_await std::move(loading);
        } catch (...) {
        }
        stayCurrent(ref);
        keep(titles);
        // Checked per category, not per title: with a limit of 4,000 and 3,990 titles held, a
        // category of 500 new ones leaves 4,490.
        if (out.size() >= walk.stopAt)
            break;
    }
    co_return out;
}

// While the playlists are loading for the first time this gives an empty list; the watch makes the
// calling build run again once they arrive. With an empty active id, all playlists count as
// others.
QList<Playlist> otherPlaylists(const Ref &ref, const QString &activeId)
{
    const AsyncValue<QList<Playlist>> playlists = ref.watch(playlistsProvider);
    QList<Playlist> others;
    if (playlists.isLoading() && !playlists.hasValue())
        return others;
    for (const Playlist &playlist : playlists.valueOr({}))
        if (activeId.isEmpty() || playlist.id != activeId)
            others.append(playlist);
    return others;
}

// The other playlists' share: each one's first 2 fresh and first few other categories, up to
// its part of the cap. Each playlist's titles are filtered with that playlist's own adult ids.
template<typename K>
QCoro::Task<QList<typename K::Title>> walkOthers(Ref ref, QString activeId, MemoryTier memory, FallOpen fallOpen)
{
    using T = typename K::Title;
    const QList<Playlist> others = otherPlaylists(ref, activeId);
    if (others.isEmpty())
        co_return QList<T>();
    const HomeFeedCaps caps = homeFeedCapsFor(memory);
    // The list is not empty here, so the divisions by n in the share calculations cannot divide by
    // zero.
    const int n = int(others.size());
    const int perCap = K::extraCap(caps, n);
    const int perCategories = K::extraCategories(caps, n);
    auto hiddenPending = ref.watch(hiddenByPlaylistProvider(K::hiddenKey()).future());
    const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
    stayCurrent(ref);

    QList<T> out;
    QSet<QString> seen;
    for (const Playlist &playlist : others) {
        // Collects one playlist's titles apart from the rest, because its limit and its adult ids
        // apply to it alone.
        QList<T> own;
        try {
            auto repoPending = ref.watch(contentRepoForPlaylistProvider(playlist.id).future());
            const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
            stayCurrent(ref);
            // Leaves the whole round for this playlist, including the adult ids, as there is
            // nothing to filter.
            if (!repo)
                continue;
            auto listing = K::categories(*repo);
            const QList<Category> listed = co_await std::move(listing);
            stayCurrent(ref);
            const std::pair<QList<Category>, QList<Category>> split =
                splitFresh(homeCategoriesOf(listed, hidden.forPlaylist(playlist.id)), memory);
            // Fresh categories lead, so if the playlist's share fills up early it is the ordinary
            // categories that go unread.
            const QList<Category> walked = split.first.mid(0, 2) + split.second.mid(0, perCategories);
            for (const Category &category : walked) {
                QList<T> titles;
                try {
                    auto loading = K::titles(*repo, category.categoryId(), ListOptions{});
                    titles = co_await std::move(loading);
                } catch (...) {
                }
                // Outside the inner try, so that its catch-all cannot hide an overtaken build; the
                // outer handlers pass Superseded on.
                stayCurrent(ref);
                for (const T &title : titles) {
                    // The playlist id is part of the key because stream ids are only unique within
                    // a playlist: "a|42" and "b|42" are two titles, and both stay.
                    const QString key = title.playlistId().value_or(playlist.id) + u'|' + K::idOf(title);
                    if (seen.contains(key))
                        continue;
                    seen.insert(key);
                    own.append(title.playlistId() && !title.playlistId()->isEmpty() ? title : title.withPlaylist(playlist.id));
                    // Counts titles before the adult and high-resolution filter, so a playlist may
                    // end up giving fewer than its share. The same test after this loop ends the
                    // category loop as well.
                    if (own.size() >= perCap)
                        break;
                }
                if (own.size() >= perCap)
                    break;
            }
        } catch (const Superseded &) {
            throw;
        } catch (const HolderDisposedError &) {
            throw;
        } catch (...) {
            // This playlist's walk ends; what it gave stays.
        }
        // Category ids are per playlist: each one's titles meet its own adult ids.
        QSet<QString> adultIds;
        // Unknown or unreadable ids leave the set empty, and the titles still go through the
        // filter with fallOpen.
        try {
            auto idsPending = ref.watch(K::adultIdsOf(playlist.id).future());
            const std::optional<QSet<QString>> known = co_await std::move(idsPending);
            adultIds = known.value_or(QSet<QString>());
            stayCurrent(ref);
        } catch (const Superseded &) {
            throw;
        } catch (...) {
        }
        out.append(titleFiltered<K>(own, adultIds, fallOpen));
    }
    co_return out;
}

// The shared body of allMoviesProvider and allSeriesProvider. It registers its settings first,
// then obtains the repository, chooses between the active playlist and the others, and ends with
// the filter. Failures other than disposal give an empty list, so the home shows fewer titles
// instead of an error.
template<typename K>
QCoro::Task<QList<typename K::Title>> allTitles(Ref ref, bool awaitRepository)
{
    using T = typename K::Title;
    // Read, not watched: a watched counter would make the walk depend on the number it changes
    // itself.
    const WalkUnderWay underWay(ref.read(homeWalksUnderWayProvider));
    // Selecting the trimmed id keeps the walk from restarting when something else about the active
    // playlist changes.
    const QString activeId = ref.watch(activePlaylistProvider.select([](const AsyncValue<std::optional<Playlist>> &active) {
                                  return activePlaylistIdOf(active).trimmed();
                              }));
    const MemoryTier memory = ref.watch(homeMemoryTierProvider);
    const FallOpen fallOpen = fallOpenFor(ref.watch(adultStrictProvider));
    // Only the dependency counts: a tick starts the walk again, and the value is not used.
    ref.watch(catalogueRefreshTickProvider);
    // An empty set stands in until the ids are known; the watch runs the build again when they
    // arrive.
    const QSet<QString> adultIds = ref.watch(adultCategoryIdsProvider).valueOr(QSet<QString>());
    std::shared_ptr<ContentRepository> repo;
    try {
        if (awaitRepository) {
            auto repoPending = ref.watch(contentRepoForActivePlaylistProvider.future());
            repo = co_await std::move(repoPending);
        } else {
            // The newest series go first, so their belt is served before the long walk.
            auto newest = ref.watch(recentSeriesProvider.future());
            // The newest series serve only as a signal here, so their failure does not stop the
            // long walk.
            try {
                co_await std::move(newest);
            } catch (const HolderDisposedError &) {
                throw;
            } catch (...) {
            }
            // Not awaited, since newestSeries has already waited for this same provider. Without a
            // value the repository stays null and the other playlists are walked.
            if (const auto *known = ref.watch(contentRepoForActivePlaylistProvider).valueOrNull())
                repo = *known;
        }
        stayCurrent(ref);
        // An M3U repository is not walked here; the titles then come from the other playlists
        // alone, as they do when no repository exists.
        if (!repo || std::dynamic_pointer_cast<M3uContentRepository>(repo)) {
            auto walking = walkOthers<K>(ref, activeId, memory, fallOpen);
            QList<T> others = co_await std::move(walking);
            co_return others;
        }
        const HomeFeedCaps caps = homeFeedCapsFor(memory);
        auto hiddenPending = hiddenOrNone(ref, K::hiddenKey());
        const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
        stayCurrent(ref);
        const ActiveWalk walk{caps.freshTaken, K::otherCategories(caps), K::cap(caps)};
        auto walking = walkActive<K>(ref, repo, hidden.forPlaylist(activeId), walk, memory);
        const QList<T> walked = co_await std::move(walking);
        if (activeId.isEmpty())
            co_return QList<T>();
        co_return titleFiltered<K>(stamped(walked, activeId), adultIds, fallOpen);
    } catch (const HolderDisposedError &) {
        throw;
    } catch (const Superseded &) {
        // Dropped by the container in any case.
        co_return QList<T>();
    } catch (...) {
        co_return QList<T>();
    }
}

// A shorter walk than allTitles, made for a belt that should appear early. It always waits for the
// active repository and does not turn to the other playlists.
QCoro::Task<QList<Series>> newestSeries(Ref ref)
{
    const WalkUnderWay underWay(ref.read(homeWalksUnderWayProvider));
    const QString activeId = ref.watch(activePlaylistProvider.select([](const AsyncValue<std::optional<Playlist>> &active) {
                                  return activePlaylistIdOf(active).trimmed();
                              }));
    const MemoryTier memory = ref.watch(homeMemoryTierProvider);
    const FallOpen fallOpen = fallOpenFor(ref.watch(adultStrictProvider));
    ref.watch(catalogueRefreshTickProvider);
    const QSet<QString> adultIds = ref.watch(adultCategoryIdsProvider).valueOr(QSet<QString>());
    try {
        auto repoPending = ref.watch(contentRepoForActivePlaylistProvider.future());
        const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
        stayCurrent(ref);
        if (!repo)
            co_return QList<Series>();
        const HomeFeedCaps caps = homeFeedCapsFor(memory);
        auto hiddenPending = hiddenOrNone(ref, hiddenSeriesCategoriesKey);
        const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
        stayCurrent(ref);
        // Stops at three belts' worth, 60 titles normally and 36 on low memory, which leaves a
        // margin for what the filter removes afterwards.
        const ActiveWalk walk{caps.freshTakenNewest, caps.homeCategories, 3 * caps.beltLimit};
        auto walking = walkActive<SeriesKind>(ref, repo, hidden.forPlaylist(activeId), walk, memory);
        const QList<Series> walked = co_await std::move(walking);
        // Filter, sort, then cut: cutting first would let filtered titles use up places in the
        // belt.
        co_return newestSeriesFirst(titleFiltered<SeriesKind>(walked, adultIds, fallOpen)).mid(0, caps.beltLimit);
    } catch (const HolderDisposedError &) {
        throw;
    } catch (...) {
        co_return QList<Series>();
    }
}

} // namespace
} // namespace home_feeds

HomeFeedCaps homeFeedCapsFor(MemoryTier memory)
{
    // The empty braces give the member defaults. The low-memory set below names only what differs,
    // so freshTaken and freshTakenNewest stay at 300 and 100 there too.
    if (memory != MemoryTier::low)
        return {};
    return HomeFeedCaps{.beltLimit = 12, .homeCategories = 10, .movieCap = 1'800, .seriesCap = 2'000, .seriesCategories = 10};
}

int _beltLimit(MemoryTier memory)
{
    return homeFeedCapsFor(memory).beltLimit;
}

int homeCategoriesBudget(MemoryTier memory)
{
    return homeFeedCapsFor(memory).homeCategories;
}

const Provider<MemoryTier> homeMemoryTierProvider =
    Provider<MemoryTier>([](Ref &) { return currentMemoryTier(); }).named("homeMemoryTierProvider");

// The provider hands out one shared counter, so walks of films and series add to the same number.
const Provider<std::shared_ptr<Observable<int>>> homeWalksUnderWayProvider =
    Provider<std::shared_ptr<Observable<int>>>([](Ref &) { return std::make_shared<Observable<int>>(0); })
        .named("homeWalksUnderWayProvider");

// The Ref is moved into the coroutine's own parameter, so it lives as long as the walk does. The
// flag makes films wait for the repository directly.
const AsyncProvider<QList<Movie>> allMoviesProvider = AsyncProvider<QList<Movie>>([](Ref ref) {
                                                          return home_feeds::allTitles<home_feeds::FilmKind>(std::move(ref), true);
                                                      }).named("allMoviesProvider");

const AsyncProvider<QList<Series>> allSeriesProvider = AsyncProvider<QList<Series>>([](Ref ref) {
                                                           return home_feeds::allTitles<home_feeds::SeriesKind>(std::move(ref), false);
                                                       }).named("allSeriesProvider");

const AsyncProvider<QList<Series>> recentSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref ref) { return home_feeds::newestSeries(std::move(ref)); }).named("recentSeriesProvider");

// Derives the film belt from the full walk. The cooling streams are watched here and not in the
// walk, so a change in them re-sorts the known films without asking the repository again.
const AsyncProvider<QList<Movie>> recentlyAddedProvider =
    AsyncProvider<QList<Movie>>([](Ref ref) -> QCoro::Task<QList<Movie>> {
        const QSet<QString> cooling = ref.watch(suppressedStreamIdsProvider);
        const int limit = _beltLimit(ref.watch(homeMemoryTierProvider));
        auto pending = ref.watch(allMoviesProvider.future());
        const QList<Movie> all = co_await std::move(pending);
        if (all.isEmpty())
            co_return QList<Movie>();
        QList<Movie> playable;
        if (!cooling.isEmpty()) {
            // The key names the film's own playlist, as the player's failure records do.
            for (const Movie &movie : all)
                if (!cooling.contains(streamHealthKey(movie.streamId(), movie.playlistId(), QStringLiteral("movie"))))
                    playable.append(movie);
        }
        // Covers two cases: nothing is cooling, so the loop was skipped, or every film is cooling
        // and an empty belt would be worse than a doubtful one.
        if (playable.isEmpty())
            playable = all;
        co_return newestMoviesFirst(playable).mid(0, limit);
    }).named("recentlyAddedProvider");

const AsyncProvider<QList<Movie>> recentlyAddedFullProvider =
    AsyncProvider<QList<Movie>>([](Ref ref) -> QCoro::Task<QList<Movie>> {
        auto pending = ref.watch(allMoviesProvider.future());
        const QList<Movie> all = co_await std::move(pending);
        co_return newestMoviesFirst(all);
    }).named("recentlyAddedFullProvider");

const AsyncProvider<QList<HomeTitle>> recentlyAddedMixedProvider =
    AsyncProvider<QList<HomeTitle>>([](Ref ref) -> QCoro::Task<QList<HomeTitle>> {
        const int limit = _beltLimit(ref.watch(homeMemoryTierProvider));
        // Both futures are requested before the first await, so the series do not have to wait for
        // the films to finish before they start.
        auto films = ref.watch(recentlyAddedProvider.future());
        auto shows = ref.watch(recentSeriesProvider.future());
        const QList<Movie> movies = co_await std::move(films);
        const QList<Series> series = co_await std::move(shows);
        co_return mixNewest(movies, series, limit);
    }).named("recentlyAddedMixedProvider");

// Joins the ids into one string so that select can compare a plain value: renaming a playlist
// leaves the string equal and the set is not rebuilt. Ids must not contain a line break.
const Provider<QSet<QString>> heldPlaylistIdsProvider = Provider<QSet<QString>>([](Ref &ref) {
                                                            const QString ids = ref.watch(playlistsProvider.select(
                                                                [](const AsyncValue<QList<Playlist>> &playlists) {
                                                                    QStringList ids;
                                                                    for (const Playlist &playlist : playlists.valueOr({}))
                                                                        ids.append(playlist.id);
                                                                    return ids.join(u'\n');
                                                                }));
                                                            QSet<QString> held;
                                                            // Splitting an empty string would give one empty
                                                            // part; skipping it makes "no playlists" an empty
                                                            // set.
                                                            for (const QString &id : ids.split(u'\n', Qt::SkipEmptyParts))
                                                                held.insert(id);
                                                            return held;
                                                        }).named("heldPlaylistIdsProvider");

QList<Movie> newestMoviesFirst(QList<Movie> movies)
{
    return home_feeds::newestFirst<Movie>(std::move(movies), &home_feeds::FilmKind::recencyOf, &home_feeds::FilmKind::idOf);
}

QList<Series> newestSeriesFirst(QList<Series> series)
{
    return home_feeds::newestFirst<Series>(std::move(series), &home_feeds::SeriesKind::recencyOf, &home_feeds::SeriesKind::idOf);
}

// Takes one film and one series per round and goes on with the longer list when the other runs
// out. Films A, B, C and series X with limit 4 give A, X, B, C.
QList<HomeTitle> mixNewest(const QList<Movie> &movies, const QList<Series> &series, int limit)
{
    QList<HomeTitle> mixed;
    const qsizetype longest = std::max(movies.size(), series.size());
    for (qsizetype i = 0; i < longest && mixed.size() < limit; ++i) {
        if (i < movies.size())
            mixed.append(HomeTitle{.movie = movies[i]});
        // The limit is tested again because the film just added may have filled the last place:
        // limit 3 ends on a film.
        if (i < series.size() && mixed.size() < limit)
            mixed.append(HomeTitle{.series = series[i]});
    }
    return mixed;
}

} // namespace zv
