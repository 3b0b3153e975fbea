#pragma once

#include "core/async/clock.h"
#include "core/reactive/holder_engine.h"
#include "features/recordings/pc/pc_disk.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <vector>

namespace zv {
class PcRecorder;
class PcScheduleService;
class PreferencesStore;
class ProviderContainer;
class RecordingRelay;
class SecureStore;
} // namespace zv

namespace zv::test {

// Where a rig's recorder learns the free space: the rig's `space`, or the system's own probe
// of the folder's volume for tests whose folder's state is the point.
enum class RigSpace
{
    Set,
    System,
};

// What sets one rig's recorder apart from another's.
struct RecordNowRigSetup
{
    // Connect and read timeouts, far past anything the fake clock reaches: the source's pace is
    // the only limit.
    std::chrono::hours timeouts{1};
    // What serves a recording while it records; the real relay on the rig's clock when unset.
    std::shared_ptr<RecordingRelay> relay{};
    RigSpace spaceFrom = RigSpace::Set;
};

// The real recorder, its schedule service and relay over a folder of the test's, on the test's
// fake clock, as the program's screens reach them, and the running of record-now actions to
// their end. UI thread.
class RecordNowRig
{
public:
    // 200 transport-stream packets: what record-now waits for before a start counts.
    static constexpr qint64 kStartBytes = 37'600;

    RecordNowRig(PreferencesStore &prefs, SecureStore &secure, FakeClock &clock, QString folder, RecordNowRigSetup setup = {});
    ~RecordNowRig();
    RecordNowRig(const RecordNowRig &) = delete;
    RecordNowRig &operator=(const RecordNowRig &) = delete;

    // The recorder, its service, its relay, a library over it and every clock record-now waits
    // on; then `more`.
    std::vector<Override> overrides(PreferencesStore &prefs, std::vector<Override> more = {});
    // Every clock the recordings and the lines wait on, set to the rig's; then `more`.
    std::vector<Override> clockOverrides(std::vector<Override> more = {});
    Override scheduleServiceOverride();
    Override relayOverride();

    // Stops what still records and lets the recorder go.
    void dispose(ProviderContainer &container);

    PcRecorder &recorder() const { return *m_recorder; }
    const std::shared_ptr<PcScheduleService> &scheduleService() const { return m_service; }
    const QString &folder() const { return m_folder; }

    // Every capture the recorder began has written a real start of a stream. Each capture
    // writes a file of its own.
    bool capturesBegun() const;

    // Runs the tasks to their ends. The fake clock moves on only to a short wait that is due
    // (the pause before recording, record-now's growth checks), and only once every capture
    // has written a real start, so no check runs ahead of the bytes.
    void drive(std::vector<QCoro::Task<void>> tasks);
    void drive(QCoro::Task<void> task);

    // What the recorder finds free where it records, unless it asks the system; tests change it.
    PcDiskSpace space{100'000'000'000, 500'000'000'000};

private:
    bool shortWaitPending() const;

    FakeClock &m_clock;
    QString m_folder;
    std::unique_ptr<PcRecorder> m_recorder;
    std::shared_ptr<PcScheduleService> m_service;
    std::shared_ptr<RecordingRelay> m_relay;
    int m_running = 0;
    int m_capturesBegun = 0;
};

} // namespace zv::test
