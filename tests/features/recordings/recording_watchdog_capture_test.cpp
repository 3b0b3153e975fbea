// The recording watchdog over the real recorder behind the real schedule service, capturing a
// paced stand-in channel, with stop orders from the maker's service stand-in.

#include "state/recording_watchdog_fixture.h"

#include "core/prefs/preferences_store.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "features/recordings/pc/pc_paths.h"
#include "features/recordings/pc/pc_recorder.h"
#include "features/recordings/schedule_service.h"
#include "state/line_arbiter.h"
#include "support/category_log.h"
#include "support/record_now_rig.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace zv::test {
namespace {

// The recorder captures into a temporary folder; the channel stops sending after 150,000 bytes
// and holds the connection open, as a stalled source does.
class RealRecorderWatchdogTest : public RecordingWatchdogTest
{
protected:
    RealRecorderWatchdogTest()
        : m_prefs(m_dir.filePath(QStringLiteral("recorder.json")))
        , m_secure(std::make_unique<MemorySecureBackend>())
        // Timeouts far past anything the fake clock reaches: the channel's stall is the watchdog's.
        , m_rig(m_prefs, m_secure, m_clock, m_dir.filePath(QStringLiteral("ZelvoView")), {.timeouts = std::chrono::hours(10)})
    {
        const TestMedia::ConstantRateTs ts = TestMedia::constantRateTs(1'000'000, 20);
        StandInChannel channel;
        channel.file = ts.file;
        channel.pacedBytesPerSecond = ts.bytesPerSecond;
        channel.pauseAfterBytes = 150'000;
        channel.pauseGate = m_stall;
        serveLive(m_channel, QStringLiteral("/live/1.ts"), {channel});
    }
    void TearDown() override
    {
        RecordingWatchdogTest::TearDown();
        runTask(m_rig.recorder().dispose());
    }
    std::vector<Override> extraOverrides() override
    {
        return {
            m_rig.scheduleServiceOverride(),
            memoryRelayOverride(m_recorder),
            recordingClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            makerServiceClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            canRecordProvider.overrideWithValue(true),
        };
    }

    // A record-now of the channel; it counts once the capture has written 37,600 bytes and a
    // 200 ms check on the clock has seen them.
    ActiveRecording startCapture(const std::optional<QString> &playlistId)
    {
        bool done = false, ok = false;
        auto task = [](ProviderContainer &c, QString url, std::optional<QString> p, bool &d, bool &started) -> QCoro::Task<void> {
            started = co_await startRecordNowRaw(c, QStringLiteral("1"), p, QStringLiteral("Channel One"), url);
            d = true;
        }(c(), m_channel.url(QStringLiteral("/live/1.ts")).toString(), playlistId, done, ok);
        const QString file = pcPartPath(m_rig.folder(), QStringLiteral("Channel One"),
                                        m_clock.nowMs() / 60'000 * 60'000, 0);
        EXPECT_TRUE(waitUntil([&] { return QFileInfo(file).size() >= RecordNowRig::kStartBytes; }, std::chrono::seconds(20))) << file.toStdString();
        for (int step = 0; !done && step < 50; ++step) {
            m_clock.advanceMs(200);
            spin(1);
        }
        waitUntil([&] { return done; });
        EXPECT_TRUE(ok);
        const QList<ActiveRecording> list = c().read(activeRecordingsProvider);
        return list.isEmpty() ? ActiveRecording{} : list.last();
    }

    QTemporaryDir m_dir;
    PreferencesStore m_prefs;
    SecureStore m_secure;
    RecordNowRig m_rig;
    std::shared_ptr<StandInGate> m_stall = std::make_shared<StandInGate>();
    StandInServer m_channel;
};

TEST_F(RealRecorderWatchdogTest, AnOrderWithoutLinesEndsTheCaptureInOneTickThenTheWatchdogRests)
{
    EXPECT_EQ(orderRequests(), 0);
    const ActiveRecording recording = startCapture(playlistOn(QStringLiteral("http://one.example/a.m3u")));
    ASSERT_EQ(m_rig.recorder().runningCount(), 1);
    const std::shared_ptr<LineLease> lease = c().read(lineArbiterProvider)->current();
    ASSERT_TRUE(lease);
    m_service.setAnswerText(QStringLiteral("recording-orders"), R"({"stop":true,"lines":[]})");
    CategoryLog log("zv.recordings.watchdog");

    nextTick();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(m_rig.recorder().runningCount(), 0) << "the capture was ended";
    EXPECT_TRUE(runTask(m_rig.scheduleService()->list()).isEmpty()) << "and its booking with it";
    EXPECT_TRUE(lease->released());
    EXPECT_GE(QFileInfo(recording.filePath).size(), 37'600) << "the file is kept";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("RECORDING: stop ordered for 0 line(s) — finalising 1 of 1")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(orderRequests(), 1);

    // With nothing listed the watchdog rests: no more ticks, no more questions.
    const int ticks = c().read(recordingWatchdogTicksProvider);
    m_clock.advance(std::chrono::seconds(30));
    EXPECT_EQ(c().read(recordingWatchdogTicksProvider), ticks);
    EXPECT_EQ(orderRequests(), 1);
}

TEST_F(RealRecorderWatchdogTest, AStalledCaptureEndsFortyFiveToFiftySecondsAfterItsLastGrowth)
{
    const ActiveRecording recording = startCapture(std::nullopt);
    const std::shared_ptr<LineLease> lease = c().read(lineArbiterProvider)->current();
    ASSERT_TRUE(lease);
    // Everything before the stall is in the file before the clock moves on.
    ASSERT_TRUE(waitUntil([&] { return m_stall->reached() && QFileInfo(recording.filePath).size() == 150'000; },
                          std::chrono::seconds(20)));
    nextTick();
    const qint64 lastGrowthMs = m_clock.nowMs();
    qint64 goneAfterMs = -1;
    for (int i = 0; i < 12 && goneAfterMs < 0; ++i) {
        nextTick();
        if (listed().isEmpty())
            goneAfterMs = m_clock.nowMs() - lastGrowthMs;
    }
    EXPECT_GE(goneAfterMs, 45'000);
    EXPECT_LE(goneAfterMs, 50'000);
    EXPECT_EQ(m_rig.recorder().runningCount(), 0);
    EXPECT_TRUE(lease->released());
    EXPECT_EQ(orderRequests(), 10) << "asked once a tick while the capture ran, the last tick too";
}

} // namespace
} // namespace zv::test
