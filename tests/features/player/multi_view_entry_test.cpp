#include "features/player/player_session_fixture.h"

#include "core/async/ready_latch.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/playlist_repository.h"
#include "features/player/multi_view_screen.h"
#include "features/player/player_multi_view.h"
#include "features/player/player_screen_controller.h"
#include "state/playlist_health.h"
#include "support/category_log.h"
#include "support/xtream_panel.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

using namespace std::chrono;

// Stands for the multi-view page on top of the player until the test pops it.
struct ScreenStandIn
{
    // One showing of the page. The engine's stop count is copied at that moment, so a test can
    // tell a stop made before the page from one made after it; it is 0 when there is no engine.
    struct Shown
    {
        Playable playable;
        QList<Playable> channels;
        int engineStopsBefore = 0;
    };
    QList<Shown> shown;
    bool onTop = false;
    // Makes the showing throw before anything is recorded, so the list stays as it was and the
    // page never counts as on top.
    bool failPush = false;
    // Holds the page's coroutine until opened. Each entry gets a new one, since a latch already
    // opened by an earlier pop would not hold the next page.
    std::unique_ptr<ReadyLatch> popped = std::make_unique<ReadyLatch>();
};

// The player's controller on the fake engine, its multi-view seam scripted, the line's account
// from a stand-in panel.
class MultiViewEntryTest : public PlayerSessionTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        auto overrides = PlayerSessionTest::extraOverrides();
        // The first callback answers the question and counts how often it is asked; the second is
        // the page, whose coroutine ends only when it is popped.
        overrides.push_back(playerMultiViewProvider.overrideWithValue(PlayerMultiView{
            [this](QObject *) -> QCoro::Task<bool> {
                ++m_asked;
                co_return m_answer;
            },
            [this](QObject *, Playable playable, QList<Playable> channels) -> QCoro::Task<void> {
                if (m_standIn.failPush)
                    throw std::runtime_error("no page");
                m_standIn.shown.append({playable, channels, m_engine ? m_engine->stops() : 0});
                m_standIn.onTop = true;
                auto popping = m_standIn.popped->wait();
                co_await popping;
                m_standIn.onTop = false;
            }}));
        return overrides;
    }

    void TearDown() override
    {
        // A test may end with the page still on top. Opening the latch lets the suspended entry
        // run to its end while the controller it belongs to still exists; only then are the task
        // and the controller dropped, in that order.
        m_standIn.popped->open();
        spin(5);
        m_entry.reset();
        m_controller.reset();
        PlayerSessionTest::TearDown();
    }

    // The active playlist: the stand-in panel's line, or an M3U list without an account.
    void addLine(bool xtream, int maxConnections)
    {
        // This branch ignores the connection count, and only waits for the account to settle, as
        // such a list has none to wait for.
        if (!xtream) {
            addRow(QStringLiteral("p"), true, 0, QStringLiteral("http://127.0.0.1:9/list.m3u"), QStringLiteral("m3u"));
            ASSERT_TRUE(settledValue(activePlaylistAccountProvider));
            return;
        }
        XtreamPanelAccount account = m_panel.account();
        account.maxConnections = maxConnections;
        m_panel.setAccount(account);
        addRow(QStringLiteral("p"), true, 0, m_panel.baseUrl());
        runTask(m_secure->write(playlistSecretKey(QStringLiteral("p")),
                                XtreamCreds{account.username, account.password, {}, {}}.toJson()));
        // The credentials are stored after the row is added, so an empty account may be seen
        // first. The predicate waits past it until the panel's account is known.
        ASSERT_TRUE(settledValue(activePlaylistAccountProvider,
                                 [](const std::optional<XtreamAccount> &known) { return known.has_value(); }));
    }

    static LiveZapContext channels(int count) { return liveChannelList(count); }

    // Replaces the controller with a new one and plays two seconds, so that tests start from a
    // running channel and take their baselines after its first open.
    void open(Playable item, std::optional<LiveZapContext> zap)
    {
        PlayerScreenArgs args;
        args.playable = std::move(item);
        args.zap = std::move(zap);
        m_controller = std::make_unique<PlayerScreenController>();
        m_controller->attach(c());
        m_controller->setLaunch(new PlayerLaunch(args, m_controller.get()));
        QObject::connect(m_controller.get(), &PlayerScreenController::snackRequested,
                         [this](const QString &text) { m_snacks.append(text); });
        spin(5);
        ASSERT_TRUE(m_engine);
        runFor(2000);
    }

    // A channel of a two-entry list with a header and an external subtitle file.
    Playable openListChannel()
    {
        LiveZapContext zap = channels(2);
        // The header and the subtitle give the reopening test something beyond the address to
        // compare.
        zap.entries[0].headers.insert(QStringLiteral("Referer"), QStringLiteral("https://panel.example/"));
        zap.entries[0].subtitles.append(SubtitleSource{QStringLiteral("https://panel.example/sub.srt"), QStringLiteral("en")});
        open(zap.entries[0], zap);
        return zap.entries[0];
    }

    // Starts the entry; it runs on until the page pops.
    void enter()
    {
        m_standIn.popped = std::make_unique<ReadyLatch>();
        // The task is kept in a member because it outlives this call whenever the page is shown;
        // when the entry is refused it is already finished after the spin.
        m_entry = std::make_unique<QCoro::Task<void>>(m_controller->onMultiView());
        spin(5);
    }
    void popScreen()
    {
        m_standIn.popped->open();
        // Ready means the whole entry has returned, including the reopening after the page, not
        // merely that the page has gone.
        ASSERT_TRUE(waitUntil([&] { return m_entry->isReady(); }));
    }

    PlayerSession &session() { return *m_controller->session(); }

    // Moves the clock and the playhead of the player's engine.
    void runFor(std::int64_t ms)
    {
        // Goes in steps of 100 ms so that timed checks fall due one by one: 2000 makes 20 steps,
        // and 250 would make 3, or 300 ms. The clock moves in every step, the playhead only while
        // the controller still holds this engine.
        for (std::int64_t done = 0; done < ms; done += 100) {
            m_clock.advanceMs(100);
            if (m_engine && m_controller && m_controller->engine() == m_engine)
                m_engine->advance(100ms);
        }
        spin(5);
    }

    XtreamPanel m_panel;
    ScreenStandIn m_standIn;
    bool m_answer = false;
    int m_asked = 0;
    QStringList m_snacks;
    std::unique_ptr<PlayerScreenController> m_controller;
    std::unique_ptr<QCoro::Task<void>> m_entry;
};

