/*
 * Drives a player session on the fixture's fake engine and clock and checks the exact millisecond
 * at which it reopens the stream, shows an error card, stops or moves to the next episode. A test
 * starts an item, then injects failures, freezes or pauses from the callback that run() calls
 * after each slice of 100 ms, and afterwards compares the engine's list of opens and the card's
 * code. Tests that loop over cases drop the session and clear m_engine first, because start()
 * builds both anew. The clock is not set back between cases, so their times are measured from a
 * start point read inside the loop.
 */
#include "features/player/player_session_fixture.h"

#include "core/text/provider_stubs.h"
#include "state/stream_health_memory.h"

using namespace std::chrono;
using namespace zv;
using namespace zv::test;

namespace {

class PlayerSupervisionTest : public PlayerSessionTest
{
};

// The fake-clock millisecond of each open, oldest first, so a whole retry schedule can be compared
// with one list.
QList<std::int64_t> openTimes(const FakePlayerEngine &engine)
{
    QList<std::int64_t> at;
    for (const auto &open : engine.opens())
        at.append(open.atMs);
    return at;
}

} // namespace

TEST_F(PlayerSupervisionTest, ALiveStreamThatKeepsFailingWalksTheLadderThenShowsTheCard)
{
    start(liveItem());
    QList<std::int64_t> failedAt;
    // Each open plays, then fails 5 s later.
    run(400'000, [&] {
        // Once the card is up no more failures are injected, so the card and the list of opens
        // stay as the last failure left them.
        if (!card().isEmpty())
            return;
        const auto &opens = m_engine->opens();
        // The size check allows one failure per open: it is true only while the newest open has
        // not failed yet. The first open at 0 fails at 5000, the reopen at 13,000 fails at 18,000,
        // and so on.
        if (failedAt.size() < opens.size() && now() == opens.last().atMs + 5000) {
            failedAt.append(now());
            m_engine->fail(QStringLiteral("media_kit_error"));
        }
    });

    const QList<std::int64_t> opens = openTimes(*m_engine);
    // The first open and seven reopens. The waits add up to 308 s and the eight plays of 5 s to 40
    // s, so the last failure falls at 348 s, inside the 400 s run.
    ASSERT_EQ(opens.size(), 8);
    QList<std::int64_t> waits;
    // Wait i runs from the failure of the open before it, so the first open has none.
    for (int i = 1; i < opens.size(); ++i)
        waits.append(opens[i] - failedAt[i - 1]);
    EXPECT_EQ(waits, (QList<std::int64_t>{8000, 20'000, 40'000, 60'000, 60'000, 60'000, 60'000}));
    // The eighth failure is the one answered by the card and not by another open.
    EXPECT_EQ(failedAt.size(), 8);
    EXPECT_EQ(card(), QStringLiteral("media_kit_error"));
}

