#pragma once

#include "core/reactive/provider.h"
#include "core/reactive/ref.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "features/home/trending_keys.h"
#include "state/hidden_content_sets.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// The home's top ten: the maker's trending titles placed on the films and series the home
// holds, found by a canonical key, else searched in the index; the most watched films when
// too few could be placed. UI thread only.

// One entry of the list: a film or a series, never both.
struct TrendingItem
{
    std::optional<Movie> film;
    std::optional<Series> series;

    static TrendingItem ofMovie(Movie movie);
    static TrendingItem ofSeries(Series series);

    // "S" and the series id for a series, else "M" and the stream id; a list holds each once.
    QString uid() const;
    // The series' cover, else the film's icon, is not blank.
    bool hasArtwork() const;
    QString title() const;
    // The series' cover, else the film's icon, trimmed; empty when there is none.
    QString artwork() const;

    bool operator==(const TrendingItem &) const = default;
};

inline constexpr int kTrendingAsked = 30;
inline constexpr int kTrendingSearched = 12;
inline constexpr int kTrendingMost = 30;
inline constexpr int kTrendingFewest = 3;
inline constexpr int kTrendingIndexRows = 400;
inline constexpr int kTrendingShortestTerm = 3;
inline constexpr int kTrendingShown = 15;

// The index rows and catalogue search for a title no key placed; none when nothing fits.
// Hidden categories are each playlist's of the two sets.
QCoro::Task<std::optional<TrendingItem>> _findInCatalogue(Ref ref, QString title, QString key, HiddenByPlaylist hiddenFilms,
                                                          HiddenByPlaylist hiddenSeries);

// At most 30 entries, those placed by key first, then those found by the search; the most
// watched films of the active playlist when fewer than three were placed.
extern const AsyncProvider<QList<TrendingItem>> top10Provider;

} // namespace zv