TEST_F(MultiViewEntryTest, OnlyALiveChannelOfAListOfTwoOrMoreEntersAndTheOthersLeaveThePlayerAsItWas)
{
    addLine(true, 2);
    const struct
    {
        const char *name;
        Playable item;
        std::optional<LiveZapContext> zap;
    } cases[] = {
        {"a film", filmItem(), std::nullopt},
        {"a live channel without a list", liveItem(), std::nullopt},
        {"a list of one", channels(1).entries.first(), channels(1)},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        m_snacks.clear();
        open(k.item, k.zap);
        // Taken after the start, so the channel's own first open is not counted against the entry.
        const auto opens = m_engine->opens().size();
        enter();
        EXPECT_TRUE(m_entry->isReady());
        EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Multi-view works with live channels opened from a channel list")});
        EXPECT_EQ(m_engine->stops(), 0);
        EXPECT_EQ(m_engine->opens().size(), opens);
        EXPECT_FALSE(session().multiViewActive());
        EXPECT_EQ(m_asked, 0);
        EXPECT_TRUE(m_standIn.shown.isEmpty());
        m_controller.reset();
        spin(5);
    }
}

TEST_F(MultiViewEntryTest, AOneStreamLineAsksFirstAndAnythingButTryAnywayChangesNothing)
{
    const struct
    {
        const char *name;
        bool xtream;
        int maxConnections;
    } lines[] = {{"a panel line of one connection", true, 1}, {"an M3U playlist", false, 0}};
    for (const auto &k : lines) {
        SCOPED_TRACE(k.name);
        addLine(k.xtream, k.maxConnections);
        openListChannel();
        m_asked = 0;
        m_answer = false; // Cancel, Back and a press outside all answer no
        enter();
        ASSERT_TRUE(m_entry->isReady());
        EXPECT_EQ(m_asked, 1);
        EXPECT_EQ(m_engine->stops(), 0);
        EXPECT_FALSE(session().multiViewActive());
        EXPECT_TRUE(m_standIn.shown.isEmpty());
        EXPECT_FALSE(m_controller->modalOpen());
        m_controller.reset();
        spin(5);
        // The next pass adds a row with the same id, so this one has to go first.
        runTask(db().deletePlaylist(QStringLiteral("p")));
    }
}

