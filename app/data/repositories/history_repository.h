#pragma once

#include "data/database/app_database.h"
#include "data/repositories/current_profile_resolver.h"

namespace zv {

// The optional parts of one progress report.
struct ProgressDetails
{
    OptInt durationSeconds{};
    std::optional<bool> completed{}; // decided from position and length when absent
    OptText seriesId{};
    bool isAdult = false;
    OptText title{};
    OptText imageUrl{};
    OptText containerExt{};
    OptText year{};
    OptText categoryId{};
    OptText episodeLabel{};
};

// The current profile's watch history, for the player and the screens. Raises no sync signal.
class HistoryRepository
{
public:
    HistoryRepository(AppDatabase &db, ProfileResolver resolver) : m_db(db), m_resolver(std::move(resolver)) {}

    // Drops a report from the first 29 s of an item of unknown length; stores the rest.
    QCoro::Task<void> recordProgress(QString contentId, QString contentType, QString playlistId, qint64 positionSeconds,
                                     ProgressDetails details = {});
    QCoro::Task<std::optional<WatchHistoryData>> progressFor(QString contentId, QString contentType, QString playlistId);
    QCoro::Task<QHash<QString, WatchHistoryData>> progressForMany(QStringList episodeIds, QString playlistId);
    QCoro::Task<QList<WatchHistoryData>> recent(int limit);
    QueryStream<QList<WatchHistoryData>> watchRecent();
    QCoro::Task<QList<WatchHistoryData>> continueWatchingVod();
    QCoro::Task<QList<MostWatchedRow>> mostWatched(QString playlistId);
    // Deletes the current profile's row of one item, or with a series id every row of that
    // series on the playlist; answers how many rows went.
    QCoro::Task<int> remove(QString contentType, QString contentId, QString playlistId,
                            std::optional<QString> seriesId = std::nullopt);

    // Whether a report counts as watched to the end when the caller did not say.
    static bool isCompleted(qint64 positionSeconds, std::optional<qint64> durationSeconds);

private:
    AppDatabase &m_db;
    ProfileResolver m_resolver;
};

} // namespace zv
