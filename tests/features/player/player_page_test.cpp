#include "state/app_scope_fixture.h"

#include "core/app_library.h"
#include "core/navigation/navigator.h"
#include "core/reactive/qml_container_link.h"
#include "core/shell/fullscreen_player.h"
#include "data/repositories/history_repository.h"
#include "features/player/player_routes.h"
#include "features/player/player_screen_controller.h"
#include "player/player_fullscreen.h"
#include "player/player_services.h"
#include "state/line_arbiter.h"
#include "state/line_ledger.h"
#include "state/playlist_health.h"
#include "support/fake_player_engine.h"
#include "support/player_items.h"
#include "support/test_media.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

using namespace std::chrono;

// The root of the program's view, as far as the player needs it: Back through the desktop
// input shell to the root navigator.
constexpr char kRootView[] = R"(
import QtQuick
import ZelvoView

PcShellInput {
    id: shell
    width: 800
    height: 600
    navigator: rootNav.navigator
    property alias nav: rootNav
    property alias caller: home

    ZelvoNavigator {
        id: rootNav
        anchors.fill: parent
        focus: true
        root: true
        initialPage: Component { Item { } }
    }
    Item { id: home }
}
)";

// The program's root view in a window, with the state container attached to its engine.
class PlayerPageTest : public AppScopeTest
{
protected:
    // The player entry keeps state outside the fixture, so it is reset before and after a test to
    // stop one test from seeing the player of another.
    void SetUp() override
    {
        AppScopeTest::SetUp();
        resetPlayerEntryForTests();
    }
    void TearDown() override
    {
        // The order matters: the scene goes before its window, the event loop then runs so that
        // deferred deletions and the sessions' last work can finish, and the QML engine follows
        // once no item needs it. The base class takes its turn last, because the pages use the
        // container until then.
        m_root.reset();
        m_window.reset();
        spin(50);
        resetPlayerEntryForTests();
        m_qml.reset();
        AppScopeTest::TearDown();
    }

    // Builds the window; the container is the fixture's, with `overrides` added.
    void show(std::vector<Override> overrides)
    {
        // The overrides must be stored before makeContainer(), as the container takes them through
        // extraOverrides() while it is built. The fixture's first container was made without them
        // and is disposed here.
        m_extra = std::move(overrides);
        m_container->dispose();
        m_container = makeContainer();
        addRow(QStringLiteral("p"), true, 0);
        // Waits until the playlist's public flag has been read and has settled, so that opening a
        // player does not meet a value that is still loading.
        ASSERT_TRUE(waitUntil([&] {
            const auto known = c().read(playlistIsPublicProvider(QStringLiteral("p")));
            return known.hasValue() && !known.isLoading();
        }));
        m_qml = std::make_unique<QQmlEngine>();
        prepareEngine(*m_qml);
        // Has to happen before the scene is created, because its items look the container up
        // through their engine.
        QmlContainerLink::attach(*m_qml, m_container.get());
        QQmlComponent scene(m_qml.get());
        scene.setData(kRootView, QUrl(QStringLiteral("qrc:/player_page_test.qml")));
        m_root.reset(qobject_cast<QQuickItem *>(scene.create()));
        // Stops with the QML error text when the root view does not load; the lines after it would
        // use a null item.
        ASSERT_TRUE(m_root) << scene.errorString().toStdString();
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(800, 600);
        // Green appears nowhere in the expected red over blue picture, so an area the video leaves
        // bare stands out in the grabbed window.
        m_window->setColor(Qt::green);
        // Sets the visual parent and nothing more. m_root still owns the item, which is why
        // TearDown releases it separately and first.
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        m_window->requestActivate();
        ASSERT_EQ(Navigator::rootNavigator(), navigator());
    }
    std::vector<Override> extraOverrides() override { return m_extra; }

    Navigator *navigator() const { return m_root->property("nav").value<QQuickItem *>()->property("navigator").value<Navigator *>(); }
    QQuickItem *caller() const { return m_root->property("caller").value<QQuickItem *>(); }

    QCoro::Task<void> &play(const Playable &item, OpenPlayerOptions options = {})
    {
        // The task is held through a pointer so that the returned reference stays good when a
        // later call makes the vector grow. The tasks live as long as the fixture, since a call to
        // openPlayer() ends only when its player has closed or was refused.
        m_calls.push_back(std::make_unique<QCoro::Task<void>>(openPlayer(caller(), c(), item, std::move(options))));
        return *m_calls.back();
    }

