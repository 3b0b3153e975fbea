#pragma once

#include "core/async/clock.h"
#include "core/reactive/provider_container.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/recordings_routes.h"
#include "features/recordings/schedule_service.h"
#include "features/recordings/timeshift_relay.h"
#include "state/line_coordination_placeholder.h"
#include "state/line_ledger.h"
#include "state/recording_lines.h"
#include "support/run_task.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zv::test {

// The real recorder and relay over a folder of the test's, on the test's fake clock, as the
// screens that record now reach them, and the running of record-now actions to their end.
class RecordNowRig
{
public:
    // 200 transport-stream packets: what record-now waits for before a start counts.
    static constexpr qint64 kStartBytes = 37'600;

    RecordNowRig(PreferencesStore &prefs, SecureStore &secure, FakeClock &clock, QString folder)
        : m_clock(clock), m_folder(std::move(folder))
    {
        PcRecorderSetup setup;
        setup.limits.connectTimeout = setup.limits.readTimeout = std::chrono::hours(1);
        setup.folder = [this] { return std::optional<QString>(m_folder); };
        setup.spaceDirect = [this](const QString &) { return std::optional<PcDiskSpace>(space); };
        setup.spaceFallback = [](QString) -> QCoro::Task<std::optional<PcDiskSpace>> { co_return std::nullopt; };
        m_recorder = std::make_unique<PcRecorder>(
            prefs, secure, clock, [](bool) -> QCoro::Task<void> { co_return; }, setup);
        m_relay = std::make_shared<TimeshiftRelay>(clock);
        QObject::connect(m_recorder.get(), &PcRecorder::runningCountChanged, m_recorder.get(), [this] {
            const int now = m_recorder->runningCount();
            m_capturesBegun += std::max(0, now - m_running);
            m_running = now;
        });
    }

    // The recorder, its relay and every clock record-now waits on.
    std::vector<Override> overrides(PreferencesStore &prefs)
    {
        return {
            makerServiceClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            recordingClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            lineClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            scheduleServiceProvider.overrideWithValue(
                std::static_pointer_cast<ScheduleService>(std::make_shared<PcScheduleService>(*m_recorder, m_clock))),
            timeshiftRelayProvider.overrideWithValue(std::static_pointer_cast<RecordingRelay>(m_relay)),
            canRecordProvider.overrideWithValue(true),
            recordingServiceProvider.overrideWith(
                [this, &prefs](Ref &) { return std::make_shared<RecordingService>(*m_recorder, prefs, m_clock); }),
        };
    }

    // Stops what still records and lets the recorder go.
    void dispose(ProviderContainer &container)
    {
        const QList<ActiveRecording> left = container.read(activeRecordingsProvider);
        for (const ActiveRecording &running : left)
            runTask(stopRecordNow(container, running));
        runTask(m_recorder->dispose());
    }

    PcRecorder &recorder() const { return *m_recorder; }
    const QString &folder() const { return m_folder; }

    // Every capture the recorder began has written a real start of a stream. Each capture
    // writes a file of its own.
    bool capturesBegun() const
    {
        int files = 0;
        for (QDirIterator it(m_folder, {QStringLiteral("*.ts")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            ++files;
            if (QFileInfo(it.next()).size() < kStartBytes)
                return false;
        }
        return files >= m_capturesBegun;
    }

    // Runs the tasks to their ends. The fake clock moves on only to a short wait that is due
    // (the pause before recording, record-now's growth checks), and only once every capture
    // has written a real start, so no check runs ahead of the bytes.
    void drive(std::vector<QCoro::Task<void>> tasks)
    {
        struct Progress
        {
            int left = 0;
            std::exception_ptr failure;
        };
        const auto progress = std::make_shared<Progress>();
        progress->left = int(tasks.size());
        for (QCoro::Task<void> &task : tasks)
            [](QCoro::Task<void> t, std::shared_ptr<Progress> p) -> QCoro::Task<void> {
                try {
                    co_await std::move(t);
                } catch (...) {
                    p->failure = std::current_exception();
                }
                --p->left;
            }(std::move(task), progress);
        while (progress->left > 0) {
            ASSERT_TRUE(waitUntil([&] { return progress->left == 0 || (shortWaitPending() && capturesBegun()); },
                                  std::chrono::seconds(30)))
                << "the action waits on something that does not come";
            if (progress->left > 0)
                m_clock.advance(std::chrono::microseconds(m_clock.nextDeadlineMicros() - m_clock.monotonicMicros()));
        }
        if (progress->failure)
            std::rethrow_exception(progress->failure);
    }
    void drive(QCoro::Task<void> task)
    {
        std::vector<QCoro::Task<void>> one;
        one.push_back(std::move(task));
        drive(std::move(one));
    }

    // What the recorder finds free where it records; tests change it.
    PcDiskSpace space{100'000'000'000, 500'000'000'000};

private:
    bool shortWaitPending() const
    {
        const std::int64_t next = m_clock.nextDeadlineMicros();
        return next >= 0 && next - m_clock.monotonicMicros() <= 600'000;
    }

    FakeClock &m_clock;
    QString m_folder;
    std::unique_ptr<PcRecorder> m_recorder;
    std::shared_ptr<TimeshiftRelay> m_relay;
    int m_running = 0;
    int m_capturesBegun = 0;
};

} // namespace zv::test
