/*
 * Runs whole player engines with diagnostics on, against servers within the test, and checks both
 * what gets out and what stays behind. One test plays a live stream until a report has gone
 * through the crash log and reads it back from the receiving server; the other opens fifty engines
 * and disposes of them together. The fixture points the process-wide diagnostics, crash log and
 * service address at itself, so it has to undo that afterwards for the tests that follow in the
 * same process.
 */
#include "player/mpv_core.h"
#include "player/mpv_player_engine.h"
#include "player/pb_mpv_sampler.h"
#include "player/playback_diag.h"
#include "player/playback_diag_recorder.h"

#include "core/crash/crash_log.h"
#include "core/crash/maker_service_base.h"
#include "core/prefs/preferences_store.h"
#include "support/run_task.h"
#include "support/stand_in_server.h"
#include "support/test_media.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zv {
namespace {

using namespace std::chrono_literals;
using test::StandInServer;
using test::TestMedia;

MpvPlayerEngine::Config recordedEngine(bool live)
{
    MpvPlayerEngine::Config c;
    c.desktop = true;
    c.fullPlayer = true;
    c.isLive = live;
    return c;
}

// Diagnostics in the "env" mode, with the lines caught, the crash log in a folder of its own
// and the maker's service on loopback.
class PlaybackDiagEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here skips the test body, but TearDown still runs and puts the shared
        // state back.
        ASSERT_TRUE(media.ok()) << "ffmpeg could not make the test media";
        PlaybackDiag::resetForTests();
        CrashLog::init(m_dir.path());
        setMakerServiceBase(m_service.url());
        // The hook writes to a member of this fixture, so it must not be called once the fixture
        // is gone.
        PlaybackDiag::hooks().out = [this](const QString &line) { m_lines.append(line); };
        PlaybackDiag::hooks().deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("0123456789AB"); };
        // Begins empty instead of copying the process environment, so a variable set on the
        // machine can't change the mode.
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZELVOVIEW_PLAYBACK_DIAG"), QStringLiteral("1"));
        test::runTask(PlaybackDiag::load(m_prefs, env));
        // The source tells which setting won: the variable, and not the stored preferences.
        ASSERT_EQ(PlaybackDiag::mode().source, QStringLiteral("env"));
    }
    void TearDown() override
    {
        PlaybackDiag::resetForTests();
        CrashLog::init(QString());
        setMakerServiceBase(QUrl());
    }

    QStringList linesWith(const QString &part) const
    {
        QStringList out;
        for (const QString &line : m_lines)
            if (line.contains(part))
                out << line;
        return out;
    }

    // The "playback-diag" records the service received.
    QStringList sentReports() const
    {
        QStringList out;
        for (const auto &request : m_service.requestsTo(QStringLiteral("/api/crash.php"))) {
            // With exceptions turned off, a body that isn't JSON gives a discarded value, which
            // the next check skips as it is no object.
            const auto body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_object() || !body.contains("reports"))
                continue;
            for (const auto &report : body["reports"])
                if (report.value("kind", "") == "playback-diag")
                    out << QString::fromStdString(report.value("error", ""));
        }
        return out;
    }

    const TestMedia &media = TestMedia::shared();
    QTemporaryDir m_dir;
    // Declared after m_dir because it takes its path from there; members are initialised in the
    // order of their declaration.
    PreferencesStore m_prefs{m_dir.filePath(QStringLiteral("prefs.json"))};
    StandInServer m_service;
    StandInServer m_panel;
    QStringList m_lines;
};

