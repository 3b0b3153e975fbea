/*
 * Takes the player page through a cast and back: the page stops its engine, offers the item to the
 * cast sheet, and then either resumes here or hands playback to a fake receiver. Network answers
 * arrive through the event loop, so the tests wait for them with waitUntil, while the fake clocks
 * are moved on by hand. Through holdSheet a test decides whether the sheet is dismissed at once or
 * kept open to pick a receiver. The other way in is connectElsewhere, which connects the service
 * before an item is opened.
 */
#include "features/player/player_session_fixture.h"

#include "features/cast/cast_routes.h"
#include "features/cast/cast_sheet_controller.h"
#include "data/sources/cast_v2_client.h"
#include "features/player/player_screen_controller.h"
#include "state/cast_service_provider.h"
#include "state/heartbeat.h"
#include "support/cast_test_network.h"
#include "support/fake_cast_receiver.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QUrl>

#include <QCoroSignal>

namespace zv::test {
namespace {

using namespace std::chrono;

// A 60-minute programme from 20:15 UTC on channel 4711, played from the panel's archive.
Playable castCatchupProgramme()
{
    CatchupSlice slice;
    slice.server = QStringLiteral("http://panel.example");
    slice.username = QStringLiteral("panel_user");
    slice.password = QStringLiteral("panel_pass");
    slice.streamId = QStringLiteral("4711");
    // The url spells out the same start, length and stream id as the slice. The address for a
    // later start is built from the slice, so the two have to agree.
    slice.start = QStringLiteral("2024-03-05 20:15:00");
    slice.minutes = 60;
    Playable item;
    item.url = QStringLiteral("http://panel.example/timeshift/panel_user/panel_pass/60/2024-03-05:20-15/4711.ts");
    item.title = QStringLiteral("Evening News");
    item.kind = PlayKind::vod;
    item.subtitle = QStringLiteral("News 24");
    item.durationSeconds = 3600;
    item.catchup = slice;
    return item;
}

// The player page's controller on the fake engine and clock, with the real Cast service and
// client reaching fake receivers on loopback (its time on a fake clock of its own). The cast
// sheet's view is the test's: it sees the sheet's controller and the item it was given, and
// either goes at once (dismissed) or stays until the sheet closes itself.
class PlayerCastingTest : public PlayerScreenTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        auto overrides = PlayerSessionTest::extraOverrides();
        // The sheet gets m_clock while the service below gets m_castClock, so advancing one leaves
        // the other where it is.
        overrides.push_back(castSheetClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        overrides.push_back(castSheetViewProvider.overrideWithValue(
            CastSheetView([this](QObject *, QPointer<CastSheetController> sheet) { return showSheet(sheet); })));
        overrides.push_back(castServiceProvider.overrideWith([this](Ref &) -> std::unique_ptr<CastService> {
            CastServiceParts parts;
            // The list is read when the service asks for a browser, so a test has to fill it
            // before it opens the sheet.
            parts.browsers = [this](const QString &) { return std::make_unique<CastTestNetwork>(network); };
            parts.sessions = startCastV2Session;
            parts.relay = makeIdleCastRelay();
            parts.clock = &m_castClock;
            return std::make_unique<CastService>(std::move(parts));
        }));
        return overrides;
    }

    QCoro::Task<void> showSheet(QPointer<CastSheetController> sheet)
    {
        offered.push_back(sheet->item());
        if (!holdSheet)
            co_return;
        m_sheet = sheet;
        co_await qCoro(sheet.data(), &CastSheetController::closeRequested);
    }

    CastService &service() { return c().read(castServiceProvider.notifier()); }

    // Connects the service to `receiver` as a cast from elsewhere would have.
    void connectElsewhere(FakeCastReceiver &receiver)
    {
        bool done = false;
        detail::detachTask(connectTo(receiver.target(), &done), "test connect");
        ASSERT_TRUE(waitUntil([&] { return done; }));
        ASSERT_TRUE(service().connectedDevice());
    }
    QCoro::Task<void> connectTo(CastTarget target, bool *done)
    {
        // The flag is raised whether the load succeeds or throws, so the caller's wait ends either
        // way and its check of connectedDevice tells the two apart.
        try {
            // This load already counts as the receiver's first LOAD, so tests that begin with
            // connectElsewhere expect one more than the page itself sends.
            co_await service().connectAndLoad(target, true, 0s, std::nullopt, QStringLiteral("Earlier"),
                                              QStringLiteral("https://panel.example/live/u/p/1.ts"));
        } catch (...) {
        }
        *done = true;
    }

    void TearDown() override
    {
        m_controller.reset();
        // Searches a dismissed sheet began run out.
        m_castClock.advance(5s);
        spin(5);
        PlayerScreenTest::TearDown();
    }

