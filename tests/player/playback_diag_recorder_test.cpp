/*
 * Drives the diagnostics recorder by hand and reads back the lines it prints. In most tests time
 * is a fake clock: moving it fires the recorder's timers, which read scripted properties, and the
 * lines and report parts land in the fixture. The expectations match the text of those lines, so
 * their wording and the order of their fields are part of what is checked. Two tests use the
 * process clock instead, one with real libmpv and one with a load that blocks the thread. The
 * diagnostics mode is shared by the whole process, so it is set afresh for each test.
 */
#include "player/playback_diag_recorder.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "player/mpv_core.h"
#include "player/pb_mpv_sampler.h"
#include "player/playback_diag.h"
#include "support/run_task.h"
#include "support/test_media.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace zv {
namespace {

using namespace std::chrono_literals;

// Scripted libmpv properties: a function of the property name and the fake clock's time.
using RecorderScript = std::function<std::optional<QString>(const QString &name, std::int64_t ms)>;

class RecorderTest : public ::testing::Test
{
protected:
    void SetUp() override { setMode({{"ZELVOVIEW_PLAYBACK_DIAG", "1"}}); }

    void TearDown() override
    {
        // setMode() itself installs hooks that point at this fixture, so the reset has to come
        // after it.
        setMode({});
        PlaybackDiag::resetForTests();
    }

    // Replaces the process-wide mode with the one that follows from these variables alone. The
    // reset comes first and the hooks are installed last, so that a test can also switch modes
    // halfway, between two recorders.
    void setMode(std::initializer_list<std::pair<const char *, const char *>> vars)
    {
        PlaybackDiag::resetForTests();
        QProcessEnvironment env;
        for (const auto &[name, value] : vars)
            env.insert(QString::fromLatin1(name), QString::fromLatin1(value));
        PreferencesStore prefs(m_dir.filePath(QStringLiteral("preferences.json")));
        test::runTask(PlaybackDiag::load(prefs, env));
        PlaybackDiag::hooks().out = [this](const QString &line) { m_lines.append(line); };
        // Takes the place of the upload: it keeps the parts of the latest report and answers that
        // all were accepted, so the status line reads n/n.
        PlaybackDiag::hooks().uploader = [this](QStringList parts) -> QCoro::Task<int> {
            m_parts = parts;
            co_return int(parts.size());
        };
        PlaybackDiag::hooks().sender = []() -> QCoro::Task<void> { co_return; };
    }

    // A recorder on the fake clock. Unless a test passes its own provider, the answer is a null
    // handle, which makes the main timer do the sampling; samples then fall on exact fake times
    // and no thread is involved.
    std::unique_ptr<PlaybackDiagRecorder> recorder(PlaybackDiagRecorder::HandleProvider handles = {})
    {
        if (!handles)
            handles = []() -> QCoro::Task<mpv_handle *> { co_return nullptr; };
        auto reader = [this](QString name) -> QCoro::Task<std::optional<QString>> {
            // The script is looked up at each read and gets the fake time in milliseconds. Without
            // a script all properties are absent, and the values taken from them print as "-".
            co_return m_script ? m_script(name, m_clock.monotonicMicros() / 1000) : std::nullopt;
        };
        return std::make_unique<PlaybackDiagRecorder>(reader, handles, &m_clock);
    }

    // The same address again continues a playback and another one ends it, so tests that want a
    // new playback pass their own.
    static PlaybackDiagRecorder::Begin stream(const QString &url = QStringLiteral("http://tv.example:8080/live/1.ts"))
    {
        PlaybackDiagRecorder::Begin b;
        b.url = url;
        b.live = true;
        b.hwdec = QStringLiteral("auto-safe");
        return b;
    }

    // Finds the pattern anywhere in a line unless it is anchored, and keeps the order in which the
    // lines were printed.
    QStringList matching(const QString &pattern) const
    {
        const QRegularExpression re(pattern);
        QStringList found;
        for (const QString &line : m_lines)
            if (re.match(line).hasMatch())
                found.append(line);
        return found;
    }

    // The "s" line that closed at `t` whole seconds (the first such line).
    QString second(int t) const
    {
        // The space after the number keeps t=1 from matching t=10 and later. With no such line the
        // result is empty, so a contains() check on it fails.
        const QStringList found = matching(QStringLiteral("^PBDIAG \\S+ s t=%1 ").arg(t));
        return found.isEmpty() ? QString() : found.first();
    }

