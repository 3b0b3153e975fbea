#include "features/player/player_session_fixture.h"

#include "data/db_test_util.h"

#include "features/player/catchup_clock.h"
#include "features/player/player_screen_controller.h"
#include "support/test_media.h"
#include "support/xtream_panel.h"

#include <QDirIterator>
#include <QLoggingCategory>
#include <QUrl>

namespace zv::test {
namespace {

using namespace std::chrono;

// A 60-minute programme from 20:15:00 UTC on 5 March 2024 on channel 4711 of `server`, as the
// item actions build it: the whole programme's address, offset zero.
Playable catchupProgramme(const QString &server, Duration startAt = Duration{0},
                          const QString &start = QStringLiteral("2024-03-05 20:15:00"))
{
    CatchupSlice slice;
    slice.server = server;
    slice.username = QStringLiteral("panel_user");
    slice.password = QStringLiteral("panel_pass");
    slice.streamId = QStringLiteral("4711");
    slice.start = start;
    slice.minutes = 60;
    Playable item;
    item.url = server + QStringLiteral("/timeshift/panel_user/panel_pass/60/2024-03-05:20-15/4711.ts");
    item.title = QStringLiteral("Evening News");
    item.kind = PlayKind::vod;
    item.subtitle = QStringLiteral("News 24");
    item.durationSeconds = 3600;
    item.catchup = slice;
    item.startAt = startAt;
    return item;
}

QString slicePath(int minutes, const QString &start)
{
    return QStringLiteral("/timeshift/panel_user/panel_pass/%1/%2/4711.ts").arg(minutes).arg(start);
}

// The player page's controller over a catch-up programme, on the fake engine and clock.
class CatchupPlayerTest : public PlayerScreenTest
{
protected:
    void press(int key)
    {
        screen().handleKey(key, 0, false);
        spin(5);
    }

