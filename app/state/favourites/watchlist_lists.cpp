#include "state/favourites/watchlist_lists.h"

#include "core/reactive/ref.h"
#include "state/favourites/favourite_lists.h"

namespace zv {

const AsyncProvider<QList<Movie>> watchlistMoviesProvider =
    AsyncProvider<QList<Movie>>([](Ref ref) { return watchFavouriteMovies(std::move(ref), QStringLiteral("watchlist_movie")); })
        .named("watchlistMoviesProvider");

const AsyncProvider<QList<Series>> watchlistSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref ref) { return watchFavouriteSeries(std::move(ref), QStringLiteral("watchlist_series")); })
        .named("watchlistSeriesProvider");

const Provider<bool> hasAnyWatchlistProvider = Provider<bool>([](Ref &ref) {
    const AsyncValue<QList<Movie>> movies = ref.watch(watchlistMoviesProvider);
    const AsyncValue<QList<Series>> series = ref.watch(watchlistSeriesProvider);
    return !movies.valueOr({}).isEmpty() || !series.valueOr({}).isEmpty();
}).named("hasAnyWatchlistProvider");

} // namespace zv
