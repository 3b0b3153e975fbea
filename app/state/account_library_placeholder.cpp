#include "state/account_library_placeholder.h"

namespace zv {

QCoro::Task<void> pushPlaylistEdit(PlaylistEditPush)
{
    co_return;
}

const AsyncProvider<SyncResult> subscriptionSyncProvider =
    AsyncProvider<SyncResult>([](Ref) -> QCoro::Task<SyncResult> { co_return SyncResult{}; }).named("subscriptionSyncProvider");

void refreshCrossDeviceHistoryIfStale(ProviderContainer &) {}

} // namespace zv