    // The cast button, then the sheet as sheetAction plays it.
    void castAndWait()
    {
        auto casting = screen().onCast();
        ASSERT_TRUE(waitUntil([&] { return casting.isReady(); }));
        spin(5);
    }


    FakeClock m_castClock;
    QList<CastTarget> network;
    bool holdSheet = false;
    // Set only when holdSheet is on, and null again once the sheet is destroyed, so a test checks
    // it before the first use.
    QPointer<CastSheetController> m_sheet;
    std::vector<CastSheetController::Item> offered;
};

TEST_F(PlayerCastingTest, TheSheetIsOfferedWhereTheReceiverShouldStart)
{
    struct Case
    {
        const char *name;
        Playable item;
        std::optional<Duration> engineAt; // none: where playback got to by itself
        Duration offered;
        Duration resumedAt;
    };
    Playable film = filmItem();
    Playable filmFrom25 = filmItem();
    filmFrom25.startAt = 25min;
    // A zero from the engine does not replace the item's own start: the film set to begin at 25
    // min is offered and resumed there. Live is offered at 0 although it has played for 2 s.
    const Case cases[] = {
        {"live: from the edge", liveItem(), std::nullopt, 0s, 0s},
        {"a film the engine places", film, 10min, 10min, 10min},
        {"a film whose engine still says zero", filmFrom25, 0s, 25min, 25min},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        offered.clear();
        open(k.item);
        runFor(2'000);
        // Set after the 2 s have run, since playback on the fake clock would move it on from the
        // expected place.
        if (k.engineAt)
            m_engine->setPosition(*k.engineAt);
        // Opening the page has already used the engine, so the cast is measured by what it adds:
        // one stop and one open.
        const qsizetype opensBefore = m_engine->opens().size();
        const int stopsBefore = m_engine->stops();
        castAndWait();
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].startAt, k.offered);
        EXPECT_EQ(offered[0].url, k.item.url);
        EXPECT_EQ(offered[0].live, k.item.kind == PlayKind::live);
        // Dismissed: stopped for the sheet, then back here where it was, with no notice.
        EXPECT_EQ(m_engine->stops(), stopsBefore + 1);
        ASSERT_EQ(m_engine->opens().size(), opensBefore + 1);
        EXPECT_EQ(m_engine->opens().last().url, k.item.url);
        EXPECT_EQ(m_engine->opens().last().start, k.resumedAt);
        EXPECT_FALSE(session().stoppedForCast());
        EXPECT_FALSE(session().casting());
        EXPECT_TRUE(m_page.snacks.isEmpty());
        m_controller.reset();
        spin(5);
    }
}

TEST_F(PlayerCastingTest, CatchUpIsOfferedFromItsSliceAndResumesOnARebuiltOne)
{
    open(castCatchupProgramme());
    runFor(2'000);
    m_engine->setPosition(10min);
    castAndWait();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].startAt, 0s);
    EXPECT_EQ(offered[0].url, castCatchupProgramme().url);
    // The slice now starts at 20:25, ten minutes in, and the engine opens at its beginning.
    ASSERT_FALSE(m_engine->opens().isEmpty());
    // Ten minutes played leave 60 - 10 = 50, which is the length in the path.
    EXPECT_EQ(QUrl(m_engine->opens().last().url).path(),
              QStringLiteral("/timeshift/panel_user/panel_pass/50/2024-03-05:20-25/4711.ts"));
    EXPECT_EQ(m_engine->opens().last().start, 0s);
    EXPECT_TRUE(m_page.snacks.isEmpty());
}

