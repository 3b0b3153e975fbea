/*
 * Checks what a playback session leaves behind: the rows in the watch history, the now-watching
 * presence, the report of trending films and the pushes to other devices. A test starts an item on
 * a fake engine, moves time with run(), and then reads the stored row or the provider, so
 * positions come out as exact whole seconds. History writes end on the database's own thread,
 * which is why some checks wait for a row instead of reading it straight away. Where a test plays
 * a second item, it resets the session before it calls start() again.
 */
#include "features/player/player_session_fixture.h"

#include "data/database/sql_connection.h"
#include "data/repositories/history_repository.h"
#include "features/player/player_routes.h"
#include "state/heartbeat.h"

#include <atomic>

using namespace std::chrono;
using namespace zv;
using namespace zv::test;

namespace {

class PlayerHistoryTest : public PlayerSessionTest
{
protected:
    // Looks in playlist "p" alone and is empty when nothing was stored. Tests that dereference the
    // result first assert or wait for a row, or rely on one written earlier.
    std::optional<WatchHistoryData> row(const QString &contentId, const QString &type)
    {
        return runTask(c().read(historyRepositoryProvider)->progressFor(contentId, type, QStringLiteral("p")));
    }
    // The positions the film's row held, one look per second of play.
    QList<qint64> positionsOver(int seconds)
    {
        QList<qint64> seen;
        for (int i = 0; i < seconds; ++i) {
            run(1000);
            // A look that finds no row, or the same position as the look before, adds nothing, so
            // the list shows changes and not seconds. Nine looks at 0 and then one at 10 give {0,
            // 10}.
            if (const auto r = row(QStringLiteral("55"), QStringLiteral("movie"));
                r && (seen.isEmpty() || seen.last() != r->positionSeconds))
                seen.append(r->positionSeconds);
        }
        return seen;
    }
    // The database's own connection refuses every write while set. Its jobs run in order, so
    // when this returns every write that reached it earlier has ended.
    void refuseWrites(bool refuse)
    {
        // query_only blocks changes but leaves reads working, so row() can still be used while
        // writes are refused. It belongs to the connection, so it must go through db().run() and
        // be switched off again by the test.
        const QString pragma = refuse ? QStringLiteral("PRAGMA query_only = ON") : QStringLiteral("PRAGMA query_only = OFF");
        runTask(db().run([pragma](SqlConnection &c) { c.execute(pragma); }));
    }
};

} // namespace

TEST_F(PlayerHistoryTest, AFilmWritesItsPositionOncePerTenSecondsAndAtOnceAfterAJumpBack)
{
    start(filmItem());
    m_engine->setDuration(seconds(7200));
    // The looks come after seconds 1 to 35. The row changes at 10, 20 and 30, and the next write
    // would fall at 40, so 30 stays the last entry.
    EXPECT_EQ(positionsOver(35), (QList<qint64>{0, 10, 20, 30}));

    // The first session has to go before start() builds the next one. The engine pointer is
    // cleared with it, because it does not own what it points to.
    m_session.reset();
    m_engine = nullptr;
    Playable film = filmItem();
    film.startAt = seconds(600);
    start(film);
    m_engine->setDuration(seconds(7200));
    run(3000);
    // Playback stands near 603 s when it jumps to 100 s. The look comes 100 ms later, long before
    // another ten seconds are up, so the row can hold 100 just because the jump itself caused a
    // write.
    m_engine->setPosition(seconds(100));
    run(100);
    ASSERT_TRUE(row(QStringLiteral("55"), QStringLiteral("movie")));
    EXPECT_EQ(row(QStringLiteral("55"), QStringLiteral("movie"))->positionSeconds, 100);
}