TEST_F(PlaybackDiagEngineTest, APlaybackIsReportedThroughTheCrashLogWithoutTheLogin)
{
    test::StandInChannel channel;
    channel.file = media.patternLiveTs;
    channel.bytesPerSecond = media.patternLiveTsBytesPerSecond;
    test::serveLive(m_panel, QStringLiteral("/live/zvu7/Pw9x/1.ts"), channel);

    // The recorder keeps the engine's time. Each picture that plays moves it on by a second, so
    // the 50 s that a report (20 s played) and its period lines (one at least every 2.5 s) need
    // pass in 50 frames, and the picture moves all along, as the stall watch wants.
    FakeClock clock;
    MpvPlayerEngine::Config config = recordedEngine(true);
    config.clock = &clock;
    MpvPlayerEngine engine(config);
    ASSERT_NE(engine.recorder(), nullptr);
    test::runTask(engine.open({.url = m_panel.url(QStringLiteral("/live/zvu7/Pw9x/1.ts")).toString()}));
    ASSERT_TRUE(test::waitUntil([&] { return engine.hasRenderedFirstFrame(); }, 9s));
    for (int second = 0; second < 50; ++second) {
        // Waits for a picture later than the count taken now, so the clock moves only while the
        // stream really plays. A stall fails here after 5 s.
        const qint64 frames = engine.renderedFrames();
        ASSERT_TRUE(test::waitUntil([&] { return engine.renderedFrames() > frames; }, 5s));
        clock.advance(1s);
    }
    // The report is made by the disposal, as its "(dispose)" shows, so this has to finish before
    // the lines and the server are read.
    test::runTask(engine.dispose(), 30s);

    const QStringList queued = m_lines.filter(QRegularExpression(QStringLiteral(R"(^PBDIAG #\S+ report )")));
    ASSERT_EQ(queued.size(), 1) << m_lines.join(u'\n').toStdString();
    const auto status = QRegularExpression(QStringLiteral(R"(report \S+ queued (\d+)/(\d+) parts \(dispose\)$)")).match(queued[0]);
    ASSERT_TRUE(status.hasMatch()) << queued[0].toStdString();
    // Equal numbers mean that no part of the report was turned away by the queue.
    EXPECT_EQ(status.captured(1), status.captured(2));
    // One line at least every 2.5 s makes 20 in 50 s; the lower bound leaves some room.
    EXPECT_GE(linesWith(QStringLiteral(" s t=")).size(), 15);

    const QStringList sent = sentReports();
    EXPECT_GE(sent.size(), 1);
    EXPECT_LE(sent.size(), 12);
    // As many parts must arrive at the service as were queued, so none was lost or sent twice on
    // the way.
    EXPECT_EQ(sent.size(), status.captured(1).toInt());
    for (const QString &part : sent) {
        EXPECT_TRUE(part.startsWith(QStringLiteral("PBDIAG-REPORT "))) << part.left(80).toStdString();
        // User and password are segments of the stream's path, so hiding a query string alone
        // wouldn't keep them out of the report.
        EXPECT_FALSE(part.contains(QStringLiteral("zvu7"))) << part.toStdString();
        EXPECT_FALSE(part.contains(QStringLiteral("Pw9x"))) << part.toStdString();
    }
}

// Each engine's sampling thread holds a client of the engine's core; disposing them all while
// the threads read must leave neither a thread nor a core behind.
TEST_F(PlaybackDiagEngineTest, DisposingManyRecordedEnginesMidReadLeavesNothingBehind)
{
    test::serveFiles(m_panel, QStringLiteral("/media/"), media.dir);
    std::vector<std::unique_ptr<MpvPlayerEngine>> engines;
    for (int i = 0; i < 50; ++i) {
        engines.push_back(std::make_unique<MpvPlayerEngine>(recordedEngine(i % 2 == 0)));
        // The open isn't awaited, so the engines are at different stages when the disposal comes.
        // The short spin after some of them lets the event loop work in between.
        engines.back()->open({.url = m_panel.url(QStringLiteral("/media/two_audio.ts")).toString()});
        if (i % 5 == 0)
            test::spin(40);
    }
    // Makes sure that many threads are at work before the disposal; otherwise the test could pass
    // with nothing to stop. Half of the fifty is enough.
    EXPECT_TRUE(test::waitUntil([] { return PbMpvSampler::runningThreads() >= 25; }, 20s))
        << PbMpvSampler::runningThreads() << " sampling threads";
    test::runTask(MpvPlayerEngine::disposeAll(), 90s);
    engines.clear();

    // Cores and sampling threads may end a little after disposeAll() returns, so both are waited
    // for. The recorders and their probe must be at rest by then.
    test::runTask(MpvCore::waitUntilNoCores(10s));
    EXPECT_EQ(MpvCore::liveCores(), 0);
    EXPECT_TRUE(test::waitUntil([] { return PbMpvSampler::runningThreads() == 0; }, 10s));
    EXPECT_EQ(PlaybackDiagRecorder::openRecorders(), 0);
    EXPECT_FALSE(PlaybackDiagRecorder::probeRunning());
}

} // namespace
} // namespace zv