TEST_F(PlayerCastingTest, ItemsNoReceiverCanReachHaveNoCastButton)
{
    struct Case
    {
        const char *name;
        QString url;
        bool shown;
    };
    const Case cases[] = {
        {"a panel's channel", QStringLiteral("https://panel.example/live/u/p/7.ts"), true},
        {"the recorder's relay", QStringLiteral("http://127.0.0.1:38211/relay/3.ts"), false},
        {"the relay by name", QStringLiteral("http://localhost:38211/relay/3.ts"), false},
        {"a local file", QStringLiteral("/home/viewer/Videos/holiday.mkv"), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        open(liveItem(k.url));
        EXPECT_EQ(screen().castShown(), k.shown);
        if (!k.shown) {
            // Calls the action although the button is hidden: it must still finish, and offer no
            // sheet.
            castAndWait();
            EXPECT_TRUE(offered.empty());
        }
        m_controller.reset();
        spin(5);
    }
}

TEST_F(PlayerCastingTest, AFilmCastFromTheSheetShowsTheCastingScreenAndBackStopsAndLeaves)
{
    FakeCastReceiver living;
    network = {living.target(QStringLiteral("Living Room"))};
    holdSheet = true;
    open(filmItem());
    runFor(2'000);
    m_engine->setPosition(25min);
    const qsizetype opens = m_engine->opens().size();
    QSignalSpy snacks(&screen(), &PlayerScreenController::snackRequested);

    auto casting = screen().onCast();
    // m_sheet stays null until the sheet is shown, so it is tested first. The search then runs on
    // m_castClock, and the 4 s below bring it to its end.
    ASSERT_TRUE(waitUntil([&] { return m_sheet && m_sheet->searching(); }));
    EXPECT_TRUE(session().stoppedForCast());
    m_castClock.advance(4s);
    ASSERT_TRUE(waitUntil([&] { return !m_sheet->searching(); }));
    ASSERT_EQ(m_sheet->receivers().size(), 1);
    m_sheet->connectTo(0);
    ASSERT_TRUE(waitUntil([&] { return casting.isReady(); }));
    spin(5);

    const QList<QJsonObject> loads = living.received(QStringLiteral("LOAD"));
    ASSERT_EQ(loads.size(), 1);
    // The film was at 25 min, and LOAD carries its start in seconds: 25 * 60 = 1500.
    EXPECT_EQ(loads[0].value("currentTime").toInt(), 25 * 60);
    EXPECT_TRUE(session().casting());
    EXPECT_EQ(screen().statusLayerValue(), PlayerScreenController::Casting);
    EXPECT_EQ(screen().castingHeading(), QStringLiteral("Casting to Living Room"));
    ASSERT_EQ(snacks.count(), 1);
    EXPECT_EQ(snacks[0][0].toString(), QStringLiteral("Casting to Living Room"));
    EXPECT_EQ(m_engine->opens().size(), opens) << "nothing plays here while the receiver does";
    // The viewer still counts as watching: stamped now and every 30 s while casting.
    ASSERT_TRUE(c().read(nowWatchingProvider));
    const qint64 stamped = c().read(nowWatchingProvider)->atMs;
    runFor(30'000);
    ASSERT_TRUE(c().read(nowWatchingProvider));
    EXPECT_EQ(c().read(nowWatchingProvider)->atMs, stamped + 30'000);

    screen().back();
    // STOP must reach the receiver and the session must leave; both come through the event loop,
    // so each is waited for before the state is checked.
    ASSERT_TRUE(waitUntil([&] { return !living.received(QStringLiteral("STOP")).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return session().exiting(); }));
    EXPECT_FALSE(session().casting());
    EXPECT_FALSE(service().connectedDevice());
    EXPECT_EQ(snacks.last()[0].toString(), QStringLiteral("Stopped casting"));
}

TEST_F(PlayerCastingTest, WhileConnectedTheSessionCastsEachItemAndPlaysHereWhatTheReceiverRefuses)
{
    struct Case
    {
        const char *name;
        FakeLoadAnswer second;
        bool casts;
    };
    const Case cases[] = {
        {"the receiver plays it", FakeLoadAnswer::playing, true},
        {"the receiver refuses it", FakeLoadAnswer::loadFailed, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        FakeCastScript script;
        // The first answer goes to the load made by connectElsewhere and the second to the film.
        script.loads = {FakeLoadAnswer::playing, k.second};
        FakeCastReceiver living(script);
        connectElsewhere(living);
        open(filmItem());
        // The rows end differently, so the wait follows the expected outcome: a cast session, or
        // an engine opened here after the refusal.
        ASSERT_TRUE(waitUntil([&] { return k.casts ? session().casting() : !m_engine->opens().isEmpty(); }));
        EXPECT_EQ(living.received(QStringLiteral("LOAD")).size(), 2);
        EXPECT_EQ(session().casting(), k.casts);
        EXPECT_EQ(m_engine->opens().size(), k.casts ? 0 : 1);
        m_controller.reset();
        // Disconnected before living goes out of scope at the end of the round, so the next round
        // begins without a receiver.
        auto leaving = service().disconnect();
        runTask(std::move(leaving));
    }
}

TEST_F(PlayerCastingTest, ARecordingsRelayPlaysHereWhileAReceiverIsConnected)
{
    FakeCastReceiver living;
    connectElsewhere(living);
    open(liveItem(QStringLiteral("http://127.0.0.1:38211/relay/3.ts")));
    ASSERT_TRUE(waitUntil([&] { return m_engine && !m_engine->opens().isEmpty(); }));
    EXPECT_FALSE(session().casting());
    EXPECT_FALSE(screen().castShown());
    // The one LOAD is the one from connectElsewhere; the relay's address was not sent to the
    // receiver.
    EXPECT_EQ(living.received(QStringLiteral("LOAD")).size(), 1);
}

} // namespace
} // namespace zv::test
