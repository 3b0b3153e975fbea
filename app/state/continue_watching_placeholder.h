#pragma once

#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "data/models/movie.h"
#include "data/models/series.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {


// Continue watching, until other devices report positions: made from this device's history only.

// One continue-watching entry (home screen), made from the local history only: a film or a
// series with the stored title and artwork. No position comes from another device yet, so
// otherDevice is never set.
struct ContinueItem
{
    std::optional<Movie> movie;
    std::optional<Series> series;
    std::optional<double> progress; // 0 to 1
    std::optional<QString> otherDevice;
    qint64 positionSeconds = 0;
    QString playlistId;
    qint64 watchedAtMs = 0;
    QString episodeLabel;
    QString episodeId;

    // The card's second line: the episode label of a series, else the year of a film.
    QString subtitle() const;
};
// Films and series of the local history in progress, newest first, at most 25.
extern const AsyncProvider<QList<ContinueItem>> continueWatchingProvider;
// The films and series of the active playlist watched lately, newest first, at most 25.
extern const AsyncProvider<QList<ContinueItem>> recentlyWatchedVodProvider;
// Builds the entries of history rows: films from "movie" rows, a series once from its newest
// "episode" row; channels and rows of neither kind are left out. At most `limit`. Pure.
QList<ContinueItem> continueItemsOf(const QList<WatchHistoryData> &rows, int limit);

} // namespace zv