    void advance(std::int64_t ms) { m_clock.advanceMs(ms); }

    QTemporaryDir m_dir;
    FakeClock m_clock;
    QStringList m_lines;
    QStringList m_parts;
    RecorderScript m_script;
};

TEST_F(RecorderTest, ASecondOpenOfTheSameStreamContinuesThePlayback)
{
    auto rec = recorder();
    rec->beginPlayback(stream());
    advance(5'000);
    rec->stopPlayback(QStringLiteral("close(player_page.cpp)"));
    // A stopped playback no longer counts as open, though it isn't finished: the same stream may
    // still continue it.
    EXPECT_EQ(PlaybackDiagRecorder::openRecorders(), 0);
    advance(3'000);
    rec->beginPlayback(stream());
    EXPECT_EQ(PlaybackDiagRecorder::openRecorders(), 1);
    advance(4'000);
    rec->dispose();

    // A single header for both opens; a second one would mean a new playback.
    EXPECT_EQ(matching(QStringLiteral(" h app=")).size(), 1);
    EXPECT_EQ(matching(QStringLiteral(" e t=5\\.000 @\\S+ stop stop\\(\\) close\\(player_page\\.cpp\\)$")).size(), 1);
    // The playback's time runs on through the stop: 5 s played and 3 s stopped put the reopening
    // at 8 s.
    EXPECT_EQ(matching(QStringLiteral(" e t=8\\.000 @\\S+ reopen the same stream again at 0s; this playback continues$")).size(), 1);
    const QStringList totals = matching(QStringLiteral(" total played="));
    ASSERT_EQ(totals.size(), 1);
    // Only the time between open and stop counts as played: 5 s and 4 s make 9 s, and the 3 s
    // between them appear as stopped.
    EXPECT_TRUE(totals.first().contains(QLatin1String(" total played=9s "))) << totals.first().toStdString();
    EXPECT_TRUE(totals.first().contains(QLatin1String(" sk=O1,T1 "))) << totals.first().toStdString();
    EXPECT_TRUE(totals.first().contains(QLatin1String(" stopped=3s "))) << totals.first().toStdString();
    EXPECT_EQ(matching(QStringLiteral("report not sent: played 9 s \\(under 20 s\\)$")).size(), 1);
    // The main timer went on sampling after the reopen, and not in the stopped interval.
    EXPECT_FALSE(second(5).isEmpty());
    EXPECT_TRUE(second(7).isEmpty());
    EXPECT_FALSE(second(11).isEmpty());
}

TEST_F(RecorderTest, AnotherStreamEndsThePlaybackBeforeItsHeader)
{
    auto rec = recorder();
    rec->beginPlayback(stream());
    const QString first = rec->playbackId();
    advance(1'500);
    rec->beginPlayback(stream(QStringLiteral("http://tv.example:8080/live/2.ts")));
    const QString next = rec->playbackId();
    EXPECT_NE(first, next);

    // The id becomes part of a pattern, so it is escaped to be matched literally.
    const qsizetype end = m_lines.indexOf(matching(QStringLiteral("^PBDIAG %1 e .* end new-stream$").arg(QRegularExpression::escape(first))).value(0));
    const qsizetype total = m_lines.indexOf(matching(QStringLiteral("^PBDIAG %1 total ").arg(QRegularExpression::escape(first))).value(0));
    const qsizetype header = m_lines.indexOf(matching(QStringLiteral("^PBDIAG %1 h ").arg(QRegularExpression::escape(next))).value(0));
    // A line that wasn't found has the index -1. With the first index known to be valid, the two
    // comparisons below prove the order and also that the other lines exist.
    ASSERT_GE(end, 0);
    EXPECT_LT(end, total);
    EXPECT_LT(total, header);
    EXPECT_EQ(PlaybackDiagRecorder::openRecorders(), 1);
}

TEST_F(RecorderTest, ACompletedSoonAfterAnUnaskedPauseTakesItBack)
{
    // The limit is 1.5 s and includes its end: a "completed" 1500 ms after the pause takes it
    // back, and one at 1501 ms doesn't.
    for (const auto &[after, takenBack] : {std::pair{1'500, true}, std::pair{1'501, false}}) {
        m_lines.clear();
        auto rec = recorder();
        rec->beginPlayback(stream());
        rec->onPlaying(true, false);
        advance(1'100);
        rec->onPlaying(false, true); // in the period that closes at 2 s, still held back at 2.6 s
        advance(after);
        rec->event(QStringLiteral("completed"));
        rec->dispose();

        const QStringList completed = matching(QStringLiteral(" completed"));
        ASSERT_EQ(completed.size(), 1);
        EXPECT_EQ(completed.first().endsWith(QLatin1String("completed the pause just before was mpv keep-open at the end, not a pause toggle")),
                  takenBack)
            << after;
        // The period that holds the pause closed at 2 s, but its line can still be corrected at
        // 2.6 s. The count after the slash falls from 1 to 0 when the pause is taken back.
        EXPECT_TRUE(second(2).contains(takenBack ? QLatin1String(" pt=1/0 ") : QLatin1String(" pt=1/1 "))) << after << " "
                                                                                                           << second(2).toStdString();
    }
}

// The message comes at 0, 1.999 and 2.000 s. The second falls within two seconds of the first
// printed line and is only counted; the third is exactly two seconds after it and is printed,
// which makes two lines and a count of three.
TEST_F(RecorderTest, LibmpvLogTypesAreCountedAlwaysAndPrintedAtMostEveryTwoSeconds)
{
    auto rec = recorder();
    rec->beginPlayback(stream());
    const QString underrun = QStringLiteral("audio device underrun detected");
    rec->onMpvLog(QStringLiteral("ao/pulse"), QStringLiteral("warn"), underrun);
    advance(1'999);
    rec->onMpvLog(QStringLiteral("ao/pulse"), QStringLiteral("warn"), underrun);
    advance(1);
    rec->onMpvLog(QStringLiteral("ao/pulse"), QStringLiteral("warn"), underrun);
    // A message of no known type adds neither a line nor a count, so the totals below name the
    // underrun alone.
    rec->onMpvLog(QStringLiteral("cplayer"), QStringLiteral("v"), QStringLiteral("nothing to see"));
    advance(500);
    rec->dispose();

    EXPECT_EQ(matching(QStringLiteral(" e t=\\S+ @\\S+ mpv underrun$")).size(), 2);
    const QString total = matching(QStringLiteral(" total ")).value(0);
    EXPECT_TRUE(total.contains(QLatin1String(" w=underrun:3 "))) << total.toStdString();
}

TEST_F(RecorderTest, EventsBeyondFiveThousandAreCountedButNotPrinted)
{
    auto rec = recorder();
    rec->beginPlayback(stream()); // "open" and "diag"
    for (int i = 0; i < 4'998; ++i)
        rec->event(QStringLiteral("play()"), QStringLiteral("resume(player_page.cpp)"));
    EXPECT_EQ(matching(QStringLiteral(" e t=")).size(), 5'000);
    // Event number 5001, the first beyond the limit. The disposal adds one more, which brings the
    // total to 5002 while the printed lines stay at 5000.
    rec->event(QStringLiteral("pause()"), QStringLiteral("toggle(player_page.cpp)"));
    rec->dispose();
    EXPECT_TRUE(matching(QStringLiteral(" pause\\(\\)")).isEmpty());
    EXPECT_EQ(matching(QStringLiteral(" e t=")).size(), 5'000);
    EXPECT_TRUE(matching(QStringLiteral(" total ")).value(0).endsWith(QLatin1String(" events=5002")));
}

// The cache ahead is the cache end minus the position of 10 s. An end at 4 s gives -6 and is
// ignored, 7 s gives -3 and counts as zero, and 13.5 s gives 3.5. Each value is set in a period of
// its own, so the lowest value of one second doesn't carry over into the next.
TEST_F(RecorderTest, CacheAheadFarBehindThePositionIsIgnoredAndSlightlyBehindCountsAsZero)
{
    auto rec = recorder();
    rec->beginPlayback(stream());
    rec->onPlaying(true, false);
    rec->onPosition(10s);
    rec->onCacheEnd(4s);
    advance(1'000);
    rec->onCacheEnd(7s);
    advance(1'000);
    rec->onCacheEnd(13'500ms);
    advance(1'000);
    rec->dispose();
    EXPECT_TRUE(second(1).contains(QLatin1String(" cmin=- "))) << second(1).toStdString();
    EXPECT_TRUE(second(2).contains(QLatin1String(" cmin=0.0 "))) << second(2).toStdString();
    EXPECT_TRUE(second(3).contains(QLatin1String(" cmin=3.5 "))) << second(3).toStdString();
}

TEST_F(RecorderTest, AShortPlaybackSendsNoReportAndSaysSoOnlyWhenTheModeUploads)
{
    for (const bool uploads : {true, false}) {
        if (!uploads)
            setMode({{"ZELVOVIEW_DIAG_PLAY_URL", "http://tv.example/live.ts"}}); // autoplay: stdout only
        m_lines.clear();
        auto rec = recorder();
        rec->beginPlayback(stream());
        // Just under the limit: 19.9 s is cut down to 19 in the message, not rounded to 20.
        advance(19'900);
        rec->dispose();
        EXPECT_EQ(matching(QStringLiteral(" report not sent: played 19 s \\(under 20 s\\)$")).size(), uploads ? 1 : 0);
        // The wider pattern also rules out a report line with some other wording.
        EXPECT_EQ(matching(QStringLiteral(" report ")).size(), uploads ? 1 : 0);
    }
}

// The probe is shared by the recorders: it starts with the first open playback and stops when the
// last one closes, so stopping one of two must leave it running.
TEST_F(RecorderTest, TheProbeRunsWhileAnyRecorderHasAnOpenPlayback)
{
    auto first = recorder();
    auto second = recorder();
    EXPECT_FALSE(PlaybackDiagRecorder::probeRunning());
    first->beginPlayback(stream());
    second->beginPlayback(stream(QStringLiteral("http://tv.example/other.m3u8")));
    EXPECT_EQ(PlaybackDiagRecorder::openRecorders(), 2);
    first->stopPlayback({});
    EXPECT_TRUE(PlaybackDiagRecorder::probeRunning());
    PlaybackDiag::note(QStringLiteral("card"), QStringLiteral("open_failed"));
    // A note that names no recorder goes to the open playback and not to the stopped one as well,
    // hence a single line.
    EXPECT_EQ(matching(QStringLiteral(" card open_failed$")).size(), 1);
    // Emits the application's own signal by hand, as no window is really hidden here. The first
    // check below ties the line to the open playback, and the second shows that the stopped one
    // wrote none.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationHidden);
    EXPECT_EQ(matching(QStringLiteral("^PBDIAG %1 e .* lifecycle hidden$").arg(QRegularExpression::escape(second->playbackId()))).size(), 1);
    EXPECT_EQ(matching(QStringLiteral(" lifecycle ")).size(), 1);
    second->stopPlayback({});
    EXPECT_FALSE(PlaybackDiagRecorder::probeRunning());
    EXPECT_EQ(PlaybackDiagRecorder::openRecorders(), 0);
}

TEST_F(RecorderTest, WithoutAHandleTheMainTimerSamplesAndSaysSoOnce)
{
    auto rec = recorder();
    rec->beginPlayback(stream());
    advance(3'000);
    rec->dispose();
    // The note appears once for the playback and not with each of the three samples.
    EXPECT_EQ(matching(QStringLiteral(" diag mpv reads on the UI thread \\(sampling thread unavailable\\)$")).size(), 1);
    for (int t = 1; t <= 3; ++t)
        EXPECT_TRUE(second(t).contains(QLatin1String(" rd=0.0m "))) << t;
}

TEST_F(RecorderTest, ALateHandleOfAnEarlierSamplingIsIgnored)
{
    int asked = 0;
    auto rec = recorder([this, &asked]() -> QCoro::Task<mpv_handle *> {
        // Only the first request is slow. It is made at 0 s and answered at 5 s, when its sampling
        // has been stopped for 4 s and the second one, begun at 2 s, is running.
        if (++asked == 1)
            co_await m_clock.sleepMs(5'000);
        co_return nullptr;
    });
    rec->beginPlayback(stream());
    advance(1'000);
    rec->stopPlayback({});
    advance(1'000);
    rec->beginPlayback(stream());
    advance(5'000); // the first answer comes at 5 s, for a sampling that ended
    rec->dispose();
    EXPECT_EQ(asked, 2);
    // If the late answer were accepted, it would add a second note and start a second timer, and
    // the seconds below would appear twice.
    EXPECT_EQ(matching(QStringLiteral(" diag ")).size(), 1);
    // One sample a second from the one main timer.
    EXPECT_EQ(matching(QStringLiteral(" s t=5 ")).size(), 1);
    EXPECT_EQ(matching(QStringLiteral(" s t=6 ")).size(), 1);
}

// Samples are taken at 1.0, 1.25 and 2.0 s. The second comes 250 ms after the first, too soon for
// a rate, but its counter can still be compared; the third comes 750 ms later and has both.
TEST_F(RecorderTest, BatchesCloserThan300msGiveNoRatesButADropChange)
{
    m_script = [](const QString &name, std::int64_t ms) -> std::optional<QString> {
        if (name == QLatin1String("time-pos") || name == QLatin1String("audio-pts"))
            return QString::number(double(ms) / 1000.0, 'f', 3);
        if (name == QLatin1String("frame-drop-count"))
            return QString::number(ms / 250);
        return std::nullopt;
    };
    auto rec = recorder();
    rec->beginPlayback(stream());
    rec->onPlaying(true, false);
    advance(1'000);
    advance(250);
    test::runTask(rec->sampleNow());
    advance(750);
    rec->dispose();

    const QStringList ones = matching(QStringLiteral(" s t=1 "));
    // Both 1.0 and 1.25 s fall into whole second 1, so the extra sample shows up as a second line
    // with the same number.
    ASSERT_EQ(ones.size(), 2);
    EXPECT_TRUE(ones.at(1).contains(QLatin1String(" v=- a=- aDef=- "))) << ones.at(1).toStdString();
    EXPECT_TRUE(ones.at(1).contains(QLatin1String(" drop=+1/5 "))) << ones.at(1).toStdString();
    EXPECT_TRUE(second(2).contains(QLatin1String(" v=1.00 a=1.00 aDef=0 "))) << second(2).toStdString();
    EXPECT_TRUE(second(2).contains(QLatin1String(" drop=+3/8 "))) << second(2).toStdString();
}

TEST_F(RecorderTest, ASeekLibmpvMakesByItselfIsMarkedOnceAndTakesTheAudioDeficitAway)
{
    m_script = [](const QString &name, std::int64_t ms) -> std::optional<QString> {
        if (name == QLatin1String("time-pos") || name == QLatin1String("audio-pts"))
            return QString::number(double(ms) / 1000.0, 'f', 3);
        if (name == QLatin1String("seeking"))
            return ms == 3'000 ? QStringLiteral("yes") : QStringLiteral("no");
        return std::nullopt;
    };
    auto rec = recorder();
    rec->beginPlayback(stream());
    rec->onPlaying(true, false);
    advance(4'000);
    rec->dispose();
    EXPECT_TRUE(second(2).contains(QLatin1String(" sk=- "))) << second(2).toStdString();
    EXPECT_TRUE(second(2).contains(QLatin1String(" aDef=0 "))) << second(2).toStdString();
    EXPECT_TRUE(second(3).contains(QLatin1String(" sk=M "))) << second(3).toStdString();
    // Position and audio can jump in a seek, so no audio deficit is given for that second, and its
    // verdict stays OK.
    EXPECT_TRUE(second(3).contains(QLatin1String(" aDef=- "))) << second(3).toStdString();
    EXPECT_TRUE(second(3).endsWith(QLatin1String("=> OK"))) << second(3).toStdString();
    EXPECT_TRUE(matching(QStringLiteral(" total ")).value(0).contains(QLatin1String(" sk=O1,M1 ")));
}

TEST_F(RecorderTest, AnUnchangedInformationLineComesBackAfterAMinute)
{
    m_script = [](const QString &name, std::int64_t) -> std::optional<QString> {
        if (name == QLatin1String("hwdec-current"))
            return QStringLiteral("vaapi");
        if (name == QLatin1String("width"))
            return QStringLiteral("1920");
        return std::nullopt;
    };
    auto rec = recorder();
    rec->beginPlayback(stream());
    advance(60'000); // slow reads at 1 s, 11 s … 51 s
    // The reads at 11 s to 51 s find the same values as the first and print nothing.
    EXPECT_EQ(matching(QStringLiteral(" i t=")).size(), 1);
    advance(1'000); // 61 s: a minute after the first
    // The height isn't scripted, so the size reads "1920x-".
    EXPECT_EQ(matching(QStringLiteral(" i t=61 hwdec=vaapi codec=- 1920x- cfps=- ")).size(), 1);
    rec->dispose();
}

TEST_F(RecorderTest, ALongPlaybackSendsAReportWithItsFirstSecondsAfterTheFirstFrame)
{
    auto rec = recorder();
    rec->beginPlayback(stream());
    advance(3'000);
    // Marks the first frame at 3 s, from which the section of first seconds is counted. With the
    // 25 s that follow, the playback is past the 20 s a report needs.
    rec->event(QStringLiteral("first-frame"));
    advance(25'000);
    rec->dispose();
    // The upload goes on after dispose() returns, so the parts are complete only after this wait.
    test::runTask(rec->reportsDone());

    ASSERT_FALSE(m_parts.isEmpty());
    QStringList report = m_parts.join(u'\n').split(u'\n');
    // The parts have heading lines of their own, which would shift the positions counted below.
    report.removeIf([](const QString &line) { return line.startsWith(QLatin1String("PBDIAG-REPORT ")); });
    const qsizetype heading = report.indexOf(QRegularExpression(QStringLiteral(".* first seconds:")));
    ASSERT_GE(heading, 0) << report.join(u'\n').toStdString();
    EXPECT_TRUE(report.at(heading + 1).contains(QLatin1String(" s t=4 "))) << report.at(heading + 1).toStdString();
    // The section holds the fifteen seconds from 4 to 18 and ends the report, so the line at
    // heading + 15 is also the last one.
    EXPECT_TRUE(report.at(heading + 15).contains(QLatin1String(" s t=18 "))) << report.at(heading + 15).toStdString();
    EXPECT_EQ(heading + 16, report.size());
    const QString status = matching(QStringLiteral(" report \\d{8}-\\d{6}-")).value(0);
    EXPECT_TRUE(status.endsWith(QStringLiteral(" queued %1/%1 parts (dispose)").arg(m_parts.size()))) << status.toStdString();
}

TEST_F(RecorderTest, OnRealLibmpvTheSamplingThreadReadsAndLetsItsHandleGo)
{
    const test::TestMedia &media = test::TestMedia::shared();
    if (!media.ok())
        GTEST_SKIP() << "ffmpeg made no media";
    // Counted before the recorder starts, so that a thread left over from elsewhere isn't taken
    // for this one's.
    const int threadsBefore = PbMpvSampler::runningThreads();
    // Null outputs let libmpv play without a window or a sound device.
    std::unique_ptr<MpvCore> core = MpvCore::create({{"vo", "null"}, {"ao", "null"}});
    ASSERT_TRUE(core);
    test::runTask(core->command({QStringLiteral("loadfile"), media.patternTs}));
    // The two lambdas keep a bare pointer, so the core has to outlive the recorder. It is declared
    // first and therefore destroyed last.
    MpvCore *raw = core.get();
    auto reader = [raw](QString name) -> QCoro::Task<std::optional<QString>> { co_return raw->propertyText(name.toUtf8().constData()); };
    auto handles = [raw]() -> QCoro::Task<mpv_handle *> { co_return raw->createClient("pbdiag-test"); };
    PlaybackDiagRecorder rec(reader, handles); // the process clock: the thread reads in real time

    PlaybackDiagRecorder::Begin b;
    b.url = media.patternTs;
    rec.beginPlayback(b);
    ASSERT_TRUE(test::waitUntil([&] { return !matching(QStringLiteral(" o rdsrc=helper rd=[0-9.]+h ")).isEmpty(); }, 8s))
        << m_lines.join(u'\n').toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return !matching(QStringLiteral(" s t=.* rd=[0-9.]+h ")).isEmpty(); }, 8s))
        << m_lines.join(u'\n').toStdString();
    // The note about reads on the UI thread must be missing, as a handle was there this time.
    EXPECT_TRUE(matching(QStringLiteral(" diag ")).isEmpty());
    EXPECT_EQ(matching(QStringLiteral(" h .* host=local container=ts ")).size(), 1);

    rec.dispose();
    // The core may be shut down only after the thread has let go of its client handle, hence this
    // wait between the disposal and the shutdown.
    test::runTask(rec.samplerStopped());
    // The stop is acknowledged once the handle is gone; the thread itself ends a moment later.
    EXPECT_TRUE(test::waitUntil([&] { return PbMpvSampler::runningThreads() == threadsBefore; }))
        << PbMpvSampler::runningThreads() << " sampling threads still run";
    EXPECT_TRUE(matching(QStringLiteral(" total .* rd=[0-9.]+/[0-9.]+h ")).size() == 1) << m_lines.join(u'\n').toStdString();
    test::runTask(core->shutdown(3s));
}

TEST_F(RecorderTest, TheSyntheticLoadHoldsTheUiThreadAndTheProbeSeesTheLag)
{
    // Replaces the mode from SetUp with autoplay, which sends no report, and adds the load.
    setMode({{"ZELVOVIEW_DIAG_PLAY_URL", "http://tv.example/live.ts"}, {"ZELVOVIEW_DIAG_MAIN_LOAD", "300:1000"}});
    // The process clock: the load really blocks the thread, and the probe measures that.
    PlaybackDiagRecorder rec([](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                             []() -> QCoro::Task<mpv_handle *> { co_return nullptr; });
    rec.beginPlayback(stream());
    test::spin(1'400);
    // Lags before this call have no position and print "-"; later ones print 12.50. The pattern
    // below accepts both.
    rec.onPosition(12'500ms);
    test::spin(1'000);
    rec.stopPlayback({});
    EXPECT_EQ(matching(QStringLiteral(" h .* mode=autoplay report=no( mpvlog=v)? load=300:1000$")).size(), 1);
    const QStringList lags = matching(QStringLiteral(" e t=\\S+ @\\S+ LAG \\d+ms pos=(-|12\\.50)$"));
    ASSERT_GE(lags.size(), 1) << m_lines.join(u'\n').toStdString();
    const QRegularExpressionMatch lag = QRegularExpression(QStringLiteral(" LAG (\\d+)ms")).match(lags.first());
    // Real time is measured here, so the check is a lower bound and not an exact figure.
    EXPECT_GE(lag.captured(1).toInt(), 250);
    EXPECT_TRUE(matching(QStringLiteral(" s t=\\d+ .* lag=[0-9]{3,}/[0-9]{3,} ")).size() >= 1);
}

TEST_F(RecorderTest, ASlowSampleSkipsTheTicksItOverlapsAndIsDroppedByAStop)
{
    auto slowReader = [this](QString name) -> QCoro::Task<std::optional<QString>> {
        if (name == QLatin1String("time-pos"))
            co_await m_clock.sleepMs(1'500);
        co_return std::nullopt;
    };
    PlaybackDiagRecorder rec(slowReader, []() -> QCoro::Task<mpv_handle *> { co_return nullptr; }, &m_clock);
    rec.beginPlayback(stream());
    advance(3'200); // samples start at 1 s (done at 2.5 s) and at 3 s; the tick at 2 s finds one reading
    rec.stopPlayback({});
    advance(2'000); // the sample begun at 3 s ends after the stop
    // Two lines in all: the sample from 1 s ends at 2.5 s and gives t=2, and the stop at 3.2 s
    // closes t=3 without waiting for the sample under way. That sample ends at 4.5 s and must add
    // nothing, so the second line has no read time.
    const QStringList seconds = matching(QStringLiteral(" s t="));
    ASSERT_EQ(seconds.size(), 2) << m_lines.join(u'\n').toStdString();
    EXPECT_TRUE(seconds.at(0).contains(QLatin1String(" s t=2 ")) && seconds.at(0).contains(QLatin1String(" rd=1500.0m ")))
        << seconds.at(0).toStdString();
    EXPECT_TRUE(seconds.at(1).contains(QLatin1String(" s t=3 ")) && seconds.at(1).contains(QLatin1String(" rd=- ")))
        << seconds.at(1).toStdString();
}

} // namespace
} // namespace zv