    // The controller of the player page on top, once the view made it.
    PlayerScreenController *shownPlayer() const
    {
        // Null while there is no route, while the route has no item yet, or when the page on top
        // is no player. Callers therefore poll it with waitUntil().
        NavRoute *route = navigator()->currentRoute();
        if (!route || !route->item())
            return nullptr;
        return route->item()->findChild<PlayerScreenController *>(QStringLiteral("playerScreenController"));
    }

    // Outlives the view: the pages' sessions hold it until they are taken down.
    FakeClock m_fakeClock;
    std::vector<Override> m_extra;
    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QQuickItem> m_root;
    std::vector<std::unique_ptr<QCoro::Task<void>>> m_calls;
};

TEST_F(PlayerPageTest, APlayerReplacedByAnotherIsDisposedWithItsPositionWrittenAndItsHoldsGivenBack)
{
    FakeClock &clock = m_fakeClock;
    // Guarded pointers turn null when an engine is deleted, which lets the test see that the first
    // one is really gone.
    std::vector<QPointer<FakePlayerEngine>> engines;
    // The player and the line ledger get the same clock, so that time runs alike for playback and
    // leases.
    show({
        playerClockProvider.overrideWithValue(static_cast<Clock *>(&clock)),
        lineClockProvider.overrideWithValue(static_cast<Clock *>(&clock)),
        playerEngineFactoryProvider.overrideWithValue(PlayerEngineFactory(
            [&](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
                auto engine = std::make_unique<FakePlayerEngine>(clock, config);
                engine->setDuration(seconds(7200));
                engines.push_back(engine.get());
                return engine;
            })),
    });

    play(filmItem());
    ASSERT_TRUE(waitUntil([&] { return shownPlayer() && shownPlayer()->session(); }));
    PlayerSession *first = shownPlayer()->session();
    // A shared copy of the lease outlives its session, so it can still be asked whether it was
    // released.
    const std::shared_ptr<LineLease> firstLease = first->lineLease();
    ASSERT_TRUE(firstLease);
    // Clock and playhead move together in 250 steps of 100 ms. The history write at 20 s is the
    // last periodic one, so the 25 expected later comes from the closing of the page.
    for (int i = 0; i < 250; ++i) { // 25 s of play
        clock.advanceMs(100);
        engines.front()->advance(milliseconds(100));
    }
    EXPECT_TRUE(playerOnScreen());

    // Another call while it shows is refused …
    play(liveItem());
    // Gives a wrongly accepted call time to show. Depth 2 is the home page plus one player.
    spin(20);
    EXPECT_EQ(navigator()->depth(), 2);
    EXPECT_EQ(shownPlayer()->session(), first);

    // … unless it asks to replace the player.
    OpenPlayerOptions replacing;
    replacing.replaceExisting = true;
    play(liveItem(), replacing);
    // Comparing with the old session is needed because a player is on screen all along; the depth
    // stays 2 as the new page takes the old one's place.
    ASSERT_TRUE(waitUntil([&] { return shownPlayer() && shownPlayer()->session() != first; }));
    EXPECT_EQ(navigator()->depth(), 2);
    EXPECT_EQ(shownPlayer()->session()->playable().kind, PlayKind::live);
    EXPECT_TRUE(firstLease->released());
    ASSERT_TRUE(waitUntil([&] {
        const auto row = runTask(c().read(historyRepositoryProvider)
                                     ->progressFor(QStringLiteral("55"), QStringLiteral("movie"), QStringLiteral("p")));
        return row && row->positionSeconds == 25;
    }));
    ASSERT_TRUE(waitUntil([&] { return engines.front().isNull(); })) << "the first engine is disposed and let go";
    // During the change both pages may hold full screen for a while, so the count is waited for
    // until it has come down to the new player's single hold.
    EXPECT_TRUE(waitUntil([] { return PlayerFullscreen::holdCount() == 1 && FullscreenPlayer::holderCount() == 1; }));
    EXPECT_TRUE(playerOnScreen());
}

