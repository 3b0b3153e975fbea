#pragma once

#include "core/reactive/provider.h"
#include "data/history_removal.h"
#include "data/sources/history_answers.h"

#include <QCoroTask>
#include <QList>

#include <chrono>
#include <memory>

namespace zv {

class Clock;
class ProviderContainer;

// Watch history shared with the account's other devices, as the rest of the program meets it:
// one per state container, so a soft restart starts with no push running, no throttle, no
// deferred push and no pull, and holds nothing of the old container. This base is the history
// of a container nobody gave a real one: nothing goes out, nothing comes in, removals stay on
// this device and the history is never stale. UI thread.
class CrossDeviceHistory
{
public:
    CrossDeviceHistory() = default;
    CrossDeviceHistory(const CrossDeviceHistory &) = delete;
    CrossDeviceHistory &operator=(const CrossDeviceHistory &) = delete;
    virtual ~CrossDeviceHistory() = default;

    // Sends the current profile's new history rows to the account; paced unless forced. The
    // rows the service saved, or 0.
    virtual QCoro::Task<int> push(bool force = false);
    // The other devices' rows, in the service's order, with an unforced push started beside
    // the pull. Empty on any failure.
    virtual QCoro::Task<QList<RemoteHistoryRow>> pull();
    // The account's devices without this one; empty on any failure.
    virtual QCoro::Task<QList<AccountDevice>> otherDevices();
    // Never pulled, or pulled kStaleAfter ago or more.
    virtual bool pullIsStale() const { return false; }
    // Tells the other devices that these items left this device's history. Never fails.
    virtual QCoro::Task<void> publishRemovals(QList<HistoryRemoval> removals);

    static constexpr std::chrono::seconds kStaleAfter{60};
};

// The container's history. Start-up fills it with the real one; elsewhere it is the base above.
extern const Provider<std::shared_ptr<CrossDeviceHistory>> crossDeviceHistoryPusherProvider;

// The other devices' history rows: pulled when first watched and again after each renewal.
extern const AsyncProvider<QList<RemoteHistoryRow>> crossDeviceHistoryProvider;
// The account's devices without this one, renewed with the history.
extern const AsyncProvider<QList<AccountDevice>> accountDevicesProvider;

bool crossDevicePullIsStale(ProviderContainer &ref);
// Renews both providers when the history was never pulled or is stale; the heartbeat asks.
void refreshCrossDeviceHistoryIfStale(ProviderContainer &ref);
// Renews both providers and waits for the new history at most `limit`; a time-out or a failure
// is not reported, and the pull lands when it comes.
QCoro::Task<void> refreshCrossDeviceHistoryNow(ProviderContainer &ref, Clock &clock,
                                               std::chrono::milliseconds limit = std::chrono::seconds(2));

// Deletes the items from this profile's local history (a series removal: every episode of that
// series in that playlist), tells the other devices of them in one "history" deletion, then
// renews the remote rows and the resume points and raises historyRemovalRevisionProvider.
// Answers how many local rows went. A failing delete fails the call once the removals handled
// before it are published.
QCoro::Task<int> removeHistoryRows(ProviderContainer &ref, QList<HistoryRemoval> removals);

// Raised by one after every removal of history rows. The series pages' next episode watches
// it: those entries are kept until invalidated, and the state layer cannot name them.
extern const SettableProvider<int> historyRemovalRevisionProvider;

} // namespace zv