    int layer() { return screen().statusLayerValue(); }
    QStringList openedPaths() const
    {
        QStringList paths;
        for (const auto &opened : m_engine->opens())
            paths.append(QUrl(opened.url).path());
        return paths;
    }

};

TEST_F(CatchupPlayerTest, FiveSkipsInHalfASecondOpenOneSliceFiftySecondsOnAfterTheLastPress)
{
    open(catchupProgramme(QStringLiteral("http://panel.example")));
    ASSERT_EQ(openedPaths(), QStringList{slicePath(60, QStringLiteral("2024-03-05:20-15"))});
    runFor(10'000);
    EXPECT_EQ(screen().positionSeconds(), 10);
    EXPECT_EQ(layer(), PlayerScreenController::None);

    // The new slice shows no picture until the test lets it play.
    m_engine->autoPlay = false;
    for (int i = 0; i < 5; ++i) {
        press(Qt::Key_Right);
        runFor(100);
    }
    // The steps add up on the pending target, which the bar and the overlay show.
    EXPECT_TRUE(session().catchupSkipping());
    EXPECT_EQ(layer(), PlayerScreenController::CatchupSkip);
    EXPECT_EQ(screen().positionSeconds(), 60);
    EXPECT_EQ(screen().catchupSkipClock(), QStringLiteral("01:00"));
    runFor(400);
    EXPECT_EQ(m_engine->opens().size(), 1) << "nothing opens while the presses come within 600 ms";

    runFor(200);
    ASSERT_EQ(m_engine->opens().size(), 2);
    EXPECT_EQ(openedPaths().last(), slicePath(59, QStringLiteral("2024-03-05:20-16")));
    EXPECT_EQ(m_engine->opens().last().start, Duration{0});
    EXPECT_FALSE(session().catchupSkipping());
    EXPECT_FALSE(session().catchupSeekTarget());
    EXPECT_EQ(session().catchupOrigin(), 60s);
    // The overlay stays until the new slice's first picture: the origin lies past the start.
    EXPECT_EQ(layer(), PlayerScreenController::CatchupSkip);

    m_engine->setPlaying(true);
    runFor(2000);
    EXPECT_EQ(layer(), PlayerScreenController::None);
    EXPECT_EQ(screen().positionSeconds(), 62) << "the programme position: origin plus the engine's";
    EXPECT_EQ(screen().durationSeconds(), 3600);
    EXPECT_EQ(m_engine->opens().size(), 2);
}

TEST_F(CatchupPlayerTest, TheSkipEndsWhenTheSliceOpenReturnsFailsOrIsGivenUpAfterTwentySeconds)
{
    struct Case
    {
        const char *name;
        bool hangs;
        bool throws;
        std::int64_t skippingForMs; // after the debounce
    };
    const Case cases[] = {
        {"returns", false, false, 0},
        {"throws", false, true, 0},
        {"never returns", true, false, 20'000},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        open(catchupProgramme(QStringLiteral("http://panel.example")));
        runFor(1000);
        m_engine->holdOpens = k.hangs;
        m_engine->throwingOpens = k.throws ? 1 : 0;
        screen().seekTo(1800);
        spin(5);
        runFor(600);
        ASSERT_EQ(m_engine->opens().size(), 2);
        EXPECT_EQ(openedPaths().last(), slicePath(30, QStringLiteral("2024-03-05:20-45")));
        if (k.skippingForMs > 0) {
            runFor(k.skippingForMs - 100);
            EXPECT_TRUE(session().catchupSkipping());
            runFor(100);
        }
        EXPECT_FALSE(session().catchupSkipping());
        EXPECT_EQ(session().catchupOrigin(), 30min);
        EXPECT_EQ(m_engine->opens().size(), 2) << "a slice open is not retried";
        m_controller.reset();
        spin(5);
    }
}

TEST_F(CatchupPlayerTest, AFailureMidPlayOpensASliceAtTheProgrammeTimeInsteadOfTheSameAddress)
{
    open(catchupProgramme(QStringLiteral("http://panel.example")));
    runFor(130'000);
    m_engine->fail(QStringLiteral("media_kit_error"));
    runFor(600);
    EXPECT_TRUE(session().catchupSkipping());
    EXPECT_EQ(m_engine->opens().size(), 1);
    runFor(600);
    ASSERT_EQ(m_engine->opens().size(), 2);
    EXPECT_EQ(openedPaths().last(), slicePath(58, QStringLiteral("2024-03-05:20-17")));
    EXPECT_EQ(m_engine->opens().last().start, 10s) << "the address names 20:17; the engine moves on to 20:17:10";
    EXPECT_EQ(session().catchupOrigin(), 2min);
    EXPECT_FALSE(session().error());
}

TEST_F(CatchupPlayerTest, ASliceOpensAtItsAddressesMinuteAndTheEngineMovesOnToTheSecondsTheBarShows)
{
    // What the picture shows: the moment the address names plus how far the engine is into it.
    // The bar must read the same.
    struct Case
    {
        const char *name;
        const char *start;
        Duration resumeAt;
        std::function<void()> move;
        QString path;
        Duration engineStart;
        Duration origin;
    };
    const Case cases[] = {
        {"three skips from 0:13 stay inside the first minute", "2024-03-05 20:15:00", Duration{0},
         [this] {
             runFor(13'000);
             for (int i = 0; i < 3; ++i)
                 press(Qt::Key_Right);
         },
         slicePath(60, QStringLiteral("2024-03-05:20-15")), 43s, 0s},
        {"a seek to 30:43", "2024-03-05 20:15:00", Duration{0}, [this] { screen().seekTo(1843); },
         slicePath(30, QStringLiteral("2024-03-05:20-45")), 43s, 30min},
        {"resuming at 25:30", "2024-03-05 20:15:00", 25min + 30s, {}, slicePath(35, QStringLiteral("2024-03-05:20-40")), 30s,
         25min},
        {"a programme from 20:15:30 sought to 0:45", "2024-03-05 20:15:30", Duration{0},
         [this] { screen().seekTo(45); }, slicePath(60, QStringLiteral("2024-03-05:20-16")), 15s, 30s},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        open(catchupProgramme(QStringLiteral("http://panel.example"), k.resumeAt, QString::fromLatin1(k.start)));
        if (k.move) {
            k.move();
            spin(5);
            runFor(600);
        }
        ASSERT_FALSE(session().catchupSkipping());
        EXPECT_EQ(openedPaths().last(), k.path);
        EXPECT_EQ(m_engine->opens().last().start, k.engineStart);
        EXPECT_TRUE(m_engine->opens().last().readToStart) << "the address cannot be asked for a place inside it";
        EXPECT_EQ(session().catchupOrigin(), k.origin);
        runFor(2000);
        const qint64 picture = duration_cast<seconds>(k.origin + m_engine->position()).count();
        EXPECT_EQ(screen().positionSeconds(), picture);
        EXPECT_EQ(screen().positionSeconds(), duration_cast<seconds>(k.origin + k.engineStart).count() + 2);
        EXPECT_EQ(layer(), PlayerScreenController::None);
        m_controller.reset();
        spin(5);
    }
}

TEST_F(CatchupPlayerTest, AnUnreadableStartKeepsTheAddressAndLetsTheEngineSeek)
{
    Playable item = catchupProgramme(QStringLiteral("http://panel.example"), 5min, QStringLiteral("yesterday evening"));
    const QString url = item.url;
    open(item);
    ASSERT_EQ(m_engine->opens().size(), 1);
    EXPECT_EQ(m_engine->opens().first().url, url);
    EXPECT_EQ(m_engine->opens().first().start, 5min);

    screen().seekTo(600);
    spin(5);
    EXPECT_TRUE(session().catchupSkipping());
    runFor(600);
    EXPECT_FALSE(session().catchupSkipping());
    EXPECT_EQ(m_engine->opens().size(), 1);
    EXPECT_EQ(session().catchupOrigin(), Duration{0});
}

TEST(CatchupClockText, ReadsMinutesAndSecondsUnderAnHourAndUnpaddedHoursFromOne)
{
    const std::pair<Duration, const char *> cases[] = {
        {0s, "00:00"},           {9min + 7s, "09:07"},       {59min + 59s, "59:59"},
        {1h + 2min + 5s, "1:02:05"}, {10h, "10:00:00"}, {-5s, "00:00"},
        {duration_cast<Duration>(milliseconds(61'900)), "01:01"},
    };
    for (const auto &[position, text] : cases)
        EXPECT_EQ(catchupClockText(position), QString::fromLatin1(text)) << position.count();
}

// The app's debug lines too, while it lives.
class DebugLinesOn
{
public:
    DebugLinesOn() { QLoggingCategory::setFilterRules(QStringLiteral("zv.*=true")); }
    ~DebugLinesOn() { QLoggingCategory::setFilterRules(QString()); }
};

// The same page on real libmpv, against the stand-in panel, whose replays carry real media
// here: every address gets the same 120 s stream, so the picture at an engine position p of a
// slice shows the moment its address names plus p. The page's clock stays fake.
class CatchupOnMpvTest : public CatchupPlayerTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        auto overrides = CatchupPlayerTest::extraOverrides();
        // Added last, so it wins over the fake engine.
        overrides.push_back(playerEngineFactoryProvider.overrideWithValue(
            PlayerEngineFactory([](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                return std::make_unique<MpvPlayerEngine>(config);
            })));
        return overrides;
    }

    void SetUp() override
    {
        CatchupPlayerTest::SetUp();
        const TestMedia &media = TestMedia::shared();
        ASSERT_TRUE(media.ok());
        const auto body = std::make_shared<QByteArray>(readFile(media.twoAudioTs));
        m_panel.server().route("GET", QStringLiteral("/timeshift/"), [body](const StandInRequest &) {
            StandInReply reply;
            reply.body = *body;
            reply.headers.set("Content-Type", "video/mp2t");
            return reply;
        }, StandInServer::PathMatch::Prefix);
    }

    MpvPlayerEngine *mpv() { return qobject_cast<MpvPlayerEngine *>(screen().engine()); }

    // The replays asked since `from`, each once, in order.
    QStringList askedSince(int from) const
    {
        QStringList paths = m_panel.timeshiftPaths().mid(from);
        paths.removeDuplicates();
        return paths;
    }

    XtreamPanel m_panel;
};

TEST_F(CatchupOnMpvTest, ASeekToFortyThreeSecondsPlaysThePictureTheBarShows)
{
    open(catchupProgramme(m_panel.baseUrl()));
    MpvPlayerEngine *engine = mpv();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(waitUntil([&] { return engine->hasRenderedFirstFrame() && session().playbackBegan(); }, 15s));
    const int before = m_panel.timeshiftPaths().size();

    screen().seekTo(43);
    spin(5);
    runFor(600);
    // The engine plays on past 43 s of the stream it was given: it moved there, not merely
    // said so, and not by asking the panel for a place inside the address, which it cannot.
    ASSERT_TRUE(waitUntil([&] { return !session().catchupSkipping() && engine->isPlaying() && engine->position() >= 44s; },
                          15s))
        << "at " << engine->position().count() << " us, ended " << engine->ended();
    // The same address as the first slice, asked again from its beginning...
    EXPECT_EQ(askedSince(before), QStringList{slicePath(60, QStringLiteral("2024-03-05:20-15"))});
    EXPECT_EQ(session().catchupOrigin(), 0s);
    // ...where the picture shows the programme at the engine's position: the bar reads the same.
    EXPECT_EQ(screen().positionSeconds(), duration_cast<seconds>(engine->position()).count());
    EXPECT_FALSE(engine->ended());
}

TEST_F(CatchupOnMpvTest, PausedByOkItShowsNoRingAndKeepsTheControlsUpUntilItPlaysAgain)
{
    open(catchupProgramme(m_panel.baseUrl()));
    MpvPlayerEngine *engine = mpv();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(waitUntil([&] { return engine->hasRenderedFirstFrame() && session().playbackBegan(); }, 15s));
    ASSERT_FALSE(screen().controlsVisible());

    press(Qt::Key_Return);
    // libmpv reports its core idle once the pause has taken hold.
    ASSERT_TRUE(waitUntil([&] { return !engine->isPlaying() && engine->coreIdle(); }, 10s));
    EXPECT_FALSE(engine->buffering());
    EXPECT_FALSE(engine->waitingOnSource());
    EXPECT_EQ(layer(), PlayerScreenController::None);
    EXPECT_TRUE(screen().controlsVisible());
    runFor(20'000);
    EXPECT_TRUE(screen().controlsVisible()) << "the controls stay up while paused";
    EXPECT_EQ(layer(), PlayerScreenController::None);

    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return engine->isPlaying() && !engine->coreIdle(); }, 10s));
    runFor(5'900);
    EXPECT_TRUE(screen().controlsVisible());
    runFor(200);
    EXPECT_FALSE(screen().controlsVisible()) << "playing again, they hide 6 s after the last key";
}

// On the real clock too, as the viewer meets it.
class CatchupRealEngineTest : public CatchupOnMpvTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        auto overrides = CatchupOnMpvTest::extraOverrides();
        // Added last, so it wins over the fake clock.
        overrides.push_back(playerClockProvider.overrideWithValue(&systemClock()));
        return overrides;
    }
};

TEST_F(CatchupRealEngineTest, ResumingSkippingAndSeekingToTheEndEachAskThePanelForOneSlice)
{
    DebugLinesOn debugLines;
    LogCapture log;

    open(catchupProgramme(m_panel.baseUrl(), 25min + 30s));
    EXPECT_EQ(screen().positionText(), QStringLiteral("25:30"));
    EXPECT_EQ(screen().durationText(), QStringLiteral("1:00:00"));
    PlayerEngine *engine = screen().engine();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(waitUntil([&] { return engine->hasRenderedFirstFrame() && engine->isPlaying() && engine->position() > 0s; }, 15s));
    EXPECT_EQ(askedSince(0), QStringList{slicePath(35, QStringLiteral("2024-03-05:20-40"))});
    EXPECT_GE(engine->position(), 30s) << "the address names 20:40; the engine moves on to 20:40:30";
    EXPECT_EQ(screen().positionSeconds(), duration_cast<seconds>(25min + engine->position()).count());
    EXPECT_GE(screen().positionSeconds(), 1530);
    EXPECT_LT(screen().positionSeconds(), 1540);

    // Five presses within half a second: one slice, 50 s on from the first press.
    const int beforeSkips = m_panel.timeshiftPaths().size();
    for (int i = 0; i < 5; ++i) {
        screen().handleKey(Qt::Key_Right, 0, false);
        spin(10);
    }
    EXPECT_EQ(screen().statusLayerValue(), PlayerScreenController::CatchupSkip);
    EXPECT_TRUE(screen().catchupSkipClock().startsWith(QStringLiteral("26:2"))) << screen().catchupSkipClock().toStdString();
    ASSERT_TRUE(waitUntil([&] { return m_panel.timeshiftPaths().size() > beforeSkips; }, 5s));
    ASSERT_TRUE(waitUntil([&] { return engine->hasRenderedFirstFrame() && !screen().session()->catchupSkipping(); }, 15s));
    spin(1000);
    EXPECT_EQ(askedSince(beforeSkips), QStringList{slicePath(34, QStringLiteral("2024-03-05:20-41"))});

    // The very end: the last minute of the programme.
    const int beforeEnd = m_panel.timeshiftPaths().size();
    screen().seekTo(3600);
    ASSERT_TRUE(waitUntil([&] { return m_panel.timeshiftPaths().size() > beforeEnd; }, 5s));
    ASSERT_TRUE(waitUntil([&] { return engine->hasRenderedFirstFrame() && !screen().session()->catchupSkipping(); }, 15s));
    EXPECT_EQ(askedSince(beforeEnd), QStringList{slicePath(1, QStringLiteral("2024-03-05:21-14"))});
    EXPECT_EQ(screen().session()->catchupOrigin(), 59min);
    EXPECT_GE(screen().positionSeconds(), 3540);
    EXPECT_FALSE(screen().hasError());

    // The login in the addresses stays out of the log and the stored data.
    m_controller.reset();
    spin(300);
    for (const QString &line : log.taken())
        EXPECT_FALSE(line.contains(QLatin1String("panel_pass")) || line.contains(QLatin1String("/timeshift/")))
            << line.toStdString();
    QDirIterator files(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        EXPECT_FALSE(readFile(path).contains("panel_pass")) << path.toStdString();
    }
}

} // namespace
} // namespace zv::test
