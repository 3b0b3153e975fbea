#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "core/text/high_res_rules.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QHash>
#include <QList>
#include <QString>

namespace zv {

// The home's category belts: the biggest categories of the home lists, grouped by playlist and
// category, newest titles first.

struct MovieCategoryBelt
{
    QString id; // category id
    QList<Movie> movies;
    QString playlistId;
    QString title;
    bool operator==(const MovieCategoryBelt &) const = default;
};

struct SeriesCategoryBelt
{
    QString id;
    QString playlistId;
    QList<Series> series;
    QString title;
    bool operator==(const SeriesCategoryBelt &) const = default;
};

// How many records the holders keep and the home shows.
inline constexpr int kCategoryBeltSmallest = 4;
int movieCategoryRecordsKept(MemoryTier memory);
int seriesCategoryRecordsKept(MemoryTier memory);
inline constexpr int kMovieCategoryBeltsShown = 5;
inline constexpr int kSeriesCategoryBeltsShown = 3;

// "<playlist id>|<category id>" → category name, for every playlist, without adult, high-
// resolution or hidden categories.
extern const AsyncProvider<QHash<QString, QString>> vodCategoryNamesProvider;
extern const AsyncProvider<QHash<QString, QString>> seriesCategoryNamesProvider;

// Records, most titles first; equal counts keep the order their categories first occur in.
extern const AsyncProvider<QList<MovieCategoryBelt>> movieCategoryBeltsProvider;
extern const AsyncProvider<QList<SeriesCategoryBelt>> seriesCategoryBeltsProvider;

struct HomeCategoryKey
{
    QString categoryId;
    QString playlistId;
    bool operator==(const HomeCategoryKey &) const = default;
};
size_t qHash(const HomeCategoryKey &key, size_t seed = 0) noexcept;

// Every title of one category and playlist of the home lists, newest first, uncut: the lists
// of the category belts' view-all pages.
extern const Family<HomeCategoryKey, AsyncProvider<QList<Movie>>> homeCategoryMoviesProvider;
extern const Family<HomeCategoryKey, AsyncProvider<QList<Series>>> homeCategorySeriesProvider;

} // namespace zv
