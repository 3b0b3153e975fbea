/*
 * Holds the keys, providers and helpers for episode progress. The two qHash functions let the key
 * structs serve as hash keys, and flatEpisodes joins a series' seasons into one list. Both
 * providers complete with an empty result, and the remaining helpers return none or an empty value
 * whatever they are given.
 */
#include "features/detail/episode_progress.h"

// Stand-in bodies: the episode bookkeeping lands with the series page.

namespace zv {

// Whether a playlist is set is hashed beside its text, so a key without a playlist and one with an
// empty playlist id feed different values into the hash.
size_t qHash(const NextToWatchKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.seriesId, key.playlistId.value_or(QString()), key.playlistId.has_value());
}

size_t qHash(const SeasonProgressKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.playlistId, key.episodeIds);
}

const Family<NextToWatchKey, AsyncProvider<std::optional<NextEpisode>>> nextToWatchProvider =
    Family<NextToWatchKey, AsyncProvider<std::optional<NextEpisode>>>(
        [](Ref, NextToWatchKey) -> QCoro::Task<std::optional<NextEpisode>> { co_return std::nullopt; })
        .named("nextToWatchProvider");

const Family<SeasonProgressKey, AsyncProvider<QHash<QString, double>>> seasonProgressProvider =
    Family<SeasonProgressKey, AsyncProvider<QHash<QString, double>>>(
        [](Ref, SeasonProgressKey) -> QCoro::Task<QHash<QString, double>> { co_return QHash<QString, double>{}; })
        .autoDispose()
        .named("seasonProgressProvider");

// Seasons follow the iteration order of series.episodes(), and each season keeps its own order;
// nothing is sorted by number.
QList<Episode> flatEpisodes(const Series &series)
{
    QList<Episode> all;
    for (const QList<Episode> &season : series.episodes())
        all += season;
    return all;
}

std::optional<NextEpisode> resumeOverride(const Series &, const std::optional<QString> &, std::optional<qint64>)
{
    return std::nullopt;
}

std::optional<HouseholdResume> householdResumeFor(const QList<ContinueItem> &, const std::optional<QString> &, const QString &)
{
    return std::nullopt;
}

std::optional<double> householdCardProgress(const Episode &, const std::optional<QString> &, std::optional<qint64>)
{
    return std::nullopt;
}

QString episodeCode(const Episode &)
{
    return {};
}

void invalidateEpisodeProgress(ProviderContainer &, const QString &, const std::optional<QString> &) {}

} // namespace zv
