/*
 * Builds a recorder, schedule service and relay on one fake clock and hands them out as provider
 * overrides, so code under test reaches the same objects as the test. drive starts the tasks, then
 * alternates between letting real file writes arrive and moving the clock to the next short
 * deadline. The capture count kept from the recorder's signal ties the two together. Call dispose
 * while the container is still alive, since it stops the recordings through it.
 */
#include "support/record_now_rig.h"

#include "core/reactive/provider_container.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/recording_library.h"
#include "features/recordings/recordings_routes.h"
#include "features/recordings/schedule_service.h"
#include "features/recordings/timeshift_relay.h"
#include "state/maker_service.h"
#include "state/line_ledger.h"
#include "state/maker_service.h"
#include "state/recording_lines.h"
#include "support/run_task.h"

#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

QCoro::Task<void> rigNoKeepAwake(bool)
{
    co_return;
}

QCoro::Task<std::optional<PcDiskSpace>> rigNoFallback(QString)
{
    co_return std::nullopt;
}

} // namespace

RecordNowRig::RecordNowRig(PreferencesStore &prefs, SecureStore &secure, FakeClock &clock, QString folder, RecordNowRigSetup setup)
    : m_clock(clock), m_folder(std::move(folder))
{
    PcRecorderSetup recorderSetup;
    recorderSetup.limits.connectTimeout = recorderSetup.limits.readTimeout = setup.timeouts;
    // The recorder calls back into this rig for folder and space, so a test's later change to
    // space is seen at the next call.
    recorderSetup.folder = [this] { return std::optional<QString>(m_folder); };
    if (setup.spaceFrom == RigSpace::Set) {
        recorderSetup.spaceDirect = [this](const QString &) { return std::optional<PcDiskSpace>(space); };
        recorderSetup.spaceFallback = &rigNoFallback;
    }
    m_recorder = std::make_unique<PcRecorder>(prefs, secure, clock, &rigNoKeepAwake, recorderSetup);
    m_service = std::make_shared<PcScheduleService>(*m_recorder, clock);
    m_relay = setup.relay ? std::move(setup.relay) : std::make_shared<TimeshiftRelay>(clock);
    QObject::connect(m_recorder.get(), &PcRecorder::runningCountChanged, m_recorder.get(), [this] {
        const int now = m_recorder->runningCount();
        // Only rises count: a running count going 0, 2, 1, 2 adds 2, 0 and 1, so three captures
        // have begun.
        m_capturesBegun += std::max(0, now - m_running);
        m_running = now;
    });
}

RecordNowRig::~RecordNowRig() = default;

std::vector<Override> RecordNowRig::overrides(PreferencesStore &prefs, std::vector<Override> more)
{
    std::vector<Override> all = clockOverrides();
    all.push_back(scheduleServiceOverride());
    all.push_back(relayOverride());
    all.push_back(canRecordProvider.overrideWithValue(true));
    all.push_back(recordingServiceProvider.overrideWith(
        [this, &prefs](Ref &) { return std::make_shared<RecordingService>(*m_recorder, prefs, m_clock); }));
    for (Override &o : more)
        all.push_back(std::move(o));
    return all;
}

std::vector<Override> RecordNowRig::clockOverrides(std::vector<Override> more)
{
    Clock *clock = &m_clock;
    std::vector<Override> all{
        makerServiceClockProvider.overrideWithValue(clock),
        recordingClockProvider.overrideWithValue(clock),
        lineClockProvider.overrideWithValue(clock),
    };
    for (Override &o : more)
        all.push_back(std::move(o));
    return all;
}

Override RecordNowRig::scheduleServiceOverride()
{
    return scheduleServiceProvider.overrideWithValue(std::static_pointer_cast<ScheduleService>(m_service));
}

Override RecordNowRig::relayOverride()
{
    return timeshiftRelayProvider.overrideWithValue(m_relay);
}

void RecordNowRig::dispose(ProviderContainer &container)
{
    // A copy, so stopping a recording cannot change the list being walked.
    const QList<ActiveRecording> left = container.read(activeRecordingsProvider);
    for (const ActiveRecording &running : left)
        runTask(stopRecordNow(container, running));
    runTask(m_recorder->dispose());
}

bool RecordNowRig::capturesBegun() const
{
    int files = 0;
    for (QDirIterator it(m_folder, {QStringLiteral("*.ts")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        ++files;
        if (QFileInfo(it.next()).size() < kStartBytes)
            return false;
    }
    // A capture whose file does not exist yet keeps this false; with no captures and no files it
    // is true.
    return files >= m_capturesBegun;
}

namespace {

struct DriveProgress
{
    int left = 0;
    std::exception_ptr failure;
};

// Takes both arguments by value: they live in the coroutine frame, and the shared progress
// outlives a drive that gave up early.
QCoro::Task<void> driveOne(QCoro::Task<void> task, std::shared_ptr<DriveProgress> progress)
{
    try {
        co_await std::move(task);
    } catch (...) {
        progress->failure = std::current_exception();
    }
    // Reached after a failure too, so a throwing task cannot keep drive waiting.
    --progress->left;
}

} // namespace

void RecordNowRig::drive(std::vector<QCoro::Task<void>> tasks)
{
    const auto progress = std::make_shared<DriveProgress>();
    progress->left = int(tasks.size());
    for (QCoro::Task<void> &task : tasks)
        driveOne(std::move(task), progress);
    while (progress->left > 0) {
        // On a timeout ASSERT_TRUE records a fatal failure and returns from drive only; the caller
        // goes on.
        ASSERT_TRUE(waitUntil([&] { return progress->left == 0 || (shortWaitPending() && capturesBegun()); },
                              std::chrono::seconds(30)))
            << "the action waits on something that does not come";
        // Jumps exactly to the deadline: at 1,000,000 with the next at 1,500,000 it advances
        // 500,000 microseconds.
        if (progress->left > 0)
            m_clock.advance(std::chrono::microseconds(m_clock.nextDeadlineMicros() - m_clock.monotonicMicros()));
    }
    if (progress->failure)
        std::rethrow_exception(progress->failure);
}

void RecordNowRig::drive(QCoro::Task<void> task)
{
    std::vector<QCoro::Task<void>> one;
    one.push_back(std::move(task));
    drive(std::move(one));
}

bool RecordNowRig::shortWaitPending() const
{
    const std::int64_t next = m_clock.nextDeadlineMicros();
    // A negative deadline counts as nothing pending. Waits with more than 0.6 s left do not count
    // either, so one step of drive moves the clock by at most 600,000 microseconds.
    return next >= 0 && next - m_clock.monotonicMicros() <= 600'000;
}

} // namespace zv::test
