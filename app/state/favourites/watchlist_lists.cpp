/*
 * Builds My List's films and series from their stored rows, tells whether either list holds a
 * title, and turns a title into the map a poster is drawn from. The two list providers just name
 * the row type; filtering, lookup and order come from the favourites functions they call.
 */
#include "state/favourites/watchlist_lists.h"

#include "core/reactive/ref.h"
#include "state/favourites/favourite_lists.h"

namespace zv {

namespace {

// A missing rating gives an empty string, but a stored 0 still gives "0.0"; 7.86 gives "7.9".
QString watchlistRatingText(std::optional<double> rating)
{
    return rating ? QString::number(*rating, 'f', 1) : QString();
}

} // namespace

const AsyncProvider<QList<Movie>> watchlistMoviesProvider =
    AsyncProvider<QList<Movie>>([](Ref ref) { return watchFavouriteMovies(std::move(ref), QStringLiteral("watchlist_movie")); })
        .named("watchlistMoviesProvider");

const AsyncProvider<QList<Series>> watchlistSeriesProvider =
    AsyncProvider<QList<Series>>([](Ref ref) { return watchFavouriteSeries(std::move(ref), QStringLiteral("watchlist_series")); })
        .named("watchlistSeriesProvider");

const Provider<bool> hasAnyWatchlistProvider = Provider<bool>([](Ref &ref) {
    // Both lists are watched before the test, so the short-circuit below cannot leave the series
    // out of the dependencies.
    const AsyncValue<QList<Movie>> movies = ref.watch(watchlistMoviesProvider);
    const AsyncValue<QList<Series>> series = ref.watch(watchlistSeriesProvider);
    return !movies.valueOr({}).isEmpty() || !series.valueOr({}).isEmpty();
}).named("hasAnyWatchlistProvider");

QVariantMap watchlistPoster(const Movie &movie)
{
    return {
        {QStringLiteral("name"), movie.name()},
        {QStringLiteral("posterUrl"), movie.streamIcon().value_or(QString())},
        {QStringLiteral("year"), movie.year().value_or(QString())},
        {QStringLiteral("rating"), watchlistRatingText(movie.rating())},
        {QStringLiteral("contentId"), movie.streamId()},
        {QStringLiteral("isSeries"), false},
        {QStringLiteral("playlistId"), movie.playlistId().value_or(QString())},
    };
}

QVariantMap watchlistPoster(const Series &series)
{
    // contentId is a series id here and a stream id for a film, so it has to be read together with
    // isSeries.
    return {
        {QStringLiteral("name"), series.name()},
        {QStringLiteral("posterUrl"), series.cover().value_or(QString())},
        {QStringLiteral("year"), series.year().value_or(QString())},
        {QStringLiteral("rating"), watchlistRatingText(series.rating())},
        {QStringLiteral("contentId"), series.seriesId()},
        {QStringLiteral("isSeries"), true},
        {QStringLiteral("playlistId"), series.playlistId().value_or(QString())},
    };
}

} // namespace zv
