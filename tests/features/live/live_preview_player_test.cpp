/*
 * Tests the live channel preview by playing whole scenes against a fake clock and checking when it
 * asks the line service, makes an engine, reloads, fails or shows a notice. The fixture swaps the
 * clock, engine factory, line service and delivery probe for scripted ones. A test sets the
 * script, attaches a player with start(), then moves time with run() and compares the recorded
 * times. The clock keeps running from one table case to the next, so tests that check times first
 * move to a round second and measure from there. The note of a free line lives outside the fixture
 * and is cleared after each test.
 */
#include "features/live/live_preview_player.h"

#include "features/player/player_session_fixture.h"
#include "state/heartbeat.h"
#include "state/live/live_clock.h"
#include "state/live/live_signals.h"
#include "state/playlist_health.h"
#include "state/preference_switches.h"
#include "state/state_spine.h"

#include "core/app_library.h"
#include "core/reactive/qml_container_link.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

using namespace std::chrono;
using namespace zv;
using namespace zv::test;

namespace {

const QString kProviderUrl = QStringLiteral("http://panel.example/live/u/p/1.ts");
const QString kRelayUrl = QStringLiteral("http://127.0.0.1:8123/live/1.ts");

// The preview on a fake clock with a scripted engine and a scripted maker's service, over a
// real database. Time starts at 0 when the test starts; run() moves the clock and the playhead
// together in slices.
class LivePreviewPlayerTest : public AppScopeTest
{
protected:
    // The lambdas read m_verdict and m_autoPlay when they are called, so a test can change either
    // between two starts without building the container again.
    std::vector<Override> extraOverrides() override
    {
        return {
            liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            livePreviewEngineFactoryProvider.overrideWithValue(LivePreviewEngineFactory(
                [this](const MpvPlayerEngine::Config &config) -> std::unique_ptr<PlayerEngine> {
                    auto engine = std::make_unique<FakePlayerEngine>(m_clock, config);
                    engine->autoPlay = m_autoPlay;
                    // The engine is also the context object, so the connection ends with it. The
                    // list belongs to the fixture and gathers the opens of successive engines.
                    QObject::connect(engine.get(), &FakePlayerEngine::opened, engine.get(),
                                     [this](const QString &url) { m_opened.append({now(), url}); });
                    // The plain pointer is taken before ownership moves to the caller. m_engine is
                    // a QPointer and turns null once the player deletes the engine.
                    m_engine = engine.get();
                    // One entry per engine made. A reload inside a living engine adds nothing
                    // here, which is how the tests tell a reload from a new start.
                    m_starts.append(now());
                    return engine;
                })),
            zelvonetRepositoryProvider.overrideWithValue(std::static_pointer_cast<ZelvonetRepository>(m_service)),
            playerDeliveryProbeProvider.overrideWithValue(DeliveryProbeCall(
                [this](QString) -> QCoro::Task<DeliveryVerdict> { co_return m_verdict; })),
            playlistHealthProvider.overrideWithValue(PlaylistHealth::ok),
        };
    }

    void TearDown() override
    {
        // The player goes first, while the container, clock and service it was attached to still
        // exist. The spin then lets pending events run before the base class tears the scope down.
        m_player.reset();
        spin(0);
        // The note is global, so one left behind could let the next test skip its start question.
        setLastFreeLineAnswer(std::nullopt);
        AppScopeTest::TearDown();
    }