// Needs a real OpenGL window: ctest runs it on its own under scripts/with-xvfb ("player_screen_xvfb").
TEST_F(PlayerPageTest, XvfbALiveChannelPlaysComesBackByItselfAfterADropAndBackReturnsIt)
{
    if (qEnvironmentVariable("ZV_XVFB_TEST") != QLatin1String("1") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "runs under scripts/with-xvfb with QT_QPA_PLATFORM=xcb and ZV_XVFB_TEST=1";
    const auto &media = TestMedia::shared();
    ASSERT_TRUE(media.ok());
    // Qt accepts the graphics API only before the first Quick window is created, so this stands
    // ahead of show().
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);

    StandInServer stream;
    StandInChannel channel;
    channel.file = media.patternTs;
    // Spreads the file over ten seconds, but the body is cut after five, so the drop comes in the
    // middle of play. New requests are refused for 4 s, which is over by the time the player asks
    // again after about 8 s.
    channel.bytesPerSecond = readFile(media.patternTs).size() / 10.0;
    channel.endBodyAfterMs = 5000;
    channel.refuseForMs = 4000;
    serveLive(stream, QStringLiteral("/live/u/p/1.ts"), channel);
    show({});

    Playable item = liveItem(stream.url(QStringLiteral("/live/u/p/1.ts")).toString());
    QCoro::Task<void> &call = play(item);
    ASSERT_TRUE(waitUntil([&] { return shownPlayer() && shownPlayer()->engine(); }));
    PlayerScreenController *player = shownPlayer();
    PlayerEngine *engine = player->engine();
    std::vector<std::int64_t> errorsAt;
    bool cardShown = false;
    QObject::connect(engine, &PlayerEngine::errorStream, engine, [&](const std::optional<PlayerError> &error) {
        if (error)
            errorsAt.push_back(systemClock().monotonicMicros());
    });
    // Latches: a card that shows for a moment and vanishes before the end still counts.
    QObject::connect(player, &PlayerScreenController::stateChanged, player, [&] { cardShown = cardShown || player->hasError(); });

    ASSERT_TRUE(waitUntil([&] { return engine->hasRenderedFirstFrame() && engine->isPlaying(); }, 15s));
    spin(500);
    expectRedOverBlue(m_window->grabWindow());

    // The body ends 5 s in; the engine reports it, and the player comes back 8 s later.
    ASSERT_TRUE(waitUntil([&] { return !errorsAt.empty(); }, 20s));
    const std::int64_t failedAt = errorsAt.front();
    // Looks for a request received after the error, since the one that opened the stream is in the
    // same list.
    ASSERT_TRUE(waitUntil([&] {
        for (const StandInRequest &r : stream.requestsTo(QStringLiteral("/live/u/p/1.ts")))
            if (r.receivedMicros > failedAt)
                return true;
        return false;
    }, 15s));
    std::int64_t nextRequest = 0;
    for (const StandInRequest &r : stream.requestsTo(QStringLiteral("/live/u/p/1.ts")))
        if (r.receivedMicros > failedAt) {
            nextRequest = r.receivedMicros;
            break;
        }
    // The times are in microseconds, so dividing by 1000 gives milliseconds: a request 8,300,000
    // µs after the error is 8300 ms and lies within the allowed 7000 to 9000.
    EXPECT_NEAR((nextRequest - failedAt) / 1000.0, 8000.0, 1000.0);
    // An engine may say it plays while the picture stands still, so the position must move as
    // well.
    const Duration before = engine->position();
    EXPECT_TRUE(waitUntil([&] { return engine->isPlaying() && engine->position() != before; }, 5s));
    EXPECT_FALSE(cardShown);

    // Back leaves the player; the channel goes back to the caller.
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return call.isReady(); }, 10s));
    ASSERT_TRUE(lastPlayerResult());
    EXPECT_EQ(lastPlayerResult()->url, item.url);
    EXPECT_FALSE(playerOnScreen());
    EXPECT_TRUE(waitUntil([&] { return stream.openConnections() == 0; }, 5s));
    EXPECT_EQ(PlayerFullscreen::holdCount(), 0);
    EXPECT_TRUE(waitUntil([] { return FullscreenPlayer::holderCount() == 0; }));
    // The lease goes with the page, once its fade has ended.
    EXPECT_TRUE(waitUntil([&] {
        const auto lease = c().read(lineArbiterProvider)->current();
        return !lease || lease->released();
    }));
}

} // namespace
} // namespace zv::test
