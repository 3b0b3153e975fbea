/*
 * Turns the memory tier into limits for the home's lists, defines the feed providers the belts and
 * the readiness check wait on, and interleaves films and series. The limits come from
 * homeFeedCapsFor alone; the small getters below only pick one field from it, so a changed cap
 * reaches their callers by itself.
 */
#include "features/home/home_feeds.h"

#include <algorithm>

namespace zv {

HomeFeedCaps homeFeedCapsFor(MemoryTier memory)
{
    // Tiers other than low get the defaults declared in HomeFeedCaps.
    if (memory != MemoryTier::low)
        return {};
    // Designated initializers must follow the order in which the struct declares its fields; a
    // field not named here keeps its default.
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

// Both category belt providers read the tier here, so they work from one and the same value.
const Provider<MemoryTier> homeMemoryTierProvider = Provider<MemoryTier>([](Ref &) { return currentMemoryTier(); }).named("homeMemoryTierProvider");

const AsyncProvider<QList<Movie>> allMoviesProvider =
    AsyncProvider<QList<Movie>>([](Ref) -> QCoro::Task<QList<Movie>> { co_return QList<Movie>(); }).named("allMoviesProvider");
const AsyncProvider<QList<Series>> allSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref) -> QCoro::Task<QList<Series>> { co_return QList<Series>(); }).named("allSeriesProvider");
const AsyncProvider<QList<Series>> recentSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref) -> QCoro::Task<QList<Series>> { co_return QList<Series>(); }).named("recentSeriesProvider");
const AsyncProvider<QList<Movie>> recentlyAddedProvider =
    AsyncProvider<QList<Movie>>([](Ref) -> QCoro::Task<QList<Movie>> { co_return QList<Movie>(); }).named("recentlyAddedProvider");
const AsyncProvider<QList<Movie>> recentlyAddedFullProvider =
    AsyncProvider<QList<Movie>>([](Ref) -> QCoro::Task<QList<Movie>> { co_return QList<Movie>(); }).named("recentlyAddedFullProvider");
const AsyncProvider<QList<HomeTitle>> recentlyAddedMixedProvider =
    AsyncProvider<QList<HomeTitle>>([](Ref) -> QCoro::Task<QList<HomeTitle>> { co_return QList<HomeTitle>(); })
        .named("recentlyAddedMixedProvider");
const Provider<QSet<QString>> heldPlaylistIdsProvider = Provider<QSet<QString>>([](Ref &) { return QSet<QString>(); }).named("heldPlaylistIdsProvider");

QList<Movie> newestMoviesFirst(QList<Movie> movies)
{
    return movies;
}

QList<Series> newestSeriesFirst(QList<Series> series)
{
    return series;
}

// Takes one film and one series in turn, each list in the order given; no dates are compared. When
// one list runs out, the other fills the rest: films A, B, C and series X with limit 4 give A, X,
// B, C. A limit of 0 or less gives an empty list.
QList<HomeTitle> mixNewest(const QList<Movie> &movies, const QList<Series> &series, int limit)
{
    QList<HomeTitle> mixed;
    const qsizetype longest = std::max(movies.size(), series.size());
    for (qsizetype i = 0; i < longest && mixed.size() < limit; ++i) {
        if (i < movies.size())
            mixed.append(HomeTitle{.movie = movies[i]});
        // Tested again because the film just added may have reached the limit: with limit 3, films
        // A, B and series X, Y give A, X, B.
        if (i < series.size() && mixed.size() < limit)
            mixed.append(HomeTitle{.series = series[i]});
    }
    return mixed;
}

} // namespace zv