    void start(const QString &url, bool hero = false)
    {
        // The properties are set before attach(), so the player has its channel, playlist and hero
        // flag when it begins to work. Assigning a new player destroys the one before it, but only
        // after the new one is constructed; tests that need the old one gone first reset it
        // themselves.
        m_player = std::make_unique<LivePreviewPlayer>();
        m_player->setUrl(url);
        m_player->setLabel(QStringLiteral("BBC One"));
        m_player->setPlaylistId(QStringLiteral("p1"));
        m_player->setHero(hero);
        m_player->attach(c());
        // The open waits for the end of the current frame.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Monotonic times since `t0`, in whole seconds.
    static QList<std::int64_t> secondsSince(std::int64_t t0, const QList<std::int64_t> &timesMs)
    {
        QList<std::int64_t> seconds;
        // Whole seconds, cut and not rounded: an event 18 099 ms after t0 counts as 18. This hides
        // small delays within a second but not a slip into the next one.
        for (std::int64_t at : timesMs)
            seconds.append((at - t0) / 1000);
        return seconds;
    }

    // Milliseconds of the monotonic clock, the unit of all recorded times here. Notes of a free
    // line carry microseconds instead.
    std::int64_t now() const { return m_clock.monotonicMicros() / 1000; }

    // Moves in slices of 100 ms so that timers fire between small steps of the playhead. A time
    // that is no multiple of 100 is rounded up: run(250) moves 300 ms. `each` is called after the
    // clock and the engine have moved, so it sees the state at the end of the slice.
    void run(std::int64_t ms, const std::function<void()> &each = {})
    {
        constexpr std::int64_t slice = 100;
        for (std::int64_t done = 0; done < ms; done += slice) {
            m_clock.advanceMs(slice);
            // Checked again for each slice, because moving the clock can make the player dispose
            // of its engine or replace it.
            if (m_engine && !m_engine->disposed())
                m_engine->advance(milliseconds(slice));
            if (each)
                each();
        }
    }

    // When the service was asked, with `probing` set or not.
    QList<std::int64_t> asksAt(bool probing) const
    {
        // Keeps the order of the questions. The probing ones come before a re-open after a
        // failure; the others are the start question and the checks during play.
        QList<std::int64_t> at;
        for (const auto &ask : m_service->asks)
            if (ask.query.probing == probing)
                at.append(ask.atMs);
        return at;
    }

    FakeClock m_clock{1'700'000'000'000};
    // Declared after m_clock because members are initialised in this order and the service is
    // built on the clock.
    std::shared_ptr<ScriptedService> m_service = std::make_shared<ScriptedService>(m_clock);
    DeliveryVerdict m_verdict = DeliveryVerdict::unknown;
    bool m_autoPlay = true;
    QPointer<FakePlayerEngine> m_engine;
    QList<std::int64_t> m_starts;
    QList<std::pair<std::int64_t, QString>> m_opened; // every open of every engine: when, what
    // Declared last, so it would be destroyed before the clock and the service even without the
    // reset in TearDown().
    std::unique_ptr<LivePreviewPlayer> m_player;
};

// The parameters run watcher then recording, while the answer takes the recording first. An empty
// recording means that the device only watches; an empty watcher stands for a device without a
// name.
LineBusyAnswer busy(const QString &watcher, const QString &recording = {})
{
    return LineBusyAnswer{true, recording, watcher};
}

} // namespace

TEST_F(LivePreviewPlayerTest, AFreeLineNoteCountsOnceForItsUrlWhileAtMostFiveSecondsOld)
{
    struct Case
    {
        const char *name;
        std::int64_t ageMs;
        QString url;
        bool free;
        // Whether the note survives the first question. A note for the same URL is used up even
        // when it is too old to count, so `free` and `noteKept` can both be false.
        bool noteKept;
    };
    const QString other = QStringLiteral("http://panel.example/live/u/p/2.ts");
    const Case cases[] = {
        {"just now", 0, kProviderUrl, true, false},
        {"5 s old", 5000, kProviderUrl, true, false},
        {"older", 5001, kProviderUrl, false, false},
        {"from the future", -1, kProviderUrl, false, false},
        {"another channel", 0, other, false, true},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // The stamp is in microseconds: an age of 5001 ms puts it 5 001 000 before now, and an age
        // of -1 puts it 1000 after now.
        setLastFreeLineAnswer(FreeLineAnswer{m_clock.monotonicMicros() - tc.ageMs * 1000, kProviderUrl});
        EXPECT_EQ(takeLineAnsweredFree(tc.url, m_clock), tc.free);
        EXPECT_EQ(lastFreeLineAnswer().has_value(), tc.noteKept);
        // Once: a used note is gone, a note for another channel still answers for its own.
        EXPECT_EQ(takeLineAnsweredFree(kProviderUrl, m_clock), tc.noteKept && tc.ageMs == 0);
        // Moves time on so that the stamp of an aged note does not fall before the start of the
        // clock: the 5 s old one is stamped at 10 s - 5 s = 5 s.
        m_clock.advanceMs(10'000);
    }
}

TEST_F(LivePreviewPlayerTest, AFreshFreeAnswerSkipsTheStartQuestionOnce)
{
    // Leaves room for a note that is 3 s old: it is stamped at 7 s, well within the 5 s limit.
    m_clock.advanceMs(10'000);
    setLastFreeLineAnswer(FreeLineAnswer{m_clock.monotonicMicros() - 3'000'000, kProviderUrl});
    start(kProviderUrl);
    run(1000);
    EXPECT_TRUE(m_service->asks.isEmpty());
    ASSERT_TRUE(m_engine);
    EXPECT_EQ(m_engine->opens().size(), 1);
    EXPECT_EQ(m_player->displayState(), LivePreviewPlayer::DisplayState::Playing);

    // The same channel again asks: the note was used up.
    m_player->setUrl(QStringLiteral("http://panel.example/live/u/p/2.ts"));
    run(200);
    m_player->setUrl(kProviderUrl);
    run(200);
    // One question for the second channel and one for the return to the first. The very first
    // start added none.
    EXPECT_EQ(asksAt(false).size(), 2);

    // The hero asks before every start and leaves the note alone.
    m_player.reset();
    setLastFreeLineAnswer(FreeLineAnswer{m_clock.monotonicMicros(), kProviderUrl});
    start(kProviderUrl, true);
    run(200);
    // The list was not cleared, so the hero's question is the third, asked although a fresh note
    // for its URL was there.
    EXPECT_EQ(asksAt(false).size(), 3);
    EXPECT_TRUE(lastFreeLineAnswer());
    EXPECT_TRUE(m_player->holdsLease());
}

TEST_F(LivePreviewPlayerTest, ALateLineAnswerCountsOnlyForItsOwnStartAndAtMostThreeSeconds)
{
    struct Case
    {
        const char *name;
        std::int64_t answerLateMs;
        bool otherChannelAt100Ms;
        QString opens;
        std::int64_t opensAtS;
    };
    const QString other = QStringLiteral("http://panel.example/live/u/p/2.ts");
    const Case cases[] = {
        // A busy answer for the first channel comes after the second was chosen: it is dropped.
        {"another channel chosen meanwhile", 2000, true, other, 0},
        // No answer within 3 s counts as a free line; the late busy answer changes nothing.
        {"no answer within 3 s", 5000, false, kProviderUrl, 3},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Goes to the next multiple of 1 000 000 ms, so t0 is a whole second and the cut to
        // seconds is exact. It always moves forward: from 6 100 by 993 900, and from an exact
        // multiple by the full 1 000 000.
        m_clock.advanceMs(1'000'000 - now() % 1'000'000);
        const std::int64_t t0 = now();
        // The answer below tells the first question from later ones by the size of this list, so
        // it has to start empty.
        m_service->asks.clear();
        m_opened.clear();
        m_service->answer = [this](const LineBusyQuery &) {
            return m_service->asks.size() == 1 ? busy(QStringLiteral("Office PC"), QStringLiteral("Film")) : LineBusyAnswer{};
        };
        // One delay for the one busy answer. The question for the second channel is answered soon
        // enough for its open to fall in second 0.
        m_service->answerDelaysMs = {tc.answerLateMs};
        start(kProviderUrl);
        if (tc.otherChannelAt100Ms) {
            run(100);
            m_player->setUrl(other);
        }
        // Runs past the latest answer, at 5 s, so that a late busy answer has arrived before the
        // checks and would show as a notice or a second open.
        run(6000);
        ASSERT_EQ(m_opened.size(), 1);
        EXPECT_EQ(m_opened[0].second, tc.opens);
        EXPECT_EQ((m_opened[0].first - t0) / 1000, tc.opensAtS);
        EXPECT_FALSE(m_player->takenBy());
        EXPECT_TRUE(m_player->ready());
        m_player.reset();
    }
    m_service->answer = {};
}

// With a frozen picture the look at 15 s finds it stuck for 5 s and asks; the look at 18 s finds 8
// s, more than 7, and reloads. The next reload may come from 26 s on, so the look at 27 s makes
// it, then the one at 36 s. At 45 s three reloads are spent and the player fails.
TEST_F(LivePreviewPlayerTest, AFrozenPictureIsHardReloadedAtMostThreeTimesThenFailsUntilFramesMoveAgain)
{
    struct Case
    {
        const char *name;
        bool ended; // the source also reports the end of the stream
        QList<std::int64_t> reloadsAt; // s
        std::int64_t failedAt;         // s
        // The line questions up to the failure, s: the start's, the 12 s checks and the
        // watchdog's once stuck 4 s, at most every 7 s.
        QList<std::int64_t> asksAt;
    };
    // The watchdog looks every 3 s from the open at 0; the picture stops moving at 10 s.
    const Case cases[] = {
        {"picture frozen", false, {18, 27, 36}, 45, {0, 12, 15, 24, 24, 33, 36, 42}},
        // An ended source counts as 7 s stuck at once, yet reloads stay 8 s apart.
        {"source ended", true, {12, 21, 30}, 39, {0, 12, 12, 21, 24, 30, 36, 39}},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_clock.advanceMs(1'000'000 - now() % 1'000'000);
        const std::int64_t t0 = now();
        m_service->asks.clear();
        start(kProviderUrl);
        std::optional<std::int64_t> failedAt;
        run(10'000);
        ASSERT_TRUE(m_player->ready());
        m_engine->frozen = true;
        // 10 s have already run, so this ends 1 s after the expected failure: for 45 s it runs 36
        // s more, to 46 s.
        run(tc.failedAt * 1000 - 10'000 + 1000, [&] {
            // Set again after each slice, so that the source goes on reporting its end through the
            // reloads.
            if (tc.ended)
                m_engine->setEnded(true);
            // Keeps the first moment of failure only.
            if (m_player->failed() && !failedAt)
                failedAt = (now() - t0) / 1000;
        });
        EXPECT_EQ(secondsSince(t0, m_engine->reloads()), tc.reloadsAt);
        EXPECT_EQ(secondsSince(t0, asksAt(false)), tc.asksAt);
        EXPECT_EQ(failedAt, tc.failedAt);
        EXPECT_EQ(m_player->displayState(), LivePreviewPlayer::DisplayState::Failed);
        EXPECT_EQ(m_player->failureKey(), QStringLiteral("unable_to_play"));

        // Frames move again: the next look clears the failure, with no further reload.
        m_engine->frozen = false;
        m_engine->setEnded(false);
        // 3 s is one watchdog period, so exactly one look falls in it: at 48 s in the first case,
        // at 42 s in the second.
        run(3000);
        EXPECT_FALSE(m_player->failed());
        // The player's own count returns to zero, while the engine's list still holds the three
        // reloads. One engine served the whole case.
        EXPECT_EQ(m_player->hardReloads(), 0);
        EXPECT_EQ(m_engine->reloads().size(), 3);
        EXPECT_EQ(m_starts.size(), 1);
        m_player.reset();
        // The engine starts are counted per case, so the list must not carry over into the next
        // one.
        m_starts.clear();
    }
}

// The waits are counted from the failure, not from the open. The relay fails at 15 s and waits 2
// s, so it starts at 17 s; later waits are 4, 8 and 15 s, giving 36, 59 and 89 s. A provider line
// waits 8 s, then 30 s: 15 + 8 = 23, 23 + 15 + 30 = 68. The relay re-opens without a probing
// question.
TEST_F(LivePreviewPlayerTest, AFailedStartReopensOnItsLadderThenKeepsThePlaceholder)
{
    struct Case
    {
        const char *name;
        QString url;
        DeliveryVerdict verdict;
        QList<std::int64_t> startsAt;      // s; each start fails 15 s after its open
        QList<std::int64_t> probingAsksAt; // s; the line question before each re-open
        const char *failureKey;
    };
    const Case cases[] = {
        {"relay of a recording", kRelayUrl, DeliveryVerdict::unknown, {0, 17, 36, 59, 89}, {}, "unable_to_play"},
        {"provider line", kProviderUrl, DeliveryVerdict::reachable, {0, 23, 68}, {23, 68}, "unable_to_play"},
        // A blocked host is not worth another try.
        {"blocked host", kProviderUrl, DeliveryVerdict::blocked, {0}, {}, "err_blocked_short"},
    };
    // The delivery probe asks only for a stream of the active playlist.
    addRow(QStringLiteral("p1"), true, 0);
    // Waits until the playlist is really the active one; its id is the one start() gives to the
    // player.
    ASSERT_TRUE(settle(activePlaylistProvider, [](const std::optional<Playlist> &p) { return p && p->id == QStringLiteral("p1"); }));
    // The engines open but show no picture, so each start runs into its 15 s limit.
    m_autoPlay = false;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_clock.advanceMs(1'000'000 - now() % 1'000'000);
        const std::int64_t t0 = now();
        m_service->asks.clear();
        m_verdict = tc.verdict;
        start(tc.url);
        // Far beyond the last failure, which is at 89 + 15 = 104 s for the relay, so one more
        // re-open than expected would be seen.
        run(200'000);
        EXPECT_EQ(secondsSince(t0, m_starts), tc.startsAt);
        EXPECT_EQ(secondsSince(t0, asksAt(true)), tc.probingAsksAt);
        EXPECT_EQ(m_player->displayState(), LivePreviewPlayer::DisplayState::Failed);
        EXPECT_EQ(m_player->failureKey(), QString::fromLatin1(tc.failureKey));
        m_player.reset();
        m_starts.clear();
    }
}

TEST_F(LivePreviewPlayerTest, ABusyLineShowsWhoHoldsItAndARecordingThatTakesItEndsThePreview)
{
    struct Case
    {
        const char *name;
        // Gets the time since the start of the case, so one function can answer free at the start
        // and busy from the 12 s check on.
        std::function<LineBusyAnswer(std::int64_t atMs)> answer;
        std::int64_t noticeAtMs;
        QString title;
        QString recording;
        // Whether a picture came before the notice. It also sets ready(), which stays true after
        // the engine is gone.
        bool played;
        bool engineDisposed;
    };
    const QString room = QStringLiteral("Living Room");
    const QString news = QStringLiteral("Evening News");
    const Case cases[] = {
        {"a recording at the start", [&](std::int64_t) { return busy(room, news); }, 0, room + " is recording", news, false,
         false},
        // The Live tab checked the line before it asked for the preview: a watcher does not stop it.
        {"a watcher at the start, still there at the check", [&](std::int64_t) { return busy(room); }, 12'000,
         room + " is watching", {}, true, true},
        {"a recording takes the line while playing", [&](std::int64_t at) { return at < 12'000 ? LineBusyAnswer{} : busy(room, news); },
         12'000, room + " is recording", news, true, true},
        {"an unnamed device takes the line", [&](std::int64_t at) { return at < 12'000 ? LineBusyAnswer{} : busy({}); }, 12'000,
         "Another device is watching", {}, true, true},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_clock.advanceMs(1'000'000 - now() % 1'000'000);
        const std::int64_t t0 = now();
        m_service->answer = [&](const LineBusyQuery &) { return tc.answer(now() - t0); };
        start(kProviderUrl);
        QPointer<FakePlayerEngine> engine = m_engine;
        std::optional<std::int64_t> noticeAt;
        // 13 s takes in the first check during play, at 12 s, but not the next one.
        run(13'000, [&] {
            if (m_player->takenBy() && !noticeAt)
                noticeAt = now() - t0;
        });
        EXPECT_EQ(noticeAt.value_or(-1) / 1000, tc.noticeAtMs / 1000);
        EXPECT_EQ(m_player->noticeTitle(), tc.title);
        EXPECT_EQ(m_player->noticeRecording(), tc.recording);
        EXPECT_EQ(m_player->displayState(), tc.recording.isEmpty() ? LivePreviewPlayer::DisplayState::WatcherNotice
                                                                    : LivePreviewPlayer::DisplayState::RecordingNotice);
        // Losing the line during play disposes of the engine and clears the shared pointer to it.
        // A recording found at the start only stops the engine, which then stays alive.
        if (tc.engineDisposed) {
            EXPECT_TRUE(!engine || engine->disposed());
            EXPECT_FALSE(m_player->engine());
            EXPECT_FALSE(activePreviewEngine());
        } else {
            ASSERT_TRUE(engine);
            EXPECT_EQ(engine->stops(), 1);
            EXPECT_FALSE(engine->disposed());
        }
        EXPECT_FALSE(m_player->videoEngine());
        EXPECT_EQ(m_player->ready(), tc.played);
        // The notice stays: no re-open and no new engine while another holds the line.
        run(60'000);
        EXPECT_EQ(m_starts.size(), 1);
        EXPECT_EQ(m_player->noticeTitle(), tc.title);
        m_player.reset();
        m_starts.clear();
    }
}

TEST_F(LivePreviewPlayerTest, WatchHereAsksTheRecordersToStopAndDontWatchLeavesTheWatcherNotice)
{
    m_service->answer = [](const LineBusyQuery &) { return busy(QStringLiteral("Office PC"), QStringLiteral("Match of the Day")); };
    start(kProviderUrl);
    run(500);
    ASSERT_EQ(m_player->displayState(), LivePreviewPlayer::DisplayState::RecordingNotice);
    EXPECT_EQ(m_player->noticeHint(), QStringLiteral("Watch here and the recording will stop"));

    // Declining keeps the same device's name but drops the recording, so the notice changes from
    // recording to watching without a new question being needed for the text.
    m_player->dontWatch();
    EXPECT_EQ(m_player->displayState(), LivePreviewPlayer::DisplayState::WatcherNotice);
    EXPECT_EQ(m_player->noticeTitle(), QStringLiteral("Office PC is watching"));
    EXPECT_EQ(m_player->noticeHint(), QStringLiteral("Only one device at a time"));

    m_player.reset();
    start(kProviderUrl);
    run(500);
    // Connected before the takeover begins, so that its signal cannot be missed.
    QSignalSpy takenOver(m_player.get(), &LivePreviewPlayer::takenOver);
    m_player->takeLineFromRecording();
    run(200);
    // The order matters: the recorders are told to stop before the wait for the playlist's line.
    EXPECT_EQ(m_service->takeover, (QStringList{"switch", "stop recorders", "wait for p1"}));
    EXPECT_EQ(takenOver.count(), 1);
    // The scripted service would still answer busy, yet after a takeover no notice comes back.
    EXPECT_FALSE(m_player->takenBy());
    EXPECT_FALSE(m_player->failed());
}

TEST_F(LivePreviewPlayerTest, PresenceIsClaimedAfterTenSecondsOfRecentInputAndClearedOnlyWhileItIsThisChannels)
{
    // Idle for more than 90 s: no claim until the next input.
    c().set(lastInteractionAtProvider, m_clock.now().addSecs(-100));
    start(kProviderUrl);
    run(20'500);
    EXPECT_FALSE(m_player->claimed());
    EXPECT_FALSE(c().read(nowWatchingProvider));

    // The input makes the user count as present again; 10 s later the claim is there.
    c().set(lastInteractionAtProvider, m_clock.now());
    run(10'000);
    ASSERT_TRUE(m_player->claimed());
    const auto stamped = c().read(nowWatchingProvider);
    ASSERT_TRUE(stamped);
    EXPECT_EQ(stamped->label, QStringLiteral("BBC One"));
    EXPECT_EQ(stamped->playlistId, QStringLiteral("p1"));
    const std::int64_t firstStamp = stamped->atMs;
    run(45'000);
    // The stamp is renewed while the claim lasts: after 45 s its time has moved by the same 45 000
    // ms.
    EXPECT_EQ(c().read(nowWatchingProvider)->atMs - firstStamp, 45'000);

    // Another channel: this stamp goes, unless someone stamped over it meanwhile.
    m_player->setLabel(QStringLiteral("ITV"));
    m_player->setUrl(QStringLiteral("http://panel.example/live/u/p/2.ts"));
    run(200);
    EXPECT_FALSE(c().read(nowWatchingProvider));

    // Long enough for a new claim of 10 s. The last input is then about 66 s old, still within the
    // 90 s.
    run(11'000);
    ASSERT_TRUE(m_player->claimed());
    // Stands for another writer that stamped after the preview did. The change of channel below
    // must leave this stamp in place.
    c().set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{QStringLiteral("Full player"), m_clock.nowMs(), {}}));
    m_player->setUrl(kProviderUrl);
    run(200);
    ASSERT_TRUE(c().read(nowWatchingProvider));
    EXPECT_EQ(c().read(nowWatchingProvider)->label, QStringLiteral("Full player"));
}

TEST_F(LivePreviewPlayerTest, ARecordingThatEndsReopensAFailedPreviewTwoSecondsLater)
{
    m_autoPlay = false;
    m_verdict = DeliveryVerdict::reachable;
    ActiveRecording recording;
    recording.id = 7;
    c().set(activeRecordingsProvider, QList<ActiveRecording>{recording});
    start(kProviderUrl);
    run(20'000); // failed at 15 s, the first re-open waits until 23 s
    ASSERT_TRUE(m_player->failed());
    c().set(activeRecordingsProvider, QList<ActiveRecording>{});
    run(3000);
    ASSERT_EQ(m_starts.size(), 2);
    // The recording ends at 20 s and the re-open follows at 22 s, ahead of the 23 s that the
    // ladder had planned.
    EXPECT_EQ(m_starts[1], 22'000);
    // The ladder starts over: the next re-open is again the first step.
    EXPECT_EQ(m_player->retryIndex(), 0);
}

TEST_F(LivePreviewPlayerTest, TheViewShowsThePlaceholderSpinnerFailureOrNoticeAsThePlayerStands)
{
    struct Case
    {
        const char *name;
        bool autoPlay;
        bool recordingHoldsLine;
        // 16 s lies just past the 15 s after which a start without a picture fails; 1 s is enough
        // for the other states.
        std::int64_t runMs;
        // What shows: the placeholder, the spinner, the failure line, the notice.
        bool placeholder, spinner, failure, notice;
        QString text; // of the failure line or the notice's title
    };
    const Case cases[] = {
        {"loading", false, false, 1000, true, true, false, false, {}},
        {"playing", true, false, 1000, false, false, false, false, {}},
        {"failed", false, false, 16'000, true, false, true, false, QStringLiteral("Unable to play right now.")},
        {"recording notice", true, true, 1000, true, false, false, true, QStringLiteral("Office PC is recording")},
    };
    QQmlEngine qml;
    prepareEngine(qml);
    // Gives the QML side the fixture's container, so the view's player runs on the same fake
    // clock, engine and service.
    QmlContainerLink::attach(qml, m_container.get());
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        m_autoPlay = tc.autoPlay;
        m_service->answer = [&](const LineBusyQuery &) {
            return tc.recordingHoldsLine ? busy(QStringLiteral("Office PC"), QStringLiteral("Film")) : LineBusyAnswer{};
        };
        QQmlComponent scene(&qml);
        scene.setData("import QtQuick\nimport ZelvoView\n"
                      "LivePreviewPlayerView { width: 320; height: 180; channelName: \"BBC One\"; playlistId: \"p1\"\n"
                      "    placeholder: Rectangle { objectName: \"avatar\" } }",
                      QUrl(QStringLiteral("qrc:/live_preview_view_test.qml")));
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(scene.create()));
        ASSERT_TRUE(view) << scene.errorString().toStdString();
        view->setProperty("streamUrl", kProviderUrl);
        run(tc.runMs);
        // An item that is not found counts as not shown. isVisible() also takes hidden parents
        // into account.
        const auto shown = [&](const char *name) {
            auto *item = view->findChild<QQuickItem *>(QString::fromLatin1(name));
            return item && item->isVisible();
        };
        // The avatar must exist too, which proves that the view created the placeholder handed to
        // it and not just an empty holder.
        EXPECT_EQ(shown("livePreviewPlaceholder") && view->findChild<QQuickItem *>(QStringLiteral("avatar")), tc.placeholder);
        EXPECT_EQ(shown("livePreviewSpinner"), tc.spinner);
        EXPECT_EQ(shown("livePreviewFailure"), tc.failure);
        EXPECT_EQ(shown("livePreviewNotice"), tc.notice);
        EXPECT_EQ(shown("livePreviewWatchHere"), tc.recordingHoldsLine);
        if (tc.failure) {
            EXPECT_EQ(view->findChild<QObject *>(QStringLiteral("livePreviewFailureText"))->property("text").toString(), tc.text);
        }
        if (tc.notice) {
            EXPECT_EQ(view->findChild<QObject *>(QStringLiteral("livePreviewNoticeTitle"))->property("text").toString(), tc.text);
            // The button has the focus when the notice appears, so keys reach it without a click.
            EXPECT_TRUE(view->findChild<QQuickItem *>(QStringLiteral("livePreviewWatchHere"))->hasFocus());
        }
        view.reset();
        spin(0);
    }
    // The last answer refers to locals of this test, so it is dropped before they go out of scope.
    m_service->answer = {};
}

TEST_F(LivePreviewPlayerTest, TheEngineIsMadeForLiveDesktopPlayAndTheVolumeFollowsTheMutedFlag)
{
    // The player gets the address of this provider, so it is declared outside the loop and
    // outlives each player.
    const SettableProvider<bool> heroMuted = SettableProvider<bool>(true).named("testHeroMuted");
    struct Case
    {
        const char *name;
        bool hardwareDecoding;
        bool previewMuted;
        const SettableProvider<bool> *ownMuted;
        QString hwdec;
        double volume;
        bool hero = false;
    };
    const Case cases[] = {
        {"muted preview, hardware decoding", true, true, nullptr, QStringLiteral("auto-safe"), 0},
        {"sound on, software decoding", false, false, nullptr, QStringLiteral("no"), 100},
        {"a muted flag of its own wins", true, false, &heroMuted, QStringLiteral("auto-safe"), 0},
        {"the home hero reads the hero's flag, muted at first", true, false, nullptr, QStringLiteral("auto-safe"), 0, true},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        c().read(hardwareDecodingProvider.notifier()).set(tc.hardwareDecoding);
        c().set(livePreviewMutedProvider, tc.previewMuted);
        // Built by hand because start() has no way to pass a muted flag, and the flag has to be
        // set before attach().
        m_player = std::make_unique<LivePreviewPlayer>();
        m_player->setUrl(kProviderUrl);
        // Null leaves the choice to the player: the shared preview flag, or the hero's flag when
        // setHero(true) is given. That is why the hero case is silent although previewMuted is
        // false.
        m_player->setMutedProvider(tc.ownMuted);
        m_player->setHero(tc.hero);
        m_player->attach(c());
        run(500);
        ASSERT_TRUE(m_engine);
        EXPECT_TRUE(m_engine->config().isLive);
        EXPECT_TRUE(m_engine->config().desktop);
        EXPECT_EQ(m_engine->config().hwdec, tc.hwdec);
        // Once when the engine is made, again at the first picture.
        EXPECT_EQ(m_engine->volumes(), (QList<double>{tc.volume, tc.volume}));
        EXPECT_EQ(activePreviewEngine(), m_engine.data());
        m_player.reset();
        // The shared pointer must not outlive the player that owns the engine.
        EXPECT_FALSE(activePreviewEngine());
    }
}
