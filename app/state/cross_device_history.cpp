/*
 * Holds the neutral base of the shared watch history, the providers that publish its answers, and
 * the functions that renew them or delete local rows. Both remote lists go through the object in
 * crossDeviceHistoryPusherProvider, so filling that provider with another implementation changes
 * their source without touching them. Renewing means invalidating the two list providers. A
 * removal runs in a fixed order: delete locally, publish what was deleted, invalidate, then report
 * a failure.
 */
#include "state/cross_device_history.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/repositories/history_repository.h"
#include "state/content_actions/item_actions.h"
#include "state/state_spine.h"

#include <exception>

namespace zv {

QCoro::Task<int> CrossDeviceHistory::push(bool)
{
    co_return 0;
}

QCoro::Task<QList<RemoteHistoryRow>> CrossDeviceHistory::pull()
{
    co_return QList<RemoteHistoryRow>{};
}

QCoro::Task<QList<AccountDevice>> CrossDeviceHistory::otherDevices()
{
    co_return QList<AccountDevice>{};
}

QCoro::Task<void> CrossDeviceHistory::publishRemovals(QList<HistoryRemoval>)
{
    co_return;
}

const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryPusherProvider =
    Provider<std::shared_ptr<CrossDeviceHistory>>([](Ref) { return std::make_shared<CrossDeviceHistory>(); })
        .named("crossDeviceHistoryPusherProvider");

const AsyncProvider<QList<RemoteHistoryRow>> crossDeviceHistoryProvider =
    AsyncProvider<QList<RemoteHistoryRow>>([](Ref ref) -> QCoro::Task<QList<RemoteHistoryRow>> {
        // Watched rather than read, so that a replaced history object leads to a new pull.
        const std::shared_ptr<CrossDeviceHistory> history = ref.watch(crossDeviceHistoryPusherProvider);
        auto pulling = history->pull();
        co_return co_await std::move(pulling);
    }).named("crossDeviceHistoryProvider");

const AsyncProvider<QList<AccountDevice>> accountDevicesProvider =
    AsyncProvider<QList<AccountDevice>>([](Ref ref) -> QCoro::Task<QList<AccountDevice>> {
        const std::shared_ptr<CrossDeviceHistory> history = ref.watch(crossDeviceHistoryPusherProvider);
        auto listing = history->otherDevices();
        co_return co_await std::move(listing);
    }).named("accountDevicesProvider");

const SettableProvider<int> historyRemovalRevisionProvider = SettableProvider<int>(0).named("historyRemovalRevisionProvider");

bool crossDevicePullIsStale(ProviderContainer &ref)
{
    return ref.read(crossDeviceHistoryPusherProvider)->pullIsStale();
}

// With the base class this does nothing, since its pullIsStale() answers false.
void refreshCrossDeviceHistoryIfStale(ProviderContainer &ref)
{
    if (!crossDevicePullIsStale(ref))
        return;
    ref.invalidate(crossDeviceHistoryProvider);
    ref.invalidate(accountDevicesProvider);
}

QCoro::Task<void> refreshCrossDeviceHistoryNow(ProviderContainer &ref, Clock &clock, std::chrono::milliseconds limit)
{
    // Invalidated before the future is taken below, so the wait is for the new pull and not for
    // the answer already held.
    ref.invalidate(crossDeviceHistoryProvider);
    ref.invalidate(accountDevicesProvider);
    try {
        // Only the history is waited for; the device list renews on its own. The catch takes a
        // time-out and a failed pull alike, so the caller just goes on with what is there.
        auto pulling = ref.read(crossDeviceHistoryProvider.future(), limit, clock);
        co_await std::move(pulling);
    } catch (...) {
    }
}

QCoro::Task<int> removeHistoryRows(ProviderContainer &ref, QList<HistoryRemoval> removals)
{
    if (removals.isEmpty())
        co_return 0;
    // Both objects are taken before the first suspension and held by shared pointers, so they
    // outlive a container disposed during the deletes.
    const std::shared_ptr<HistoryRepository> history = ref.read(historyRepositoryProvider);
    const std::shared_ptr<CrossDeviceHistory> account = ref.read(crossDeviceHistoryPusherProvider);
    int removed = 0;
    QList<HistoryRemoval> handled;
    // A handler cannot contain co_await, so the error is kept here and rethrown after the
    // publishing.
    std::exception_ptr failure;
    try {
        for (const HistoryRemoval &item : std::as_const(removals)) {
            auto removing = history->remove(item.contentType, item.contentId, item.playlistId, item.seriesId);
            removed += co_await std::move(removing);
            // Reached only when the delete succeeded, even if it matched no row. With three items
            // and the second failing, handled holds the first alone, the third is not tried, one
            // removal is published and then the error is rethrown.
            handled.append(item);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Rows deleted before a failing one are gone all the same, so the other devices hear of them.
    if (!handled.isEmpty()) {
        auto publishing = account->publishRemovals(handled);
        co_await std::move(publishing);
        // Asked after the last suspension, because the container may have been disposed during any
        // of the awaits above.
        if (!ref.isDisposed()) {
            ref.invalidate(crossDeviceHistoryProvider);
            ref.invalidate(resumeProgressProvider);
            ref.update(historyRemovalRevisionProvider, [](int revision) { return revision + 1; });
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return removed;
}

} // namespace zv
