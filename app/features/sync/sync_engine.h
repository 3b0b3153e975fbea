#pragma once

#include "core/async/clock_timer.h"
#include "state/cross_device_sync.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace zv {

class Clock;
class PendingDeletions;
class PreferencesStore;

// What one tick of the sync engine does, in declaration order of the plan.
enum class SyncTickPlan { wait, adopt, merge, refreshOnly };

// What the engine keeps its cursors and queues in, and the clock its timers and spacing run on.
struct SyncEngineParts
{
    PreferencesStore *prefs = nullptr;
    PendingDeletions *pending = nullptr;
    Clock *clock = nullptr;
};

// The cross-device sync engine of one state container: one pass at a time, held while
// tombstones wait, a 45 s tick that asks the account's stamp, and a 6 s debounce after local
// changes. Destroying it stops its timers and removes its hooks; a pass still running keeps
// what it needs until it ends. UI thread only.
class SyncEngine : public CrossDeviceSync
{
public:
    static constexpr std::chrono::seconds kAutoSpacing{600};
    static constexpr std::chrono::seconds kTickPeriod{45};
    static constexpr std::chrono::seconds kChangeDelay{6};
    static constexpr int kHeldPassLimit = 6;
    static constexpr int kPushRetryLimit = 20;

    explicit SyncEngine(SyncEngineParts parts);
    ~SyncEngine() override;

    void startWatching(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository) override;
    bool watching() const override;
    QCoro::Task<SyncOutcome> run(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository,
                                 bool automatic = false) override;
    bool running() const override;
    int lastRemovedCount() const override;

    // One tick, as the timers run it; answers the plan it chose.
    QCoro::Task<SyncTickPlan> tick(std::shared_ptr<AppDatabase> database, std::shared_ptr<ZelvonetRepository> repository);

    // Ticks the timers ran to their end.
    int ticksFinished() const;
    int heldPasses() const;
    int pushFailures() const;
    bool pushOwed() const;
    std::optional<qint64> lastStamp() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv
