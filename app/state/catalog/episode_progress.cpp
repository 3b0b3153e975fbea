/*
 * Decides which episode of a series to play next and how far each episode has been watched, from
 * the history rows of one playlist. The two coroutines load the rows through HistoryRepository and
 * back the two provider families, which cache the answers per key. The household helpers work on
 * data already in hand: householdResumeFor picks a resume point from the continue-watching list,
 * and resumeOverride and householdCardProgress each take such an episode id with its seconds. The
 * cached answers do not follow new plays by themselves, so invalidateEpisodeProgress has to run
 * after one.
 */
#include "state/catalog/episode_progress.h"

#include "core/i18n/locale_controller.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/repositories/history_repository.h"
#include "state/catalog/catalogue_state.h"
#include "state/cross_device_history.h"
#include "state/home/continue_watching.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

#include <algorithm>
#include <limits>

namespace zv {

namespace {

// Blank counts as absent. The trim serves the test alone; callers pass the id on as it is.
bool hasPlaylistId(const std::optional<QString> &id)
{
    return id && !id->trimmed().isEmpty();
}

QStringList episodeIdsOf(const QList<Episode> &episodes)
{
    QStringList ids;
    ids.reserve(episodes.size());
    for (const Episode &episode : episodes)
        ids.append(episode.id());
    return ids;
}

// The walk over the flat list: the most recently watched unfinished episode resumes; else the
// first untouched episode after the latest completed one, wrapping to the first untouched one,
// and the very first episode when every one has a row.
NextEpisode nextInWatchOrder(const QList<Episode> &episodes, const QHash<QString, WatchHistoryData> &rows)
{
    // Lower than a real watch time, so the first row of either kind is taken even when its time is
    // zero.
    constexpr qint64 kBeforeAnyTime = std::numeric_limits<qint64>::min();
    qint64 latestUnfinishedAt = kBeforeAnyTime;
    qint64 latestCompletedAt = kBeforeAnyTime;
    std::optional<qsizetype> unfinished;
    std::optional<qsizetype> latestCompleted;
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        const auto row = rows.constFind(episodes[i].id());
        if (row == rows.cend())
            continue;
        // Strictly later only: on equal times the earlier episode of the list stays.
        if (!row->completed && row->watchedAt > latestUnfinishedAt) {
            latestUnfinishedAt = row->watchedAt;
            unfinished = i;
        } else if (row->completed && row->watchedAt > latestCompletedAt) {
            latestCompletedAt = row->watchedAt;
            latestCompleted = i;
        }
    }
    // An unfinished episode wins even over a completion watched later: with episode 2 unfinished
    // at time 100 and episode 5 completed at time 500, episode 2 resumes.
    if (unfinished) {
        const Episode &episode = episodes[*unfinished];
        return NextEpisode{episode, rows.value(episode.id()).positionSeconds};
    }
    // With episodes 1 and 2 completed, 2 the later, start is index 2 and episode 3 is tried first.
    // When the last episode is the latest completed, start equals the size and the loop is
    // skipped.
    const qsizetype start = latestCompleted ? *latestCompleted + 1 : 0;
    for (qsizetype i = start; i < episodes.size(); ++i) {
        if (!rows.contains(episodes[i].id()))
            return NextEpisode{episodes[i], std::nullopt};
    }
    for (const Episode &episode : episodes) {
        if (!rows.contains(episode.id()))
            return NextEpisode{episode, std::nullopt};
    }
    // Reached only when every episode is completed. first() needs a non-empty list, which
    // nextToWatchOf checks before calling.
    return NextEpisode{episodes.first(), std::nullopt};
}

QCoro::Task<std::optional<NextEpisode>> nextToWatchOf(Ref ref, NextToWatchKey key)
{
    // The value is not used; watching it makes the answer be computed again once history rows are
    // removed.
    ref.watch(historyRemovalRevisionProvider);
    std::optional<QString> playlistId = key.playlistId;
    // The current playlist is watched only when the key names none, so an answer for a named
    // playlist does not depend on it.
    if (!hasPlaylistId(playlistId))
        playlistId = ref.watch(vodPlaylistIdProvider);
    const std::shared_ptr<HistoryRepository> history = ref.watch(historyRepositoryProvider);
    // The series comes by the key's own playlist id, so it is the same entry the page shows.
    auto loading = ref.watch(seriesInfoProvider(TitleInfoKey{key.seriesId, key.playlistId}).future());
    const Series series = co_await std::move(loading);
    const QList<Episode> episodes = flatEpisodes(series);
    if (episodes.isEmpty())
        co_return std::nullopt;
    // History rows are stored per playlist, so without an id there is nothing to look up and the
    // series starts at its first episode.
    if (!hasPlaylistId(playlistId))
        co_return NextEpisode{episodes.first(), std::nullopt};
    auto reading = history->progressForMany(episodeIdsOf(episodes), *playlistId);
    const QHash<QString, WatchHistoryData> rows = co_await std::move(reading);
    co_return nextInWatchOrder(episodes, rows);
}

// An id missing from the result can mean no history row, a completed episode or an unknown length;
// the map alone does not tell these apart.
QCoro::Task<QHash<QString, double>> seasonProgressOf(Ref ref, SeasonProgressKey key)
{
    const std::shared_ptr<HistoryRepository> history = ref.watch(historyRepositoryProvider);
    auto reading = history->progressForMany(key.episodeIds, key.playlistId);
    const QHash<QString, WatchHistoryData> rows = co_await std::move(reading);
    QHash<QString, double> progress;
    for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
        // The length test also keeps the division below from dividing by zero.
        if (row->completed || !row->durationSeconds || *row->durationSeconds <= 0)
            continue;
        // 600 of 2400 seconds gives 0.25; a position past the end, such as 2500 of 2400, is held
        // at 1.0.
        const double fraction = double(row->positionSeconds) / double(*row->durationSeconds);
        progress.insert(row.key(), std::clamp(fraction, 0.0, 1.0));
    }
    co_return progress;
}

} // namespace