TEST_F(MultiViewEntryTest, TryAnywayStopsThePlayerSuspendsItsSupervisionAndShowsTheScreenUntilItIsPopped)
{
    addLine(true, 1);
    const Playable item = openListChannel();
    const auto opensBefore = m_engine->opens().size();
    // Created before the entry starts, so that it catches the line logged on suspension.
    const CategoryLog log("zv.player.session");
    m_answer = true;
    enter();
    ASSERT_TRUE(waitUntil([&] { return m_standIn.onTop; }));
    EXPECT_EQ(m_asked, 1);
    ASSERT_EQ(m_standIn.shown.size(), 1);
    EXPECT_EQ(m_standIn.shown[0].engineStopsBefore, 1) << "the player's stream is stopped before the page shows";
    EXPECT_EQ(m_standIn.shown[0].playable.url, item.url);
    EXPECT_EQ(m_standIn.shown[0].channels.size(), 2);
    EXPECT_TRUE(session().multiViewActive());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("PLAYER_SCREEN SUPERVISION SUSPENDED — no reload permitted")));

    // Nothing reopens the player meanwhile: neither an open asked for nor its checks.
    runTask(session().openCurrent({}));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("_openCurrent BLOCKED — supervision suspended (Multi-View)")));
    // A halted playhead and an engine failure are both given 120 seconds, or 1200 steps, in which
    // a supervision still running would have reopened or reloaded.
    m_engine->setPlaying(false);
    m_engine->fail(QStringLiteral("media_kit_error"));
    runFor(120'000);
    EXPECT_EQ(m_engine->opens().size(), opensBefore);
    EXPECT_EQ(m_engine->reloads().size(), 0);
    EXPECT_TRUE(m_standIn.onTop);
}

TEST_F(MultiViewEntryTest, AfterThePopThePlayerOpensItsChannelOnceDirectlyAndJudgesItsStartAfresh)
{
    addLine(true, 2);
    const Playable item = openListChannel();
    ASSERT_TRUE(session().playbackBegan());
    // Kept to show that the return is not counted as a failed attempt and does not reset the count
    // either.
    const int ladderStep = session().reconnectStep();
    const auto opensBefore = m_engine->opens().size();
    const CategoryLog log("zv.player.session");
    enter();
    ASSERT_TRUE(waitUntil([&] { return m_standIn.onTop; }));
    EXPECT_EQ(m_asked, 0) << "a line of two streams is not asked about";
    // Without this the reopened stream could start by itself and set the first-frame and playback
    // flags again before they are checked.
    m_engine->autoPlay = false;
    popScreen();

    EXPECT_TRUE(log.lines().contains(QStringLiteral("PLAYER_SCREEN SUPERVISION RESUMED")));
    EXPECT_FALSE(session().multiViewActive());
    EXPECT_FALSE(session().sawFirstFrame());
    EXPECT_FALSE(session().playbackBegan());
    EXPECT_EQ(session().reconnectStep(), ladderStep);
    ASSERT_EQ(m_engine->opens().size(), opensBefore + 1);
    const auto &reopen = m_engine->opens().last();
    EXPECT_EQ(reopen.url, item.url);
    EXPECT_EQ(reopen.headers, (StreamHeaders{{QStringLiteral("Referer"), QStringLiteral("https://panel.example/")}}));
    EXPECT_EQ(reopen.subtitles, item.subtitles);
    EXPECT_FALSE(session().error());
}

TEST_F(MultiViewEntryTest, AReopenThatThrowsGoesToTheErrorPathAndAPushThatFailsStillReopens)
{
    addLine(true, 2);
    openListChannel();
    enter();
    ASSERT_TRUE(waitUntil([&] { return m_standIn.onTop; }));
    // Set only once the page is up: the channel's first open has succeeded, and the one that
    // throws is the reopening after the pop.
    m_engine->throwingOpens = -1;
    m_engine->autoPlay = false;
    popScreen();
    EXPECT_FALSE(session().multiViewActive());
    // The start's grace, then the card, as for an engine's own failure.
    runFor(6000);
    ASSERT_TRUE(session().error());
    EXPECT_EQ(session().error()->code(), QStringLiteral("open_failed"));

    m_engine->throwingOpens = 0;
    m_controller.reset();
    spin(5);
    openListChannel();
    const auto opensBefore = m_engine->opens().size();
    m_standIn.failPush = true;
    enter();
    // Waits for the entry itself, as a page that fails to show never gets on top and there is
    // nothing to pop.
    ASSERT_TRUE(waitUntil([&] { return m_entry->isReady(); }));
    EXPECT_FALSE(session().multiViewActive());
    EXPECT_EQ(m_engine->opens().size(), opensBefore + 1) << "a player left stopped would stay blank";
}

} // namespace
} // namespace zv::test
