#pragma once

#include "state/cross_device_history.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zv {

class AppDatabase;
class Clock;
class PendingDeletions;
class PreferencesStore;
class Ref;
class ZelvonetRepository;

// What the history of one container keeps its watermark and queue in, the clock its throttle
// and deferred push run on, and where it finds the database and the service when it needs
// them (the database opens after the container is made).
struct CrossDeviceHistoryParts
{
    PreferencesStore *prefs = nullptr;
    PendingDeletions *pending = nullptr;
    Clock *clock = nullptr;
    std::function<std::shared_ptr<AppDatabase>()> database;
    std::function<std::shared_ptr<ZelvonetRepository>()> repository;
};

// The watch history shared through the maker's history.php. One push at a time, shared by
// every caller, a forced one too; unforced pushes at most every kPushSpacing, a throttled call
// arranging one push kDeferredExtra after the spacing ends. Destroying it cancels the deferred
// push; a push or pull still running keeps what it needs until it ends. UI thread only.
class HistorySync final : public CrossDeviceHistory
{
public:
    // The newest stored time (ms) among the rows of the last push the service accepted.
    static inline const QString kWatermarkKey = QStringLiteral("xdev_history_pushed_through_ms");
    static constexpr std::chrono::seconds kPushSpacing{120};
    static constexpr std::chrono::seconds kDeferredExtra{1};
    // The newest rows a push looks at; older new rows are passed over by the watermark.
    static constexpr int kPushWindow = 200;

    explicit HistorySync(CrossDeviceHistoryParts parts);
    ~HistorySync() override;

    QCoro::Task<int> push(bool force = false) override;
    QCoro::Task<QList<RemoteHistoryRow>> pull() override;
    QCoro::Task<QList<AccountDevice>> otherDevices() override;
    bool pullIsStale() const override;
    // One "history" deletion; when it cannot be delivered, each removal waits in the tombstone
    // queue for the next sync pass.
    QCoro::Task<void> publishRemovals(QList<HistoryRemoval> removals) override;

    bool pushRunning() const;
    bool deferredPushWaiting() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The history of the container `ref` builds in: its preferences, tombstone queue and service
// clock, and its database and service when a push or pull needs them.
std::shared_ptr<CrossDeviceHistory> containerHistorySync(Ref &ref);

} // namespace zv
