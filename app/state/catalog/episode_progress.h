#pragma once

#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/episode.h"
#include "data/models/series.h"

#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

class ProviderContainer;
struct ContinueItem;

// The episode to play next, with where to resume it.
struct NextEpisode
{
    Episode episode;
    std::optional<qint64> resumeSeconds;
};

struct NextToWatchKey
{
    QString seriesId;
    std::optional<QString> playlistId;
    bool operator==(const NextToWatchKey &) const = default;
};
size_t qHash(const NextToWatchKey &key, size_t seed = 0) noexcept;

// The episode a series' Play button starts; none for a series without episodes. Kept until
// invalidated (after plays and marks, and when history rows are removed).
extern const Family<NextToWatchKey, AsyncProvider<std::optional<NextEpisode>>> nextToWatchProvider;

struct SeasonProgressKey
{
    QString playlistId;
    QStringList episodeIds; // one season, in the provider's order
    bool operator==(const SeasonProgressKey &) const = default;
};
size_t qHash(const SeasonProgressKey &key, size_t seed = 0) noexcept;

// Episode id to the fraction watched (0 to 1) for the unfinished episodes of known length.
extern const Family<SeasonProgressKey, AsyncProvider<QHash<QString, double>>> seasonProgressProvider;

// Every episode of the series: seasons ascending, each in the provider's order.
QList<Episode> flatEpisodes(const Series &series);

// The episode an explicit resume point names, with the seconds when at least 1.
std::optional<NextEpisode> resumeOverride(const Series &series, const std::optional<QString> &episodeId,
                                          std::optional<qint64> seconds);

// Progress of this series adopted from another linked device, from the continue-watching list.
struct HouseholdResume
{
    QString episodeId;
    std::optional<qint64> seconds;
    bool operator==(const HouseholdResume &) const = default;
};
std::optional<HouseholdResume> householdResumeFor(const QList<ContinueItem> &items, const std::optional<QString> &playlistId,
                                                  const QString &seriesId);
std::optional<double> householdCardProgress(const Episode &episode, const std::optional<QString> &episodeId,
                                            std::optional<qint64> seconds);

// "S2 E5" in the interface language; "Episode" without a number.
QString episodeCode(const Episode &episode);

// After a play from the series page returns, or an episode is marked as watched: the next
// episode of the series, every season's progress and the continue-watching row are read anew.
void invalidateEpisodeProgress(ProviderContainer &container, const QString &seriesId, const std::optional<QString> &playlistId);

} // namespace zv
