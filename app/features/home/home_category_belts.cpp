/*
 * Builds the home's category belts from the film and series lists. A belt provider awaits its
 * titles, then the category names, and recordsOf joins the two on a "<playlist id>|<category id>"
 * key. The names map doubles as the filter: a category that categoryNames leaves out gets no belt,
 * so recordsOf needs no adult, high-resolution or hidden test of its own. The memory tier sets how
 * many titles a belt and how many belts a list may keep. The view-all families go back to the same
 * title lists and pick by key, without those limits.
 */
#include "features/home/home_category_belts.h"

#include "core/text/high_res_rules.h"
#include "data/repositories/content_repository.h"
#include "state/home/home_feeds.h"
#include "state/active_content.h"
#include "state/hidden_content_sets.h"
#include "state/parental/adult_filter.h"
#include "state/state_spine.h"

#include <algorithm>

namespace zv {

namespace home_category_belts {
namespace {

// Joins the ids the way categoryNames does, so "p1" and "7" give "p1|7". A missing or empty id
// gives an empty key, and recordsOf passes over such a title.
QString groupKeyOf(const std::optional<QString> &playlistId, const std::optional<QString> &categoryId)
{
    if (!playlistId || playlistId->isEmpty() || !categoryId || categoryId->isEmpty())
        return {};
    return *playlistId + u'|' + *categoryId;
}

// Asks the playlists one after another. While the playlist list has no value the loop has nothing
// to go through and the map comes back empty.
QCoro::Task<QHash<QString, QString>> categoryNames(Ref ref, bool films)
{
    const QString hiddenKey = films ? hiddenVodCategoriesKey : hiddenSeriesCategoriesKey;
    auto hiddenPending = ref.watch(hiddenByPlaylistProvider(hiddenKey).future());
    const QList<Playlist> playlists = ref.watch(playlistsProvider).valueOr({});
    const HiddenByPlaylist hidden = co_await std::move(hiddenPending);
    QHash<QString, QString> names;
    for (const Playlist &playlist : playlists) {
        // The awaits below suspend, and this build may be outdated by the time the next round
        // starts; it then ends with the names so far and asks no further playlist.
        if (!ref.isCurrent())
            co_return names;
        try {
            auto repoPending = ref.watch(contentRepoForPlaylistProvider(playlist.id).future());
            const std::shared_ptr<ContentRepository> repo = co_await std::move(repoPending);
            if (!repo)
                continue;
            auto listing = films ? repo->vodCategories() : repo->seriesCategories();
            const QList<Category> categories = co_await std::move(listing);
            for (const Category &category : categories) {
                // Adult names never make a belt, whatever the adult setting.
                if (isAdultCategoryName(category.categoryName()) || looksHighRes(category.categoryName()))
                    continue;
                // Category ids repeat across playlists, so the hidden set is asked with both ids.
                if (!category.categoryId().isEmpty() && hidden.hides(playlist.id, category.categoryId()))
                    continue;
                // A repeated id overwrites, so the last name wins. An entry without a category id,
                // "p1|", is never looked up, since groupKeyOf makes no such key.
                names.insert(playlist.id + u'|' + category.categoryId(), category.categoryName());
            }
        } catch (const HolderDisposedError &) {
            // Has to stand before the catch-all, which would otherwise swallow it and let the loop
            // go on with a disposed holder.
            throw;
        } catch (...) {
            // That playlist gives no names; the others still count.
        }
    }
    co_return names;
}

// Shared by films and series: sort orders the titles of one group, make builds the record from
// category id, playlist id, name and titles. The smallest size is tested on the whole group,
// before beltLimit cuts it.
template<typename T, typename Record, typename Sort, typename Make>
QList<Record> recordsOf(const QList<T> &titles, const QHash<QString, QString> &names, int beltLimit, int kept, Sort sort, Make make)
{
    // QHash keeps no order, so the keys are also listed as they first occur; the stable sort below
    // relies on that for ties.
    QStringList order;
    QHash<QString, QList<T>> groups;
    for (const T &title : titles) {
        const QString key = groupKeyOf(title.playlistId(), title.categoryId());
        if (key.isEmpty())
            continue;
        auto found = groups.find(key);
        if (found == groups.end()) {
            order.append(key);
            found = groups.insert(key, {});
        }
        found->append(title);
    }
    QList<Record> records;
    for (const QString &key : std::as_const(order)) {
        const QList<T> &group = groups[key];
        if (group.size() < kCategoryBeltSmallest)
            continue;
        // No name means the category was filtered out or its playlist failed to answer; either way
        // the group is dropped.
        const QString name = names.value(key);
        if (name.isEmpty())
            continue;
        // Split at the first bar: "p1|7" gives category "7" and playlist "p1", and a bar within
        // the category id stays part of it.
        const qsizetype bar = key.indexOf(u'|');
        records.append(make(key.mid(bar + 1), key.left(bar), name, sort(group).mid(0, beltLimit)));
    }
    // Ranks by the titles left after the cut. With a limit of 12, groups of 30 and 15 titles both
    // count 12 and stay in order of first occurrence, ahead of a group of 9.
    std::stable_sort(records.begin(), records.end(), [](const Record &a, const Record &b) { return a.count() > b.count(); });
    return records.mid(0, kept);
}

// A record with its count, for the one sort above.
struct MovieRecord : MovieCategoryBelt
{
    qsizetype count() const { return movies.size(); }
};
struct SeriesRecord : SeriesCategoryBelt
{
    qsizetype count() const { return series.size(); }
};

} // namespace
} // namespace home_category_belts

int movieCategoryRecordsKept(MemoryTier memory)
{
    // Tiers other than low keep more records than the 5 belts the home shows; on low the 4 kept
    // are the most it can show.
    return memory == MemoryTier::low ? 4 : 10;
}

int seriesCategoryRecordsKept(MemoryTier memory)
{
    // Zero on low makes seriesCategoryBeltsProvider return before it asks for the series list.
    return memory == MemoryTier::low ? 0 : 8;
}

size_t qHash(const HomeCategoryKey &key, size_t seed) noexcept
{
    // Covers the same two fields as operator==, so equal keys hash alike, while category "7" of
    // two playlists makes two keys.
    return qHashMulti(seed, key.categoryId, key.playlistId);
}

const AsyncProvider<QHash<QString, QString>> vodCategoryNamesProvider =
    AsyncProvider<QHash<QString, QString>>([](Ref ref) { return home_category_belts::categoryNames(std::move(ref), true); })
        .named("vodCategoryNamesProvider");

const AsyncProvider<QHash<QString, QString>> seriesCategoryNamesProvider =
    AsyncProvider<QHash<QString, QString>>([](Ref ref) { return home_category_belts::categoryNames(std::move(ref), false); })
        .named("seriesCategoryNamesProvider");

const AsyncProvider<QList<MovieCategoryBelt>> movieCategoryBeltsProvider =
    AsyncProvider<QList<MovieCategoryBelt>>([](Ref ref) -> QCoro::Task<QList<MovieCategoryBelt>> {
        using namespace home_category_belts;
        const MemoryTier memory = ref.watch(homeMemoryTierProvider);
        auto filmsPending = ref.watch(allMoviesProvider.future());
        const QList<Movie> films = co_await std::move(filmsPending);
        // Without films no belt is possible, so the category names are not requested.
        if (films.isEmpty())
            co_return QList<MovieCategoryBelt>();
        auto namesPending = ref.watch(vodCategoryNamesProvider.future());
        const QHash<QString, QString> names = co_await std::move(namesPending);
        const QList<MovieRecord> records = recordsOf<Movie, MovieRecord>(
            films, names, _beltLimit(memory), movieCategoryRecordsKept(memory), &newestMoviesFirst,
            [](QString id, QString playlistId, QString title, QList<Movie> movies) {
                // The braces fill MovieCategoryBelt in its declared order: id, movies, playlistId,
                // title. SeriesCategoryBelt declares playlistId before its titles, so the two
                // lambdas are not interchangeable.
                return MovieRecord{{std::move(id), std::move(movies), std::move(playlistId), std::move(title)}};
            });
        // Copies each record back to its plain belt; the derived type adds only count(), so no
        // data is lost.
        co_return QList<MovieCategoryBelt>(records.begin(), records.end());
    }).named("movieCategoryBeltsProvider");

const AsyncProvider<QList<SeriesCategoryBelt>> seriesCategoryBeltsProvider =
    AsyncProvider<QList<SeriesCategoryBelt>>([](Ref ref) -> QCoro::Task<QList<SeriesCategoryBelt>> {
        using namespace home_category_belts;
        const MemoryTier memory = ref.watch(homeMemoryTierProvider);
        // Stands before the watch of allSeriesProvider, so a low-memory device does not load the
        // series for belts it will not keep.
        if (seriesCategoryRecordsKept(memory) == 0)
            co_return QList<SeriesCategoryBelt>();
        auto seriesPending = ref.watch(allSeriesProvider.future());
        const QList<Series> shows = co_await std::move(seriesPending);
        if (shows.isEmpty())
            co_return QList<SeriesCategoryBelt>();
        auto namesPending = ref.watch(seriesCategoryNamesProvider.future());
        const QHash<QString, QString> names = co_await std::move(namesPending);
        const QList<SeriesRecord> records = recordsOf<Series, SeriesRecord>(
            shows, names, _beltLimit(memory), seriesCategoryRecordsKept(memory), &newestSeriesFirst,
            [](QString id, QString playlistId, QString title, QList<Series> series) {
                return SeriesRecord{{std::move(id), std::move(playlistId), std::move(series), std::move(title)}};
            });
        co_return QList<SeriesCategoryBelt>(records.begin(), records.end());
    }).named("seriesCategoryBeltsProvider");

const Family<HomeCategoryKey, AsyncProvider<QList<Movie>>> homeCategoryMoviesProvider =
    Family<HomeCategoryKey, AsyncProvider<QList<Movie>>>([](Ref ref, HomeCategoryKey key) -> QCoro::Task<QList<Movie>> {
        auto pending = ref.watch(allMoviesProvider.future());
        const QList<Movie> films = co_await std::move(pending);
        QList<Movie> own;
        // Both ids must match, as another playlist may use the same category id. An unset id
        // equals no string, so a title without a category or playlist is left out.
        for (const Movie &movie : films)
            if (movie.categoryId() == key.categoryId && movie.playlistId() == key.playlistId)
                own.append(movie);
        co_return newestMoviesFirst(own);
    }).autoDispose().named("homeCategoryMoviesProvider");

const Family<HomeCategoryKey, AsyncProvider<QList<Series>>> homeCategorySeriesProvider =
    Family<HomeCategoryKey, AsyncProvider<QList<Series>>>([](Ref ref, HomeCategoryKey key) -> QCoro::Task<QList<Series>> {
        auto pending = ref.watch(allSeriesProvider.future());
        const QList<Series> shows = co_await std::move(pending);
        QList<Series> own;
        for (const Series &one : shows)
            if (one.categoryId() == key.categoryId && one.playlistId() == key.playlistId)
                own.append(one);
        co_return newestSeriesFirst(own);
    }).autoDispose().named("homeCategorySeriesProvider");

} // namespace zv
