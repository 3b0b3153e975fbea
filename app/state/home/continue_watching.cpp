#include "state/home/continue_watching.h"

#include "core/reactive/provider_container.h"
#include "data/repositories/history_repository.h"
#include "state/active_content.h"
#include "state/state_spine.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <memory>

namespace zv {

QString ContinueItem::subtitle() const
{
    if (series) {
        const QString label = episodeLabel.value_or(QString()).trimmed();
        if (!label.isEmpty())
            return label.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).join(QStringLiteral(" - "));
        return series->year().value_or(QString());
    }
    if (movie && movie->year())
        return *movie->year();
    return {};
}

QString ContinueItem::entryKey() const
{
    if (series)
        return series->playlistId().value_or(QString()) + QStringLiteral("|s|") + series->seriesId();
    if (movie)
        return movie->playlistId().value_or(QString()) + QStringLiteral("|m|") + movie->streamId();
    return {};
}

QString ContinueItem::resumeKey() const
{
    if (series)
        return series->playlistId().value_or(QString()) + u'|' + series->seriesId();
    if (movie)
        return movie->playlistId().value_or(QString()) + u'|' + movie->streamId();
    return {};
}

namespace {

// Until other devices publish positions: this device's history alone.
QList<ContinueItem> continueItemsOf(const QList<WatchHistoryData> &rows, int limit)
{
    QList<ContinueItem> out;
    QSet<QString> seriesSeen;
    for (const WatchHistoryData &row : rows) {
        if (out.size() >= limit)
            break;
        ContinueItem item;
        if (!row.completed)
            item.resumeSecs = row.positionSeconds;
        item.watchedAtMs = row.watchedAt;
        if (row.durationSeconds && *row.durationSeconds > 0)
            item.progress = std::clamp(double(row.positionSeconds) / double(*row.durationSeconds), 0.0, 1.0);
        if (row.contentType == QLatin1String("movie")) {
            MovieFields f;
            f.streamId = row.contentId;
            f.name = row.title.value_or(QString());
            f.streamIcon = row.imageUrl;
            f.year = row.year;
            f.categoryId = row.categoryId;
            f.containerExtension = row.containerExt;
            f.playlistId = row.playlistId;
            item.movie = Movie(std::move(f));
        } else if (row.contentType == QLatin1String("episode") && row.seriesId && !row.seriesId->isEmpty()) {
            // A series shows once, from its newest episode.
            const QString key = row.playlistId + u'|' + *row.seriesId;
            if (seriesSeen.contains(key))
                continue;
            seriesSeen.insert(key);
            SeriesFields f;
            f.seriesId = *row.seriesId;
            f.name = row.title.value_or(QString());
            f.cover = row.imageUrl;
            f.year = row.year;
            f.categoryId = row.categoryId;
            f.playlistId = row.playlistId;
            item.series = Series(std::move(f));
            item.episodeId = row.contentId;
            item.episodeLabel = row.episodeLabel;
        } else {
            continue;
        }
        out.append(std::move(item));
    }
    return out;
}

constexpr int kContinueLimit = 25;

QCoro::Task<QList<ContinueItem>> continueFromHistory(std::shared_ptr<HistoryRepository> history)
{
    auto reading = history->continueWatchingVod();
    QList<WatchHistoryData> rows = co_await std::move(reading);
    rows.removeIf([](const WatchHistoryData &row) { return row.completed; });
    co_return continueItemsOf(rows, kContinueLimit);
}

QCoro::Task<QList<ContinueItem>> recentFromHistory(std::shared_ptr<HistoryRepository> history, QString playlistId)
{
    auto reading = history->recent(100);
    QList<WatchHistoryData> rows = co_await std::move(reading);
    rows.removeIf([&](const WatchHistoryData &row) { return row.playlistId != playlistId; });
    co_return continueItemsOf(rows, kContinueLimit);
}

} // namespace

const AsyncProvider<QList<ContinueItem>> continueWatchingProvider =
    AsyncProvider<QList<ContinueItem>>([](Ref ref) { return continueFromHistory(ref.watch(historyRepositoryProvider)); })
        .named("continueWatchingProvider");
const AsyncProvider<QList<ContinueItem>> recentlyWatchedVodProvider =
    AsyncProvider<QList<ContinueItem>>([](Ref ref) {
        const QString active = activePlaylistIdOf(ref.watch(activePlaylistProvider));
        return recentFromHistory(ref.watch(historyRepositoryProvider), active);
    }).named("recentlyWatchedVodProvider");

} // namespace zv

namespace zv {

std::optional<ContinueItem> _freshestContinueItem(ProviderContainer &ref, const ContinueItem &tapped)
{
    try {
        const AsyncValue<QList<ContinueItem>> now = ref.read(continueWatchingProvider);
        const QList<ContinueItem> *list = now.valueOrNull();
        if (!list)
            return std::nullopt;
        const QString key = tapped.entryKey();
        const auto same = std::find_if(list->cbegin(), list->cend(), [&](const ContinueItem &e) { return e.entryKey() == key; });
        if (same == list->cend())
            return std::nullopt;
        // Another episode watched since counts as fresher whatever its position.
        if (same->series && same->episodeId != tapped.episodeId)
            return *same;
        if (same->resumeSecs.value_or(0) > tapped.resumeSecs.value_or(0))
            return *same;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace zv
