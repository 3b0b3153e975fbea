#pragma once

#include "data/models/movie.h"
#include "data/models/series.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace zv {

// The orders of the catalogue's sort menu, in menu order.
enum class CatalogSort { recentlyAdded = 0, titleAZ = 1, year = 2, rating = 3 };

inline constexpr std::array<CatalogSort, 4> kCatalogSorts{CatalogSort::recentlyAdded, CatalogSort::titleAZ, CatalogSort::year,
                                                          CatalogSort::rating};

// The string-table key of the order's menu label ("sort_recently_added" …).
QString catalogSortLabelKey(CatalogSort sort);

// A sorted copy; the given list is left as it is. `reverse` turns the whole sorted list round
// (the sort button's second press). Elements that compare equal keep no particular order.
QList<Movie> sortMovies(const QList<Movie> &movies, CatalogSort sort, bool reverse = false);
QList<Series> sortSeries(const QList<Series> &series, CatalogSort sort, bool reverse = false);

// Poster columns for a width in logical pixels: as many 200-px tiles as the grid's layout
// starts from, within 2..12.
int catalogColumnsForWidth(double width);

namespace detail {

// Case-folded names compared by character code: no locale collation.
bool catalogTitleBefore(const QString &a, const QString &b);
// Whether id `a` comes before `b` in descending numeric order; a non-number counts as 0.
bool catalogIdDescBefore(const QString &a, const QString &b);
// The year of a year text: its first four characters as a number, 0 when absent or not one.
int catalogYearInt(const std::optional<QString> &year);

} // namespace detail

} // namespace zv
