#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace zv {

class Ref;

// The stored favourites of the current profile as the lists every favourites view shows. The
// same rows table holds My List ("watchlist_movie", "watchlist_series"), whose rows go through
// the same filters and resolvers.

// The current profile's favourite rows of a content type ("channel", "movie", "watchlist_movie"
// …) by position, then time added: only rows of playlists that still exist, and while adult
// content is hidden no row flagged adult, titled as adult or filed in an adult category. Stays
// loading until the playlist list is known, so a row never counts against a list not read yet.
extern const Family<QString, StreamProvider<QList<Favourite>>> favouriteRowsProvider;

// The rows of a content type as the calling build's dependency: the rows at hand, or the first
// ones once they arrive. Fails when the rows failed.
QCoro::Task<QList<Favourite>> watchFavouriteRows(Ref ref, QString contentType);

// Legacy rows (stored without a title) looked up per computation of one list; later ones are
// left out.
inline constexpr int favouriteLookupLimit = 30;

// The rows as titles, in row order: a titled row becomes a title from its own fields at once;
// a legacy row is looked up in its playlist's search index, else asked of the active
// playlist's provider, and skipped when neither knows it (or, while adult content is hidden,
// when it reads as adult). Titles of categories hidden on their own playlist, and on a
// low-memory device high-resolution titles, are dropped.
QCoro::Task<QList<Movie>> resolveFavouriteMovies(Ref ref, QList<Favourite> rows);
QCoro::Task<QList<Series>> resolveFavouriteSeries(Ref ref, QList<Favourite> rows);
// The watched rows of `contentType` ("movie", "watchlist_movie", …) resolved into titles.
QCoro::Task<QList<Movie>> watchFavouriteMovies(Ref ref, QString contentType);
QCoro::Task<QList<Series>> watchFavouriteSeries(Ref ref, QString contentType);

// The favourite films ("movie" rows) and series ("series" rows), resolved.
extern const AsyncProvider<QList<Movie>> favouriteMoviesProvider;
extern const AsyncProvider<QList<Series>> favouriteSeriesProvider;

} // namespace zv