// has_value is hashed too because the defaulted comparison treats an absent id and an empty one as
// different keys, although nextToWatchOf handles both alike.
size_t qHash(const NextToWatchKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.seriesId, key.playlistId.value_or(QString()), key.playlistId.has_value());
}

// The order of the ids counts in both hash and comparison: the same season listed in another order
// is a separate entry.
size_t qHash(const SeasonProgressKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.playlistId, key.episodeIds);
}

// Ref and key are taken by value and moved into the coroutine, whose frame owns them across its
// suspensions.
const Family<NextToWatchKey, AsyncProvider<std::optional<NextEpisode>>> nextToWatchProvider =
    Family<NextToWatchKey, AsyncProvider<std::optional<NextEpisode>>>(
        [](Ref ref, NextToWatchKey key) { return nextToWatchOf(std::move(ref), std::move(key)); })
        .named("nextToWatchProvider");

const Family<SeasonProgressKey, AsyncProvider<QHash<QString, double>>> seasonProgressProvider =
    Family<SeasonProgressKey, AsyncProvider<QHash<QString, double>>>(
        [](Ref ref, SeasonProgressKey key) { return seasonProgressOf(std::move(ref), std::move(key)); })
        .autoDispose()
        .named("seasonProgressProvider");

// nextInWatchOrder takes this order as the watch order, so a series with specials and no history
// starts with a special.
QList<Episode> flatEpisodes(const Series &series)
{
    QList<Episode> all;
    // The map's keys ascend, so specials (season 0) come first.
    for (const QList<Episode> &season : series.episodes())
        all += season;
    return all;
}

// An id that the series does not contain gives no override, while a known id with missing or zero
// seconds still selects the episode, only without a resume point.
std::optional<NextEpisode> resumeOverride(const Series &series, const std::optional<QString> &episodeId,
                                          std::optional<qint64> seconds)
{
    const QString id = episodeId.value_or(QString()).trimmed();
    if (id.isEmpty())
        return std::nullopt;
    for (const Episode &episode : flatEpisodes(series)) {
        if (episode.id() != id)
            continue;
        if (seconds && *seconds >= 1)
            return NextEpisode{episode, seconds};
        return NextEpisode{episode, std::nullopt};
    }
    return std::nullopt;
}

// Relies on the items being ordered newest first, since the first entry that matches both series
// and playlist ends the search.
std::optional<HouseholdResume> householdResumeFor(const QList<ContinueItem> &items, const std::optional<QString> &playlistId,
                                                  const QString &seriesId)
{
    if (!playlistId || playlistId->isEmpty())
        return std::nullopt;
    for (const ContinueItem &item : items) {
        if (!item.series || item.series->seriesId() != seriesId || item.series->playlistId() != playlistId)
            continue;
        // The newest entry of the series decides; an older one from another device is stale.
        const QString episodeId = item.episodeId.value_or(QString()).trimmed();
        // If this device has the newest entry, nothing is adopted, even when an older entry from
        // another device follows.
        if (!item.fromDevice || episodeId.isEmpty())
            return std::nullopt;
        return HouseholdResume{episodeId, item.resumeSecs};
    }
    return std::nullopt;
}

// Gives a value only for the one episode that the resume point names: 900 seconds of a 3600 second
// episode is 0.25, and other episodes get none.
std::optional<double> householdCardProgress(const Episode &episode, const std::optional<QString> &episodeId,
                                            std::optional<qint64> seconds)
{
    const QString id = episodeId.value_or(QString()).trimmed();
    if (id.isEmpty() || id != episode.id() || !seconds || *seconds <= 0)
        return std::nullopt;
    const std::optional<qint64> duration = episode.durationSecs();
    if (!duration || *duration <= 0)
        return std::nullopt;
    return std::clamp(double(*seconds) / double(*duration), 0.0, 1.0);
}

QString episodeCode(const Episode &episode)
{
    if (!episode.episodeNum())
        return uiText(QStringLiteral("episode"));
    return uiText(QStringLiteral("season_abbr")) + QString::number(episode.season()) + u' ' + uiText(QStringLiteral("episode_abbr"))
        + QString::number(*episode.episodeNum());
}

void invalidateEpisodeProgress(ProviderContainer &container, const QString &seriesId, const std::optional<QString> &playlistId)
{
    // The key must equal the one being watched, including whether the playlist id is absent or
    // empty; otherwise the old answer stays cached.
    container.invalidate(nextToWatchProvider(NextToWatchKey{seriesId, playlistId}));
    // The whole family goes, because its keys hold lists of episode ids that are not known here.
    container.invalidate(seasonProgressProvider);
    container.invalidate(continueWatchingProvider);
}

} // namespace zv
