#include "state/maker_service_placeholder.h"

#include "core/reactive/ref.h"

namespace zv {

QCoro::Task<ServerPlaylistStatus> askServerPlaylistStatus(bool)
{
    co_return ServerPlaylistStatus{};
}

QCoro::Task<void> pushPlaylistEdit(PlaylistEditPush)
{
    co_return;
}

const AsyncProvider<LinkInfo> linkInfoProvider =
    AsyncProvider<LinkInfo>([](Ref) -> QCoro::Task<LinkInfo> { co_return LinkInfo{}; }).named("linkInfoProvider");

const AsyncProvider<SyncResult> subscriptionSyncProvider =
    AsyncProvider<SyncResult>([](Ref) -> QCoro::Task<SyncResult> { co_return SyncResult{}; }).named("subscriptionSyncProvider");

} // namespace zv
