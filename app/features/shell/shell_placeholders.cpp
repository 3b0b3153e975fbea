#include "features/shell/shell_placeholders.h"

#include "core/reactive/provider_container.h"
#include "data/repositories/history_repository.h"
#include "features/live/live_neighbour_hooks.h"
#include "state/state_spine.h"

#include <QSet>

namespace zv {

namespace {

template<typename T>
QCoro::Task<T> answer(T value)
{
    co_return value;
}

} // namespace

const SettableProvider<std::optional<QString>> heroPreviewSlotProvider =
    SettableProvider<std::optional<QString>>(std::optional<QString>()).named("heroPreviewSlotProvider");
const SettableProvider<std::optional<CastDevice>> castConnectedDeviceProvider =
    SettableProvider<std::optional<CastDevice>>(std::optional<CastDevice>()).named("castConnectedDeviceProvider");

QCoro::Task<bool> castMedia(ProviderContainer &, CastMediaRequest)
{
    co_return false;
}

const AsyncProvider<FriendList> friendsListProvider =
    AsyncProvider<FriendList>([](Ref) { return answer(FriendList()); }).named("friendsListProvider");
const AsyncProvider<ShareInbox> shareInboxProvider =
    AsyncProvider<ShareInbox>([](Ref) { return answer(ShareInbox()); }).named("shareInboxProvider");
const AsyncProvider<QList<SharedItem>> sharedMoviesProvider =
    AsyncProvider<QList<SharedItem>>([](Ref) { return answer(QList<SharedItem>()); }).named("sharedMoviesProvider");
const AsyncProvider<QList<SharedItem>> sharedSeriesProvider =
    AsyncProvider<QList<SharedItem>>([](Ref) { return answer(QList<SharedItem>()); }).named("sharedSeriesProvider");
const AsyncProvider<QList<SentShare>> sentMoviesProvider =
    AsyncProvider<QList<SentShare>>([](Ref) { return answer(QList<SentShare>()); }).named("sentMoviesProvider");
const AsyncProvider<QList<SentShare>> sentSeriesProvider =
    AsyncProvider<QList<SentShare>>([](Ref) { return answer(QList<SentShare>()); }).named("sentSeriesProvider");
const Provider<int> unseenSharedMoviesProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharedMoviesProvider");
const Provider<int> unseenSharedSeriesProvider = Provider<int>([](Ref &) { return 0; }).named("unseenSharedSeriesProvider");
const Family<QString, AsyncProvider<QList<SharedItem>>> newSharesOfKindProvider =
    Family<QString, AsyncProvider<QList<SharedItem>>>([](Ref, QString) { return answer(QList<SharedItem>()); })
        .named("newSharesOfKindProvider");
const Provider<NewSharesPresenter> newSharesPopupProvider =
    Provider<NewSharesPresenter>([](Ref &) -> NewSharesPresenter {
        return [](QObject *, QString, QList<SharedItem>) -> QCoro::Task<void> { co_return; };
    }).named("newSharesPopupProvider");

QCoro::Task<void> openSharedItem(QObject *, ProviderContainer &, SharedItem)
{
    co_return;
}

QCoro::Task<void> openSentShare(QObject *, ProviderContainer &, SentShare)
{
    co_return;
}

QCoro::Task<void> openSharedWithMeScreen(QObject *context)
{
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("shared_with_me"));
    co_await std::move(opening);
}

QCoro::Task<void> openSharedByMeScreen(QObject *context)
{
    auto opening = openLiveNotAvailablePage(context, QStringLiteral("shared_by_me"));
    co_await std::move(opening);
}

QString ContinueItem::subtitle() const
{
    if (series)
        return episodeLabel;
    if (movie && movie->year())
        return *movie->year();
    return {};
}

QList<ContinueItem> continueItemsOf(const QList<WatchHistoryData> &rows, int limit)
{
    QList<ContinueItem> out;
    QSet<QString> seriesSeen;
    for (const WatchHistoryData &row : rows) {
        if (out.size() >= limit)
            break;
        ContinueItem item;
        item.positionSeconds = row.positionSeconds;
        item.playlistId = row.playlistId;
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
            item.episodeLabel = row.episodeLabel.value_or(QString());
        } else {
            continue;
        }
        out.append(std::move(item));
    }
    return out;
}

namespace {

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

bool shareToFriendAvailable()
{
    return false;
}

QCoro::Task<void> showShareToFriendSheet(QObject *, LiveChannel)
{
    co_return;
}

const AsyncProvider<UpdateInfo> updateCheckProvider =
    AsyncProvider<UpdateInfo>([](Ref) { return answer(UpdateInfo()); }).named("updateCheckProvider");

void armRecordingSoonWarning(ProviderContainer &) {}
void cancelRecordingSoonWarning(ProviderContainer &) {}
void evaluatePendingStandbyTest(ProviderContainer &) {}

} // namespace zv
