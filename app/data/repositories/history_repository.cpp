/*
 * Stores and answers watch history for the profile that the resolver names. Each query or write
 * first awaits the resolver and then makes one database call with the id it gave, so no profile id
 * is kept between calls. If the resolver fails, its exception reaches the caller and the database
 * is not touched. The live list follows the same two steps, but only once its stream asks for
 * them.
 */
#include "data/repositories/history_repository.h"

#include "core/async/clock.h"

#include <QPointer>

namespace zv {

namespace {

// A free function, so its frame holds no pointer to the repository. The database can be destroyed
// while the resolver is pending, which is why it arrives as a QPointer and is tested after the
// await, not before.
QCoro::Task<QueryStream<QList<WatchHistoryData>>> resolveWatch(QPointer<AppDatabase> db, ProfileResolver resolver)
{
    auto step = resolver();
    const QString profileId = co_await std::move(step);
    if (!db)
        throw std::runtime_error("database is gone");
    co_return db->watchRecentHistory(profileId);
}

} // namespace

// Past 120 s either rule suffices: the last minute, or 98 percent. Of 1200 s the minute rule comes
// first, at 1140 rather than 1176; of 7200 s the share does, at 7056 rather than 7140. At 120 s or
// less only the share counts, as the last minute would be half of the item or more: 100 s
// completes at 98.
bool HistoryRepository::isCompleted(qint64 p, std::optional<qint64> duration)
{
    // An unknown, zero or negative length never completes, which also keeps the division below
    // from a zero divisor.
    if (!duration || *duration <= 0)
        return false;
    const qint64 d = *duration;
    const double share = double(p) / double(d);
    if (d > 120)
        return p >= d - 60 || share >= 0.98;
    return share >= 0.98;
}

QCoro::Task<void> HistoryRepository::recordProgress(QString contentId, QString contentType, QString playlistId,
                                                    qint64 positionSeconds, ProgressDetails details)
{
    // Only the presence of a length is tested, so a reported length of 0 still stores a film at
    // position 10, while the same report with no length is dropped.
    const bool store = contentType == QStringLiteral("channel") || positionSeconds > 29 || details.durationSeconds;
    if (!store)
        co_return;
    auto step2 = m_resolver();
    const QString profileId = co_await std::move(step2);
    // The caller's answer wins even when it is false at the very end; the computed one is used
    // only when none was given.
    const bool completed = details.completed.value_or(isCompleted(positionSeconds, details.durationSeconds));
    auto step3 = m_db.upsertHistory({.profileId = profileId,
                                 .contentType = contentType,
                                 .contentId = contentId,
                                 .seriesId = details.seriesId,
                                 .playlistId = playlistId,
                                 .positionSeconds = positionSeconds,
                                 .durationSeconds = details.durationSeconds,
                                 .watchedAt = qint64(m_db.clock().nowMs()),
                                 .completed = completed,
                                 .isAdult = details.isAdult,
                                 .title = details.title,
                                 .imageUrl = details.imageUrl,
                                 .containerExt = details.containerExt,
                                 .year = details.year,
                                 .categoryId = details.categoryId,
                                 .episodeLabel = details.episodeLabel});
    co_await std::move(step3);
}

QCoro::Task<std::optional<WatchHistoryData>> HistoryRepository::progressFor(QString contentId, QString contentType,
                                                                            QString playlistId)
{
    auto step4 = m_resolver();
    const QString profileId = co_await std::move(step4);
    auto step5 = m_db.historyFor(profileId, contentType, contentId, playlistId);
    co_return co_await std::move(step5);
}

QCoro::Task<QHash<QString, WatchHistoryData>> HistoryRepository::progressForMany(QStringList episodeIds, QString playlistId)
{
    auto step6 = m_resolver();
    const QString profileId = co_await std::move(step6);
    auto step7 = m_db.historyForMany(profileId, episodeIds, playlistId);
    co_return co_await std::move(step7);
}

QCoro::Task<QList<WatchHistoryData>> HistoryRepository::recent(int limit)
{
    auto step8 = m_resolver();
    const QString profileId = co_await std::move(step8);
    auto step9 = m_db.recentHistory(profileId, limit);
    co_return co_await std::move(step9);
}

// The function given to the stream captures a guarded database pointer and a copy of the resolver,
// never this, so it can still be called after the repository has gone.
QueryStream<QList<WatchHistoryData>> HistoryRepository::watchRecent()
{
    return QueryStream<QList<WatchHistoryData>>::deferred(
        [db = QPointer<AppDatabase>(&m_db), resolver = m_resolver] { return resolveWatch(db, resolver); });
}

QCoro::Task<QList<WatchHistoryData>> HistoryRepository::continueWatchingVod()
{
    auto step10 = m_resolver();
    const QString profileId = co_await std::move(step10);
    auto step11 = m_db.continueWatchingVod(profileId);
    co_return co_await std::move(step11);
}

QCoro::Task<QList<MostWatchedRow>> HistoryRepository::mostWatched(QString playlistId)
{
    auto step12 = m_resolver();
    const QString profileId = co_await std::move(step12);
    auto step13 = m_db.mostWatched(profileId, playlistId);
    co_return co_await std::move(step13);
}

QCoro::Task<int> HistoryRepository::remove(QString contentType, QString contentId, QString playlistId,
                                          std::optional<QString> seriesId)
{
    auto resolving = m_resolver();
    const QString profileId = co_await std::move(resolving);
    auto removing = m_db.removeFromHistory(profileId, contentType, contentId, playlistId, seriesId);
    co_return co_await std::move(removing);
}

} // namespace zv
