/*
 * Deletes history rows on this device and answers everything about other devices with fixed
 * neutral values: a push does nothing and the remote list is empty. The one live signal is
 * historyRemovalRevisionProvider, which removeHistoryRows raises once its deletes are over.
 */
#include "state/cross_device_placeholder.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/repositories/history_repository.h"
#include "state/state_spine.h"

#include <exception>

namespace zv {

void CrossDeviceHistory::push(bool) {}

const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryPusherProvider =
    Provider<std::shared_ptr<CrossDeviceHistory>>([](Ref) { return std::make_shared<CrossDeviceHistory>(); })
        .named("crossDeviceHistoryPusherProvider");

const AsyncProvider<QList<RemoteHistoryRow>> crossDeviceHistoryProvider =
    AsyncProvider<QList<RemoteHistoryRow>>([](Ref) -> QCoro::Task<QList<RemoteHistoryRow>> { co_return QList<RemoteHistoryRow>{}; })
        .named("crossDeviceHistoryProvider");

const SettableProvider<int> historyRemovalRevisionProvider = SettableProvider<int>(0).named("historyRemovalRevisionProvider");

QCoro::Task<int> removeHistoryRows(ProviderContainer &ref, QList<HistoryRemoval> removals)
{
    const std::shared_ptr<HistoryRepository> history = ref.read(historyRepositoryProvider);
    int removed = 0;
    // Kept until the revision has been raised, so that watchers learn of the rows already gone
    // before the caller gets the error.
    std::exception_ptr failure;
    try {
        // The first failure ends the loop. If the first item removes 2 rows and the second throws,
        // removed is 2, the revision rises by one and the error follows. An empty list, or items
        // that match no row, leave the revision as it was.
        for (const HistoryRemoval &item : removals) {
            auto removing = history->remove(item.contentType, item.contentId, item.playlistId, item.seriesId);
            removed += co_await std::move(removing);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Rows deleted before a failing one are gone all the same.
    if (removed > 0 && !ref.isDisposed())
        ref.update(historyRemovalRevisionProvider, [](int revision) { return revision + 1; });
    if (failure)
        std::rethrow_exception(failure);
    co_return removed;
}

} // namespace zv
