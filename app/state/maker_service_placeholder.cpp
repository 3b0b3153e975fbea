#include "state/maker_service_placeholder.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/repositories/history_repository.h"
#include "state/state_spine.h"

namespace zv {

QCoro::Task<ServerPlaylistStatus> askServerPlaylistStatus(bool)
{
    co_return ServerPlaylistStatus{};
}

QCoro::Task<void> pushPlaylistEdit(PlaylistEditPush)
{
    co_return;
}

QCoro::Task<LineBusyAnswer> ZelvonetRepository::lineBusy(LineBusyQuery)
{
    co_return LineBusyAnswer{};
}

QCoro::Task<LineSwitchAnswer> ZelvonetRepository::switchRequest()
{
    co_return LineSwitchAnswer{};
}

QCoro::Task<int> ZelvonetRepository::stopOtherRecordings()
{
    co_return 0;
}

// Nothing records on any line while the service is not linked.
QCoro::Task<bool> ZelvonetRepository::waitForRecordersToStop(QString)
{
    co_return true;
}

void ZelvonetRepository::reportPlay(QString) {}

void CrossDeviceHistory::push(bool) {}

const Provider<std::shared_ptr<ZelvonetRepository>> zelvonetRepositoryProvider =
    Provider<std::shared_ptr<ZelvonetRepository>>([](Ref) { return std::make_shared<ZelvonetRepository>(); })
        .named("zelvonetRepositoryProvider");

const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryPusherProvider =
    Provider<std::shared_ptr<CrossDeviceHistory>>([](Ref) { return std::make_shared<CrossDeviceHistory>(); })
        .named("crossDeviceHistoryPusherProvider");

const Provider<TakeOverConfirmer> takeOverConfirmerProvider =
    Provider<TakeOverConfirmer>([](Ref) -> TakeOverConfirmer {
        return [](QString, std::optional<PendingLineCheck>) -> QCoro::Task<bool> { co_return true; };
    }).named("takeOverConfirmerProvider");

QCoro::Task<bool> confirmTakeOverLine(ProviderContainer &ref, QString playlistId, std::optional<PendingLineCheck> check)
{
    const TakeOverConfirmer confirm = ref.read(takeOverConfirmerProvider);
    auto asking = confirm(std::move(playlistId), std::move(check));
    co_return co_await asking;
}

const AsyncProvider<QList<RemoteHistoryRow>> crossDeviceHistoryProvider =
    AsyncProvider<QList<RemoteHistoryRow>>([](Ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return QList<RemoteHistoryRow>{}; })
        .named("crossDeviceHistoryProvider");

QCoro::Task<int> removeHistoryRows(ProviderContainer &ref, QList<HistoryRemoval> removals)
{
    const std::shared_ptr<HistoryRepository> history = ref.read(historyRepositoryProvider);
    int removed = 0;
    for (const HistoryRemoval &item : removals) {
        auto removing = history->remove(item.contentType, item.contentId, item.playlistId);
        removed += co_await std::move(removing);
    }
    co_return removed;
}

std::optional<RemotePresence> roomHoldingLine(ProviderContainer &ref, const QString &playlistId)
{
    Q_UNUSED(ref)
    Q_UNUSED(playlistId)
    return std::nullopt;
}

const AsyncProvider<LinkInfo> linkInfoProvider =
    AsyncProvider<LinkInfo>([](Ref) -> QCoro::Task<LinkInfo> { co_return LinkInfo{}; }).named("linkInfoProvider");

const Provider<PooledEpgFetch> pooledEpgFetchProvider =
    Provider<PooledEpgFetch>([](Ref) -> PooledEpgFetch {
        return [](QString, QString, QJsonArray, int) -> QCoro::Task<QList<PooledChannelGuide>> {
            co_return QList<PooledChannelGuide>{};
        };
    }).named("pooledEpgFetchProvider");

const AsyncProvider<SyncResult> subscriptionSyncProvider =
    AsyncProvider<SyncResult>([](Ref) -> QCoro::Task<SyncResult> { co_return SyncResult{}; }).named("subscriptionSyncProvider");

} // namespace zv
