#pragma once

#include "core/reactive/provider.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QList>
#include <QVariantMap>

namespace zv {

// My List: the films and series of the current profile's "watchlist_movie" and
// "watchlist_series" rows, resolved like favourites and kept for the whole run.
extern const AsyncProvider<QList<Movie>> watchlistMoviesProvider;
extern const AsyncProvider<QList<Series>> watchlistSeriesProvider;
// Either list holds a title; a list still loading or failed counts as empty.
extern const Provider<bool> hasAnyWatchlistProvider;

// The poster of a film or series as the rails show it: {name, posterUrl, year, rating,
// contentId, isSeries, playlistId}; the rating with one decimal, empty without one.
QVariantMap watchlistPoster(const Movie &movie);
QVariantMap watchlistPoster(const Series &series);

} // namespace zv