TEST_F(PlayerSupervisionTest, TheLadderStartsAgainAMinuteAfterACleanPicture)
{
    start(liveItem());
    run(5000);
    m_engine->fail(QStringLiteral("media_kit_error")); // at 5 s: first step, 8 s
    run(8000);
    ASSERT_EQ(m_engine->opens().size(), 2);
    EXPECT_EQ(m_engine->opens().last().atMs, 13'000);
    run(100); // the first picture of the reopen, at 13.1 s
    run(61'000);
    const std::int64_t failure = now(); // 61 s after that picture
    m_engine->fail(QStringLiteral("media_kit_error"));
    // Long enough for the 8 s first step but not for the 20 s second one, so a ladder that had not
    // started again would still show two opens here.
    run(10'000);
    ASSERT_EQ(m_engine->opens().size(), 3);
    EXPECT_EQ(m_engine->opens().last().atMs - failure, 8000);
}

TEST_F(PlayerSupervisionTest, AStartErrorWaitsOutItsGrace)
{
    struct Case
    {
        const char *name;
        bool buffering;
        std::int64_t pictureAtMs; // -1: never
        std::int64_t cardAtMs;    // -1: never
    };
    // The error is raised at 2 s, so 7000 means a grace of 5 s and 67,000 one of 65 s while
    // buffering. A picture at 4 s comes inside the 5 s and no card follows.
    const Case cases[] = {
        {"no picture", false, -1, 7000},
        {"buffering all along", true, -1, 67'000},
        {"picture at 4 s", false, 4000, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_session.reset();
        // The factory gave the engine away as a unique_ptr and kept only this raw pointer, so it
        // is cleared with the session and set again by start().
        m_engine = nullptr;
        // The factory runs this hook before it hands the engine over, so the engine never starts
        // playing by itself, not even at the first open.
        m_prepareEngine = [](FakePlayerEngine &engine) { engine.autoPlay = false; };
        start(liveItem());
        m_engine->setBuffering(c.buffering);
        const std::int64_t origin = now();
        std::int64_t cardAt = -1;
        run(100'000, [&] {
            const std::int64_t t = now() - origin;
            if (t == 2000)
                m_engine->fail(QStringLiteral("first_frame_timeout"));
            if (t == c.pictureAtMs)
                m_engine->setPlaying(true);
            // Keeps the first slice with a card; later slices leave the time alone.
            if (cardAt < 0 && !card().isEmpty())
                cardAt = t;
        });
        EXPECT_EQ(cardAt, c.cardAtMs);
        if (c.cardAtMs >= 0) {
            EXPECT_EQ(card(), QStringLiteral("first_frame_timeout"));
        }
    }
}

TEST_F(PlayerSupervisionTest, AnOpenThatAlwaysThrowsIsTriedFourTimesThenShowsOpenFailed)
{
    m_prepareEngine = [](FakePlayerEngine &engine) { engine.throwingOpens = -1; };
    start(filmItem());
    std::int64_t cardAt = -1;
    run(10'000, [&] {
        if (cardAt < 0 && !card().isEmpty())
            cardAt = now();
    });
    // The gaps grow from 300 to 1200 to 2700 ms. The fourth failure is followed by no wait, so the
    // card comes in the same millisecond, and the rest of the 10 s would reveal a fifth try.
    EXPECT_EQ(openTimes(*m_engine), (QList<std::int64_t>{0, 300, 1500, 4200}));
    EXPECT_EQ(cardAt, 4200);
    EXPECT_EQ(card(), QStringLiteral("open_failed"));
    EXPECT_EQ(m_session->error()->message(), QStringLiteral("connection refused"));
    const auto health = c().read(streamHealthProvider);
    const QString key = streamHealthKey(QStringLiteral("55"), QStringLiteral("p"), QStringLiteral("movie"));
    ASSERT_TRUE(health.contains(key));
    // Four failed tries of one start count as a single failure of the film.
    EXPECT_EQ(health.value(key).failures, 1);
}

TEST_F(PlayerSupervisionTest, AFilmFailingMidPlayReopensThereOncePerTwoMinutes)
{
    struct Case
    {
        const char *name;
        std::int64_t secondFailureAfterMs;
        bool reopens;
    };
    const Case cases[] = {{"60 s later", 60'000, false}, {"3 min later", 180'000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_session.reset();
        m_engine = nullptr;
        Playable film = filmItem();
        film.startAt = seconds(1230);
        start(film);
        m_engine->setDuration(seconds(7200));
        // 1230 s plus 4 s of play puts the playhead at 1234 s, where the reopen has to resume.
        run(4000); // at 1,234 s
        const std::int64_t firstFailure = now();
        m_engine->fail(QStringLiteral("media_kit_error"));
        run(1000);
        ASSERT_EQ(m_engine->opens().size(), 2);
        EXPECT_EQ(m_engine->opens()[1].atMs - firstFailure, 600);
        EXPECT_EQ(m_engine->opens()[1].start, seconds(1234));
        EXPECT_TRUE(card().isEmpty());

        // One second has already run since the first failure, so taking it off puts the second
        // failure exactly 60 s or 180 s after the first.
        run(c.secondFailureAfterMs - 1000);
        m_engine->fail(QStringLiteral("media_kit_error"));
        run(1000);
        // The first open, the reopen after the first failure and, only when two minutes have
        // passed, one more. At 60 s the card appears instead.
        EXPECT_EQ(m_engine->opens().size(), c.reopens ? 3 : 2);
        EXPECT_EQ(card(), c.reopens ? QString() : QStringLiteral("media_kit_error"));
    }
}

TEST_F(PlayerSupervisionTest, AFilmThatStopsMovingShowsTheStallCard)
{
    struct Case
    {
        const char *name;
        bool waitingOnSource;
        bool paused;
        std::int64_t lengthS;
        std::int64_t cardAtMs; // -1: never
    };
    // The playhead freezes at 10 s, so the card is due 20 s later, or 92 s later while the engine
    // waits on its source. A length of 22 s leaves 12 s to play at the freeze, which raises no
    // card.
    const Case cases[] = {
        {"stuck", false, false, 7200, 30'000},
        {"waiting on its source", true, false, 7200, 102'000},
        {"paused by the viewer", false, true, 7200, -1},
        {"12 s before the end", false, false, 22, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_session.reset();
        m_engine = nullptr;
        start(filmItem());
        m_engine->setDuration(seconds(c.lengthS));
        const std::int64_t origin = now();
        std::int64_t cardAt = -1;
        run(150'000, [&] {
            // True in a single slice, after the playhead has moved to 10 s, so the position stays
            // there.
            if (now() - origin == 10'000) {
                m_engine->frozen = true;
                m_engine->setWaitingOnSource(c.waitingOnSource);
                if (c.paused)
                    m_engine->setPlaying(false);
            }
            if (cardAt < 0 && !card().isEmpty())
                cardAt = now() - origin;
        });
        EXPECT_EQ(m_engine->position(), seconds(10));
        EXPECT_EQ(cardAt, c.cardAtMs);
        if (c.cardAtMs < 0)
            continue;
        EXPECT_EQ(card(), QStringLiteral("stream_froze"));
        EXPECT_EQ(m_session->error()->message(), QStringLiteral("Playback stalled"));
        m_engine->frozen = false; // the position moves again
        run(200);
        EXPECT_TRUE(card().isEmpty());
    }
}

TEST_F(PlayerSupervisionTest, AnotherDeviceTakingTheLineStopsThePlayerForGood)
{
    m_service->answer = [this](const LineBusyQuery &) {
        LineBusyAnswer answer;
        if (now() >= 36'000) {
            answer.busy = true;
            answer.watcher = QStringLiteral("Den TV");
        }
        return answer;
    };
    start(liveItem());
    run(20'000);
    m_engine->setBuffering(true);
    m_engine->setPlaying(false); // the 24 s check asks while not playing
    run(6000);
    m_engine->setBuffering(false);
    m_engine->setPlaying(true);
    run(200'000);

    // The run goes on to 226 s, so a session that kept asking after the answer at 36 s would show
    // far more than three.
    ASSERT_EQ(m_service->asks.size(), 3);
    QList<std::int64_t> at;
    QList<bool> recovering;
    for (const auto &ask : m_service->asks) {
        at.append(ask.atMs);
        recovering.append(ask.query.recovering);
        EXPECT_EQ(ask.query.playlistId, QStringLiteral("p"));
    }
    EXPECT_EQ(at, (QList<std::int64_t>{12'000, 24'000, 36'000}));
    EXPECT_EQ(recovering, (QList<bool>{false, true, false}));
    EXPECT_EQ(card(), QStringLiteral("taken_over"));
    EXPECT_EQ(m_session->error()->message(),
              QStringLiteral("Den TV is now watching this playlist. This device stopped so it could — the line only "
                             "allows one at a time."));
    EXPECT_EQ(m_engine->stops(), 1);
    EXPECT_EQ(m_engine->opens().size(), 1);
    EXPECT_EQ(m_session->reconnectStep(), 7);
    EXPECT_EQ(c().read(yieldedLineToOtherDevicePulseProvider), 1);
}

TEST_F(PlayerSupervisionTest, AFilmThatEndsFarTooEarlyIsRememberedAsAStubAndClosed)
{
    struct Case
    {
        const char *name;
        qint64 catalogued;
        bool message;
    };
    const Case cases[] = {{"2 hours", 7200, true}, {"2 minutes", 120, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_session.reset();
        m_engine = nullptr;
        // Assigned in place while no session exists, so the next one gets the same page object
        // with empty lists.
        m_page = RecordingPage();
        start(filmItem(c.catalogued));
        // The file really ends after 8 s, whatever length the catalogue gives, and the 9 s run
        // passes that end.
        m_engine->setDuration(seconds(8));
        run(9000);
        ASSERT_TRUE(waitUntil([&] { return !m_page.pops.empty(); }));
        EXPECT_EQ(m_page.pops.size(), 1u);
        EXPECT_FALSE(m_page.pops.front().has_value()); // a film returns nothing
        EXPECT_EQ(m_page.snacks,
                  c.message ? QStringList{QStringLiteral("This film is not available from your provider")} : QStringList{});
        EXPECT_TRUE(waitUntil([&] {
            return runTask(providerStubIds(db(), QStringLiteral("p"))).contains(QStringLiteral("55"));
        }));
    }
}

TEST_F(PlayerSupervisionTest, AnEpisodeCountsDownToItsNextAndAdvancesOnce)
{
    struct Case
    {
        const char *name;
        std::optional<QString> nextUrl; // none: no playlist serves it, so it cannot be built
        bool leaves;
    };
    const Case cases[] = {
        {"the next one plays", QStringLiteral("https://panel.example/series/u/p/56.mkv"), false},
        {"the next one cannot be built", std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_session.reset();
        m_engine = nullptr;
        m_page = RecordingPage();
        EpisodeFields next;
        next.id = QStringLiteral("56");
        next.streamUrl = c.nextUrl;
        EpisodeQueue queue;
        queue.episodeList = {Episode(), Episode(next)};
        queue.index = 0;
        Playable episode = filmItem(2700);
        episode.kind = PlayKind::episode;
        episode.startAt = seconds(2640);
        start(episode, queue);
        m_engine->setDuration(seconds(2700));
        // The factory points m_engine at whichever engine it made last, so the slot below reads
        // the position from the one that was playing.
        FakePlayerEngine *const first = m_engine;
        int advances = 0;
        std::int64_t advancedAt = -1;
        QObject::connect(m_session.get(), &PlayerSession::episodeAdvanceRequested, [&] {
            if (++advances == 1)
                advancedAt = duration_cast<milliseconds>(first->position()).count();
        });
        std::optional<int> countdownAtFifty;
        run(30'000, [&] {
            if (m_engine->position() == seconds(2650))
                countdownAtFifty = m_session->upNextCountdown();
        });
        ASSERT_EQ(advances, 1);
        // However long building the next one takes, the rest of the time runs after its outcome.
        ASSERT_TRUE(waitUntil([&] { return c.leaves ? !m_page.pops.empty() : !m_session->advancing(); }));
        run(40'000);

        // With 50 s left the countdown reads 20, because it runs to the advance at 30 s left and
        // not to the end.
        EXPECT_EQ(countdownAtFifty, 20);
        EXPECT_EQ(advances, 1);
        EXPECT_EQ(advancedAt, 2'670'000); // 30 s before the end
        EXPECT_EQ(m_page.pops.size(), c.leaves ? 1u : 0u);
        // When the next episode cannot be built the session keeps the item it had.
        EXPECT_EQ(m_session->playable().url, c.nextUrl.value_or(episode.url));
    }
}