TEST_F(PlayerHistoryTest, EveryOpenOfAChannelRecordsItAtZeroAndNeverAResumePoint)
{
    start(liveItem());
    run(60'000);
    auto retrying = m_session->retryOpen(); // stands for a zap back to the same channel
    Q_UNUSED(retrying)
    run(60'000);
    spin(0);
    const auto channel = row(QStringLiteral("7"), QStringLiteral("channel"));
    ASSERT_TRUE(channel);
    // A minute of play after either open would have left 60 here if live channels were stored like
    // films.
    EXPECT_EQ(channel->positionSeconds, 0);
    EXPECT_EQ(channel->title, QStringLiteral("News 24"));
    EXPECT_FALSE(row(QStringLiteral("7"), QStringLiteral("movie")));
    EXPECT_EQ(m_engine->opens().size(), 2);
    EXPECT_EQ(m_pusher->pushes, (QList<bool>{false, false})); // one per recorded view
}

TEST_F(PlayerHistoryTest, AnItemWithoutContentIdWritesNothingAndClearsPresence)
{
    // Presence is filled beforehand, so finding it empty later proves that the start cleared it
    // and not merely that nothing was set.
    c().set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{QStringLiteral("Earlier"), 1, std::nullopt}));
    // No contentId is set, which is what keeps the item out of the history although its kind is
    // vod. The path on disk makes the open a local one, and that needs no lease on the line.
    Playable recording;
    recording.url = QStringLiteral("/home/viewer/Videos/ZelvoView/News_2026-12-15_2000.ts");
    recording.title = QStringLiteral("News");
    recording.kind = PlayKind::vod;
    start(recording);
    run(40'000);
    EXPECT_TRUE(m_engine->opens().first().local);
    EXPECT_FALSE(c().read(nowWatchingProvider));
    // The recent list is asked instead of row(), since there is no id to look a row up by.
    EXPECT_TRUE(runTask(c().read(historyRepositoryProvider)->recent(10)).isEmpty());
    EXPECT_FALSE(m_session->holdsLineLease());
}

TEST_F(PlayerHistoryTest, PresenceNamesTheEpisodeAndReportsLeaveAdultFilmsOut)
{
    Playable episode = filmItem(2700);
    episode.kind = PlayKind::episode;
    episode.title = QStringLiteral("Dark");
    episode.episodeLabel = QStringLiteral("S1 E2");
    start(episode);
    ASSERT_TRUE(c().read(nowWatchingProvider));
    EXPECT_EQ(c().read(nowWatchingProvider)->label, QStringLiteral("Dark · S1 E2"));
    EXPECT_EQ(c().read(nowWatchingProvider)->playlistId, QStringLiteral("p"));
    EXPECT_TRUE(m_service->reports.isEmpty()); // episodes are not trending films

    m_session.reset();
    Playable adult = filmItem();
    adult.isAdult = true;
    start(adult);
    m_session.reset();
    // The ordinary film comes last as a counter-check: its title in the list shows that reporting
    // works, so the missing episode and adult film were left out on purpose.
    start(filmItem());
    EXPECT_EQ(m_service->reports, QStringList{QStringLiteral("The Long Film")});
    m_session.reset();
    EXPECT_FALSE(c().read(nowWatchingProvider)); // the page took its stamp away
}

TEST_F(PlayerHistoryTest, LeavingSavesThePositionAndGivesBackWhatThePageHeld)
{
    start(filmItem());
    m_engine->setDuration(seconds(7200));
    // The ten-second writes stop at 20 s here, so the 25 found below can come from leaving alone.
    // The half second is cut off, as rows hold whole seconds.
    run(25'500);
    EXPECT_TRUE(m_session->holdsLineLease());
    auto leaving = m_session->exit();
    runTask(std::move(leaving));
    ASSERT_EQ(m_page.pops.size(), 1u);
    EXPECT_EQ(row(QStringLiteral("55"), QStringLiteral("movie"))->positionSeconds, 25);
    EXPECT_EQ(m_engine->stops(), 1);
    EXPECT_FALSE(c().read(nowWatchingProvider));
    // The stopped engine still counts until it is disposed: a preview opened now waits.
    bool released = false;
    // The flag goes in as an argument: a lambda coroutine's captures die with the temporary.
    auto waiting = [](bool &done) -> QCoro::Task<void> {
        auto gone = playerEnginesReleased();
        co_await gone;
        done = true;
    }(released);
    // One turn of the event loop gives the waiting coroutine its chance to finish too early.
    spin(0);
    EXPECT_FALSE(released);
    // exit() stopped the engine, but dispose() is what returns the lease and lets the waiting
    // coroutine go on. The wait after it also keeps `released` alive until the coroutine has
    // written to it.
    m_session->dispose();
    EXPECT_FALSE(m_session->holdsLineLease());
    EXPECT_TRUE(waitUntil([&] { return released; }));

    // A live channel left from the player hands itself back to the caller.
    m_session.reset();
    // A fresh page empties the list of pops, so the count of one below belongs to the live
    // channel.
    m_page = RecordingPage();
    start(liveItem());
    run(3000);
    auto leavingLive = m_session->exit();
    runTask(std::move(leavingLive));
    ASSERT_EQ(m_page.pops.size(), 1u);
    ASSERT_TRUE(m_page.pops.front());
    EXPECT_EQ(m_page.pops.front()->url, liveItem().url);
}

TEST_F(PlayerHistoryTest, ThePageGoingAwayMidOpenShowsNothingAndKeepsNothing)
{
    // Must be set before start(), which creates the engine and opens the item at once. The open
    // then hangs until releaseOpens() is called.
    m_prepareEngine = [](FakePlayerEngine &engine) { engine.holdOpens = true; };
    start(filmItem());
    FakePlayerEngine *engine = m_engine;
    auto leaving = m_session->exit();
    Q_UNUSED(leaving)
    engine->releaseOpens(true); // the open fails after the viewer left
    // Ten seconds leave room for a retry or an error card to turn up if the session still reacted
    // to the failure.
    run(10'000);
    EXPECT_TRUE(card().isEmpty());
    EXPECT_EQ(engine->opens().size(), 1); // no retries once leaving
    EXPECT_FALSE(row(QStringLiteral("55"), QStringLiteral("movie")));
}

TEST_F(PlayerHistoryTest, TheBackgroundStopsAndSavesThenTheForegroundReopensThere)
{
    start(filmItem());
    m_engine->setDuration(seconds(7200));
    // The periodic write last ran at 40 s, so a row of 42 shows that going to the background saved
    // by itself.
    run(42'000);
    m_session->didChangeAppLifecycleState(AppLifecycle::inactive); // focus elsewhere: nothing
    EXPECT_EQ(m_engine->stops(), 0);
    m_session->didChangeAppLifecycleState(AppLifecycle::paused);
    EXPECT_EQ(m_engine->stops(), 1);
    // The stop is immediate but the save ends on the database's thread, so the row has to be
    // waited for.
    EXPECT_TRUE(waitUntil([&] {
        const auto r = row(QStringLiteral("55"), QStringLiteral("movie"));
        return r && r->positionSeconds == 42;
    }));
    m_session->didChangeAppLifecycleState(AppLifecycle::resumed);
    ASSERT_EQ(m_engine->opens().size(), 2);
    EXPECT_EQ(m_engine->opens().last().start, seconds(42));
}

TEST_F(PlayerHistoryTest, OnlyAWrittenPositionIsPushedToOtherDevices)
{
    start(filmItem());
    m_engine->setDuration(seconds(7200));
    run(5'000);
    ASSERT_TRUE(waitUntil([&] { return m_pusher->pushes.size() == 1; })); // the write at 0 s

    // The trace callback is kept by the database and runs on its thread, so the counter is shared
    // with it and atomic.
    auto tried = std::make_shared<std::atomic<int>>(0); // counted on the database's thread
    db().setStatementTrace([tried](const QString &sql) {
        if (sql.contains(QLatin1String("INTO \"watch_history\"")))
            ++*tried;
    });
    // Writes are refused only after the first push was seen; otherwise the write at 0 s might fail
    // as well and leave no row to compare with.
    refuseWrites(true);
    run(10'000);                       // the write at 10 s
    m_session->saveWatchPositionNow(); // the viewer pauses at 15 s
    // Both attempts must have reached the database before writes are allowed again, or the second
    // could still succeed and be pushed.
    ASSERT_TRUE(waitUntil([&] { return *tried == 2; }));
    refuseWrites(false);
    db().setStatementTrace({});
    EXPECT_EQ(m_pusher->pushes, QList<bool>{false});
    EXPECT_EQ(row(QStringLiteral("55"), QStringLiteral("movie"))->positionSeconds, 0);

    // Play goes from 15 s to 27 s. The refused save at 15 s still restarted the ten-second count,
    // so the next write comes at 25 and not at 20.
    run(12'000); // the write at 25 s goes through
    ASSERT_TRUE(waitUntil([&] { return row(QStringLiteral("55"), QStringLiteral("movie"))->positionSeconds == 25; }));
    EXPECT_EQ(m_pusher->pushes, (QList<bool>{false, false}));
}
