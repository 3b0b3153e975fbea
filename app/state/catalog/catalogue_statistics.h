#pragma once

#include "state/catalog/catalogue_stats.h"
#include "state/catalog/vod_repository.h"

#include "core/reactive/provider.h"
#include "state/hidden_content_sets.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace zv {

class AppDatabase;
class Clock;

// How many live channels, films and series a playlist has, in total and per category, counted
// in the background. UI thread only.

// The clock of the statistics' timers and of the counts' times; tests give a FakeClock.
extern const Provider<Clock *> catalogueStatsClockProvider;

// The active playlist's live channels.
extern const AsyncProvider<CatalogueStats> liveCatalogueStatsProvider;
// The films and series of the VOD playlist, hidden categories included.
extern const AsyncProvider<CatalogueStats> movieCatalogueSweepProvider;
extern const AsyncProvider<CatalogueStats> seriesCatalogueSweepProvider;
// The sweeps without the hidden categories of the VOD playlist.
extern const Provider<AsyncValue<CatalogueStats>> movieCatalogueStatsProvider;
extern const Provider<AsyncValue<CatalogueStats>> seriesCatalogueStatsProvider;

// The totals across the playlists of the VOD scope.
struct CatalogueScope
{
    // Playlists with a finished result of the current adult visibility.
    int known = 0;
    int lines = 0;
    // Over playlists with progress only: the counted fraction of each, at most 0.99.
    double partial = 0.0;
    // None when no playlist contributed.
    std::optional<qint64> total;

    bool operator==(const CatalogueScope &) const = default;
};

struct CatalogueScopeSum
{
    CatalogueScope scope;
    // Playlists still to count, in scope order.
    QStringList unfinished;
};

extern const AsyncProvider<CatalogueScope> allPlaylistsMovieScopeProvider;
extern const AsyncProvider<CatalogueScope> allPlaylistsSeriesScopeProvider;

AsyncValue<CatalogueStats> visibleCatalogueStats(const AsyncValue<CatalogueStats> &value, const QSet<QString> &hiddenIds);
qint64 visibleCachedTotal(qint64 total, const QHash<QString, qint64> &counts, const QSet<QString> &hiddenIds);
// 1 to 99 while some playlists are still counted; none otherwise.
std::optional<int> scopePercent(const std::optional<CatalogueScope> &scope);
// The wait before a paused sweep tries again: the provider's wait plus 30 s, at least 60 s.
std::chrono::microseconds catalogueResumeDelay(std::chrono::microseconds providerWait);

// The stored counts of the playlists: finished results and progress.
QCoro::Task<CatalogueScopeSum> sumCachedCatalogueTotals(std::shared_ptr<AppDatabase> db, QString kind, QStringList playlistIds,
                                                        HiddenByPlaylist hidden, AdultVisibility visibility, qint64 nowMs);

// Offers the statistics to views by name.
void registerCatalogueStatsQmlHolders();

} // namespace zv
