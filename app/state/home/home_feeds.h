#pragma once

#include "core/reactive/observable.h"
#include "core/reactive/provider.h"
#include "core/text/high_res_rules.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// The home's catalogue lists: walks of the active playlist's film and series categories (of
// the other playlists while the active one is an M3U list) within fixed caps, and the lists
// the belts, the top ten and the hero derive from them. Every list leaves out adult and
// high-resolution titles and categories, whatever the adult setting.

// The caps of the walks. Low values apply on a low-memory device.
struct HomeFeedCaps
{
    int beltLimit = 20;          // newest films, newest series, mixed list, each category belt
    int homeCategories = 20;     // non-fresh categories for all films and the newest series
    int movieCap = 4'000;        // size at which the walk of all films stops
    int seriesCap = 10'000;      // size at which the walk of all series stops
    int seriesCategories = 30;   // non-fresh categories for all series
    int freshTaken = 300;        // newest items taken from each fresh category
    int freshTakenNewest = 100;  // the same for the newest series
};
HomeFeedCaps homeFeedCapsFor(MemoryTier memory);
int _beltLimit(MemoryTier memory);
int homeCategoriesBudget(MemoryTier memory);

// The memory tier the home's caps follow. The desktop never reads its memory size; tests put
// `low` here.
extern const Provider<MemoryTier> homeMemoryTierProvider;

// How many walks of the home's lists have not ended yet, overtaken ones included: an
// overtaken walk still finishes the request it waits on before it stops. For tests and
// diagnostics.
extern const Provider<std::shared_ptr<Observable<int>>> homeWalksUnderWayProvider;

// Fresh categories are requested with this cache lifetime, every other one with the
// repository's own.
inline constexpr int kHomeFreshTtlSecs = 1'200;

// All films of the home, in walk order, each stamped with its playlist id.
extern const AsyncProvider<QList<Movie>> allMoviesProvider;
// All series of the home, in walk order, each stamped with its playlist id. Starts only after
// the newest series are served.
extern const AsyncProvider<QList<Series>> allSeriesProvider;
// At most `_beltLimit` series, newest first; stamped only where the repository gave an id.
extern const AsyncProvider<QList<Series>> recentSeriesProvider;
// At most `_beltLimit` films, newest first, cooling-down streams left out unless that leaves
// none.
extern const AsyncProvider<QList<Movie>> recentlyAddedProvider;
// Every film of `allMoviesProvider`, newest first.
extern const AsyncProvider<QList<Movie>> recentlyAddedFullProvider;

// One entry of the mixed list: a film or a series.
struct HomeTitle
{
    std::optional<Movie> movie;
    std::optional<Series> series;
    bool operator==(const HomeTitle &) const = default;
};
// At most `_beltLimit` items, films and series alternating.
extern const AsyncProvider<QList<HomeTitle>> recentlyAddedMixedProvider;

// The ids of the playlists on this device.
extern const Provider<QSet<QString>> heldPlaylistIdsProvider;

// Newest first: added time descending (missing counts as 0), ties by the numeric stream id
// descending (a non-number counts as 0). Series: last-modified time, ties by numeric series id.
QList<Movie> newestMoviesFirst(QList<Movie> movies);
QList<Series> newestSeriesFirst(QList<Series> series);

// Films and series alternating, at most `limit` items.
QList<HomeTitle> mixNewest(const QList<Movie> &movies, const QList<Series> &series, int limit);

} // namespace zv
