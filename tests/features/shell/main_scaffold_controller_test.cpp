/*
 * Tests the controller behind the app's main screen: which screen it names, how tabs, Back and the
 * exit questions behave, and when its polls and update offers run. The fixture builds a container
 * whose playlists, friend requests, home warm-up and update answer can be set by the test, then
 * attaches a controller to it and to a fake clock. Changes go in through those providers or the
 * controller's methods and are read back from both sides. Much of the controller's reaction is
 * deferred, so most steps need a short spin before the result can be checked.
 */
#include "features/shell/main_scaffold_controller.h"

#include "../../state/memory_scope_fixture.h"
#include "../../widgets/focus_scene.h"

#include "core/navigation/navigator.h"
#include "core/shell/recording_presence.h"
#include "features/home/home_routes.h"
#include "features/shell/shell_routes.h"
#include "state/active_content.h"
#include "state/catalogue_freshness.h"
#include "state/friends_state.h"
#include "state/heartbeat.h"
#include "state/live/live_signals.h"
#include "state/sharing_placeholder.h"
#include "state/state_spine.h"
#include "state/update_check.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <memory>
#include <optional>

namespace zv::test {
namespace {

using Screen = MainScaffoldController::Screen;
using Lifecycle = MainScaffoldController::Lifecycle;

// The playlist list as a test sets it; the shell reads it through playlistsProvider.
const SettableProvider<QList<Playlist>> testPlaylists = SettableProvider<QList<Playlist>>(QList<Playlist>());
// How many friend requests wait, as the friends state counts them.
const SettableProvider<int> scaffoldTestFriendRequests = SettableProvider<int>(0);
// Bumped to start the home warm-up again; it takes 10 s of the test's clock.
const SettableProvider<int> testHomeRun = SettableProvider<int>(0);
// What the update check answers in a test; the shell's listener reacts to every new answer.
const SettableProvider<UpdateInfo> scaffoldTestUpdate = SettableProvider<UpdateInfo>(UpdateInfo());
// Null unless overridden; shellScope puts the fixture's clock here so that the warm-up override
// can reach it through its ref.
const Provider<Clock *> testClockProvider = Provider<Clock *>([](Ref &) -> Clock * { return nullptr; });

// A free function and not a coroutine lambda: its arguments are copied into the coroutine's frame,
// so the delay survives the override that started it. It ends with true after `ms` of the fake
// clock, never by real time.
QCoro::Task<bool> warmUp(Clock *clock, std::int64_t ms)
{
    auto sleeping = clock->sleepMs(ms);
    co_await std::move(sleeping);
    co_return true;
}

QCoro::Task<FriendList> noFriends()
{
    co_return FriendList();
}

// Stands in for the recordings in progress. A test writes `running`, and the count is read anew
// each time the controller asks.
class FakeRecorder : public RecordingPresence
{
public:
    int running = 0;
    int runningCount() const override { return running; }
    QCoro::Task<void> dispose() override { co_return; }
};

class MainScaffoldTest : public MemoryScopeTest
{
protected:
    void SetUp() override
    {
        MemoryScopeTest::SetUp();
        // The update check's memory is static and outlives a controller, so without this a version
        // announced in one test could stay silent in the next.
        MainScaffoldController::forgetUpdateCheck();
        // A process-wide pointer to a member of this fixture; TearDown must clear it before the
        // member is destroyed.
        RecordingPresence::setCurrent(&m_recorder);
    }
    void TearDown() override
    {
        // The controller goes while its container, its clock and the current recorder are all
        // still there.
        m_shell.reset();
        RecordingPresence::setCurrent(nullptr);
        MemoryScopeTest::TearDown();
    }

    // A scope whose home warm-up takes `homeMs` on the fake clock (0: ready at once), with
    // build counters for the holders the polls reload.
    ProviderContainer &shellScope(bool withPlaylist, std::int64_t homeMs = 0)
    {
        std::vector<Override> extra;
        extra.push_back(playlistsProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<Playlist>> {
            const QList<Playlist> list = ref.watch(testPlaylists);
            co_return list;
        }));
        extra.push_back(testClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        if (homeMs > 0)
            extra.push_back(homeReadyProvider.overrideWith([homeMs](Ref ref) {
                // Watching the counter makes each bump start the warm-up again. The clock below is
                // only read, since it never changes within a scope.
                ref.watch(testHomeRun);
                return warmUp(ref.read(testClockProvider), homeMs);
            }));
        else
            extra.push_back(homeReadyProvider.overrideWithValue(true));
        // Counts builds, so a reload by the friends poll shows as one more load.
        extra.push_back(friendsListProvider.overrideWith([this](Ref) {
            ++m_friendLoads;
            return noFriends();
        }));
        extra.push_back(shareInboxProvider.overrideWith([](Ref) { return detail::readyTask(ShareInbox()); }));
        extra.push_back(incomingFriendRequestsProvider.overrideWith([](Ref &ref) { return ref.watch(scaffoldTestFriendRequests); }));
        if (!m_realUpdateCheck)
            extra.push_back(updateCheckProvider.overrideWith([this](Ref ref) {
                ++m_updateChecks;
                // Watching makes each newly set answer rebuild the check, which the shell's
                // listener then sees. Such a rebuild raises the counter too, not just a check
                // started by the shell.
                return detail::readyTask(ref.watch(scaffoldTestUpdate));
            }));
        ProviderContainer &c = scope({}, std::move(extra));
        if (withPlaylist)
            c.set(testPlaylists, QList<Playlist>{playlist("p1", true)});
        // The callback does nothing; holding the subscription keeps the friends list listened to,
        // so its reloads happen and can be counted.
        m_friendsWatch = c.listen(friendsListProvider, [](const AsyncValue<FriendList> *, const AsyncValue<FriendList> &) {});
        spin(5);
        return c;
    }

    // Attaches first, then replaces the exit action with a counter, so a confirmed exit never ends
    // the test process. The spin lets the first screen decision arrive.
    MainScaffoldController &shell(ProviderContainer &c)
    {
        m_shell = std::make_unique<MainScaffoldController>();
        m_shell->attach(c, m_clock);
        m_shell->setExitAction([this] { ++m_exits; });
        spin(5);
        return *m_shell;
    }

    // One jump of the fake clock. Polls that fall due several times within it still run once per
    // period: 5,400 s give three catalogue ticks of 1,800 s each.
    void advanceSeconds(int seconds)
    {
        m_clock.advanceMs(std::int64_t(seconds) * 1000);
        spin(5);
    }

    FakeRecorder m_recorder;
    std::unique_ptr<MainScaffoldController> m_shell;
    ProviderSubscription m_friendsWatch;
    int m_friendLoads = 0;
    int m_updateChecks = 0;
    bool m_realUpdateCheck = false;
    int m_exits = 0;
};

// Demo mode is on so that the shell, not the add-playlist screen, is up without a playlist. Tabs
// 1, 2, 3 and 6 refuse to open then, while 4 and 5 do not need one.
TEST_F(MainScaffoldTest, TabsThatNeedAPlaylistStayShutWithoutOneAndEveryTabSetsItsFlags)
{
    ProviderContainer &c = shellScope(false);
    c.set(demoModeProvider, true);
    MainScaffoldController &s = shell(c);
    EXPECT_EQ(s.screen(), Screen::Shell);
    EXPECT_EQ(c.read(currentActivityProvider), std::optional<QString>(QStringLiteral("Home")));
    for (int tab : {1, 2, 3, 6}) {
        s.selectTab(tab);
        EXPECT_EQ(s.tab(), 0) << "tab " << tab << " needs a playlist";
    }
    s.selectTab(4);
    EXPECT_EQ(s.tab(), 4);
    s.selectTab(5);
    EXPECT_EQ(s.tab(), 5);

    c.set(testPlaylists, QList<Playlist>{playlist("p1", true)});
    spin(5);
    // At most one of the three flags is true in any row, and each step must also clear the one set
    // before: going from 1 to 2 turns live off as it turns movies on. Search and Home leave all
    // three off.
    const struct
    {
        int tab;
        bool live, movies, series;
        const char *activity;
    } cases[] = {
        {1, true, false, false, "Live TV"}, {2, false, true, false, "Movies"}, {3, false, false, true, "Series"},
        {6, false, false, false, "Search"}, {0, false, false, false, "Home"},
    };
    for (const auto &k : cases) {
        s.selectTab(k.tab);
        EXPECT_EQ(s.tab(), k.tab);
        EXPECT_EQ(c.read(liveTabActiveProvider), k.live) << k.tab;
        EXPECT_EQ(c.read(moviesTabActiveProvider), k.movies) << k.tab;
        EXPECT_EQ(c.read(seriesTabActiveProvider), k.series) << k.tab;
        EXPECT_EQ(c.read(currentActivityProvider), std::optional<QString>(QString::fromLatin1(k.activity)));
    }
}

TEST_F(MainScaffoldTest, LeavingHomeReleasesTheHeroPreviewAndHomeToHomeKeepsIt)
{
    ProviderContainer &c = shellScope(true);
    MainScaffoldController &s = shell(c);
    c.set(heroPreviewSlotProvider, std::optional<QString>(QStringLiteral("hero:7")));
    // Home is already the tab here, so choosing it again is no departure and the slot keeps its
    // value.
    s.selectTab(0);
    EXPECT_TRUE(c.read(heroPreviewSlotProvider).has_value());
    s.selectTab(2);
    EXPECT_FALSE(c.read(heroPreviewSlotProvider).has_value());
}

TEST_F(MainScaffoldTest, TabRequestsEmptyAtOnceAndSwitchAfterTheFrameEvenUnderAPage)
{
    ProviderContainer &c = shellScope(false);
    c.set(demoModeProvider, true);
    MainScaffoldController &s = shell(c);
    Navigator nav;
    // Makes this local navigator the root one for the test; the call with false at the end gives
    // the role back before the object is destroyed.
    nav.setRoot(true);
    s.setRoute(nav.push(QStringLiteral("home")));
    nav.push(QStringLiteral("detail"));
    EXPECT_TRUE(s.pageCoversShell());

    c.set(requestShellTabProvider, std::optional<int>(5));
    // The request is taken out within the set call itself, although the tab follows only a frame
    // later. Both halves matter: the slot must be free for the next request, and the switch must
    // not happen in the middle of an update.
    EXPECT_FALSE(c.read(requestShellTabProvider).has_value());
    EXPECT_EQ(s.tab(), 0) << "not before the next frame";
    spin(5);
    EXPECT_EQ(s.tab(), 5);

    // A shut tab is dropped like any refused selection.
    c.set(requestShellTabProvider, std::optional<int>(2));
    spin(5);
    EXPECT_EQ(s.tab(), 5);
    EXPECT_FALSE(c.read(requestShellTabProvider).has_value());
    nav.setRoot(false);
}

// The Live tab counts as active only while it is selected and no page lies over it, so opening and
// closing a page changes the flag without changing the tab.
TEST_F(MainScaffoldTest, APageOverTheLiveTabPausesItAndClosingItResumes)
{
    ProviderContainer &c = shellScope(true);
    MainScaffoldController &s = shell(c);
    Navigator nav;
    nav.setRoot(true);
    s.setRoute(nav.push(QStringLiteral("home")));
    s.selectTab(1);
    EXPECT_TRUE(c.read(liveTabActiveProvider));
    s.openPage(QStringLiteral("settings"), QStringLiteral("Settings"));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_FALSE(c.read(liveTabActiveProvider));
    // The page's title replaces the tab's name as the current activity, and the tab's name returns
    // when the page is closed.
    EXPECT_EQ(c.read(currentActivityProvider), std::optional<QString>(QStringLiteral("Settings")));
    nav.pop();
    EXPECT_FALSE(s.pageCoversShell());
    EXPECT_TRUE(c.read(liveTabActiveProvider));
    EXPECT_EQ(c.read(currentActivityProvider), std::optional<QString>(QStringLiteral("Live TV")));

    // The line given to another device sends the Live tab home; elsewhere it changes nothing.
    c.set(yieldedLineToOtherDevicePulseProvider, 1);
    EXPECT_EQ(s.tab(), 0);
    s.selectTab(2);
    // A pulse is noticed by its change of value, so the second one needs a new number.
    c.set(yieldedLineToOtherDevicePulseProvider, 2);
    EXPECT_EQ(s.tab(), 2);
    nav.setRoot(false);
}

TEST_F(MainScaffoldTest, AStuckHomeWarmUpGivesWayAfter90SecondsAndAReadyHomeNeverBringsTheSplashBack)
{
    {
        // A warm-up of 1,000 s, far beyond the 90 s limit, so the only way off the splash in this
        // part is the limit.
        ProviderContainer &c = shellScope(true, 1'000'000);
        MainScaffoldController &s = shell(c);
        EXPECT_EQ(s.screen(), Screen::Splash);
        advanceSeconds(89);
        EXPECT_EQ(s.screen(), Screen::Splash);
        advanceSeconds(1);
        EXPECT_EQ(s.screen(), Screen::Shell);
    }
    // This controller is attached to the first container, so it goes before a second one is set
    // up.
    m_shell.reset();
    ProviderContainer &c = shellScope(true, 10'000);
    MainScaffoldController &s = shell(c);
    EXPECT_EQ(s.screen(), Screen::Splash);
    advanceSeconds(10);
    EXPECT_EQ(s.screen(), Screen::Shell);
    // Starts another 10 s warm-up. Home is loading again, yet the shell has to stay, or a refresh
    // would take the user's screen away.
    c.set(testHomeRun, 1);
    spin(5);
    EXPECT_EQ(s.screen(), Screen::Shell) << "home was ready once";
}

// The view builds the screen the controller names as soon as it is made, before the controller
// is attached: a shell body made then would reach the display for a frame ahead of the splash.
TEST_F(MainScaffoldTest, BeforeItsFirstDecisionTheShellShowsTheSplashNotItsTabs)
{
    MainScaffoldController undecided;
    EXPECT_EQ(undecided.screen(), Screen::Splash);
    ProviderContainer &c = shellScope(true, 10'000);
    MainScaffoldController &s = shell(c);
    EXPECT_EQ(s.screen(), Screen::Splash);
}

TEST_F(MainScaffoldTest, NoPlaylistWithoutDemoShowsAddPlaylistWhoseBackTurnsDemoOn)
{
    ProviderContainer &c = shellScope(true);
    MainScaffoldController &s = shell(c);
    EXPECT_EQ(s.screen(), Screen::Shell);
    // The list is emptied while the shell is up, so the screen is chosen again on each change and
    // not just at the start.
    c.set(testPlaylists, QList<Playlist>());
    spin(5);
    EXPECT_EQ(s.screen(), Screen::AddPlaylist);
    // Turns demo mode on, which is what allows a shell without a playlist; Back from that screen
    // would otherwise lead straight to it again.
    s.leaveAddPlaylist();
    spin(5);
    EXPECT_TRUE(c.read(demoModeProvider));
    EXPECT_EQ(s.screen(), Screen::Shell);
}

TEST_F(MainScaffoldTest, PollsTickOnePeriodAfterStartingAndStopInTheBackground)
{
    ProviderContainer &c = shellScope(true);
    shell(c);
    // Taken after the shell has started, because loads made on the way up are no poll ticks.
    const int friends = m_friendLoads;
    EXPECT_EQ(m_updateChecks, 1) << "the shell listens to the update check from the start";
    advanceSeconds(59);
    EXPECT_EQ(m_friendLoads, friends);
    advanceSeconds(1);
    EXPECT_EQ(m_friendLoads, friends + 1);
    // Completes 1,800 s since the start, which is the first catalogue tick.
    advanceSeconds(1'800 - 60);
    EXPECT_EQ(c.read(catalogueRefreshTickProvider), 1);
    // At 7,200 s four catalogue periods have passed, and the update check, asked once at the
    // start, is old enough to be made again.
    advanceSeconds(7'200 - 1'800);
    EXPECT_EQ(c.read(catalogueRefreshTickProvider), 4);
    EXPECT_EQ(m_updateChecks, 2) << "a check 7,200 s old is due";

    // Three hours away: nothing ticks; coming back runs everything once and restarts the polls.
    m_shell->setLifecycle(Lifecycle::Paused);
    const int friendsBefore = m_friendLoads;
    // Six catalogue periods pass here; none may tick, and none may be made up for later.
    advanceSeconds(3 * 3'600);
    EXPECT_EQ(m_friendLoads, friendsBefore);
    EXPECT_EQ(c.read(catalogueRefreshTickProvider), 4);
    EXPECT_EQ(m_updateChecks, 2);
    m_shell->setLifecycle(Lifecycle::Resumed);
    spin(5);
    // One run of each on return, not one for each period missed.
    EXPECT_EQ(m_friendLoads, friendsBefore + 1);
    EXPECT_EQ(c.read(catalogueRefreshTickProvider), 5);
    EXPECT_EQ(m_updateChecks, 3);
    m_shell->setLifecycle(Lifecycle::Inactive);
    spin(5);
    EXPECT_EQ(c.read(catalogueRefreshTickProvider), 5) << "inactive is still the foreground";
    // Counted from the resume: the polls began a new period there, and Inactive in between neither
    // stopped nor restarted them.
    advanceSeconds(60);
    EXPECT_EQ(m_friendLoads, friendsBefore + 2);
    advanceSeconds(1'800 - 60);
    EXPECT_EQ(c.read(catalogueRefreshTickProvider), 6);
}

TEST_F(MainScaffoldTest, TheSettingsBadgeFollowsTheIncomingFriendRequests)
{
    ProviderContainer &c = shellScope(true);
    c.set(scaffoldTestFriendRequests, 2);
    MainScaffoldController &s = shell(c);
    EXPECT_EQ(s.friendRequests(), 2) << "requests known before the shell are counted at once";
    // Connected after the shell is up, so the first value of 2 is not counted and just the changes
    // to 3 and to 0 are.
    QSignalSpy changes(&s, &MainScaffoldController::friendRequestsChanged);
    c.set(scaffoldTestFriendRequests, 3);
    ASSERT_TRUE(waitUntil([&] { return s.friendRequests() == 3; }));
    c.set(scaffoldTestFriendRequests, 0);
    ASSERT_TRUE(waitUntil([&] { return s.friendRequests() == 0; }));
    EXPECT_EQ(changes.count(), 2);
}

// Back is tried in order: an open question is dismissed, the Live tab's own handler may use it,
// another tab goes to Home, and on Home the exit question opens.
TEST_F(MainScaffoldTest, BackGoesHomeThenAsksAndOnlyCloseExits)
{
    ProviderContainer &c = shellScope(true);
    MainScaffoldController &s = shell(c);
    s.selectTab(3);
    s.back();
    EXPECT_EQ(s.tab(), 0);
    EXPECT_FALSE(s.dialogOpen());

    s.back();
    ASSERT_TRUE(s.dialogOpen());
    EXPECT_TRUE(s.dialogTitle().isEmpty()) << "the dialog's own texts";
    s.back();
    EXPECT_FALSE(s.dialogOpen()) << "Back dismisses the question";
    spin(5);
    EXPECT_EQ(m_exits, 0);

    s.back();
    s.answerDialog(false);
    spin(5);
    EXPECT_EQ(m_exits, 0);
    s.back();
    s.answerDialog(true);
    spin(5);
    EXPECT_EQ(m_exits, 1);

    // The Live tab's own Back comes first; when it declines, Back goes home.
    bool used = true;
    // Captures the flag by reference, so changing `used` later alters the answer without setting
    // the provider again.
    c.set(liveBackInterceptorProvider, std::function<bool()>([&used] { return used; }));
    s.selectTab(1);
    s.back();
    EXPECT_EQ(s.tab(), 1);
    used = false;
    s.back();
    EXPECT_EQ(s.tab(), 0);
}

TEST_F(MainScaffoldTest, QuittingAsksOnlyWhileRecordingsRunAndNeverBlocksOnceTheShellIsGone)
{
    ProviderContainer &c = shellScope(true);
    MainScaffoldController &s = shell(c);
    // Nothing is recording, so the answer is yes at once and no question appears.
    EXPECT_TRUE(runTask(s.confirmPcExit()));
    EXPECT_FALSE(s.dialogOpen());

    // "Close" on Home while two recordings run asks again.
    m_recorder.running = 2;
    // The exit action runs inside the controller and cannot wait, so the task is kept here until
    // the second question has been answered.
    std::optional<QCoro::Task<bool>> confirming;
    s.setExitAction([&] { confirming.emplace(s.confirmPcExit()); });
    s.back();
    // Answers Home's question with yes. That runs the exit action, which opens the recording
    // question in the same dialog, so a second answer is needed.
    s.answerDialog(true);
    spin(5);
    ASSERT_TRUE(confirming.has_value());
    ASSERT_TRUE(s.dialogOpen());
    EXPECT_EQ(s.dialogTitle(), QStringLiteral("Recording in progress"));
    EXPECT_EQ(s.dialogMessage(), QStringLiteral("Closing ZelvoView stops 2 recordings. Close anyway?"));
    s.answerDialog(false);
    EXPECT_FALSE(runTask(std::move(*confirming)));

    m_recorder.running = 1;
    auto asking = s.confirmPcExit();
    EXPECT_EQ(s.dialogMessage(), QStringLiteral("Closing ZelvoView stops the recording. Close anyway?"));
    // Destroys the controller while its question is open. The waiting task must then end with yes,
    // or quitting would hang on a dialog nobody can answer.
    m_shell.reset();
    EXPECT_TRUE(runTask(std::move(asking)));
}

TEST_F(MainScaffoldTest, TheFirstNavigationKeyWithNothingFocusedOnlyFocusesTheBar)
{
    FocusScene scene;
    ASSERT_TRUE(scene.isActive());
    ProviderContainer &c = shellScope(true);
    MainScaffoldController &s = shell(c);
    QQuickItem *shellItem = scene.scope({0, 0, 800, 600});
    QQuickItem *bar = scene.item({0, 0, 800, 60}, shellItem, false, false);
    QList<QQuickItem *> tabs;
    QVariantList nodes;
    // Six buttons, for tabs 0 to 5; tab 6, Search, has none, which the end of this test relies on.
    for (int i = 0; i < 6; ++i) {
        tabs.append(scene.target({i * 100.0, 10, 90, 40}, bar));
        nodes.append(QVariant::fromValue(static_cast<QObject *>(tabs.last())));
    }
    QQuickItem *content = scene.target({0, 100, 200, 200}, shellItem);
    s.setView(shellItem);
    s.setTopNav(bar);
    s.setNavNodes(nullptr, nodes);
    Navigator nav;
    nav.setRoot(true);
    NavRoute *home = nav.push(QStringLiteral("home"));
    s.setRoute(home);

    // Calls the key handler directly; true means the key was used up, false that it goes on to
    // whatever handles it next.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return s.onAnyKey(&event);
    };
    m_clock.advanceMs(5'000);
    EXPECT_FALSE(press(Qt::Key_Enter, Qt::KeypadModifier)) << "numpad Enter is no navigation key";
    // The time of the last interaction is noted even for a key the handler lets through.
    EXPECT_EQ(c.read(lastInteractionAtProvider), m_clock.now());
    EXPECT_TRUE(press(Qt::Key_Down));
    EXPECT_EQ(scene.focused(), tabs[0]);
    EXPECT_FALSE(press(Qt::Key_Down)) << "once something holds the focus the key goes on";

    content->forceActiveFocus();
    // Takes the focus to the content and drops it again, so nothing in the shell holds it and the
    // next refusal can only come from the page on top.
    content->setFocus(false);
    nav.push(QStringLiteral("settings"));
    EXPECT_FALSE(press(Qt::Key_Down)) << "a page lies over the shell";
    nav.pop();
    s.selectTab(2);
    EXPECT_TRUE(press(Qt::Key_Right));
    // The focus goes to the button of the selected tab, not to the first one or to the neighbour
    // the arrow points at.
    EXPECT_EQ(scene.focused(), tabs[2]);

    // Search has no tab button: the bar's Home takes the focus.
    s.selectTab(6);
    EXPECT_TRUE(s.focusNavTab());
    EXPECT_EQ(scene.focused(), tabs[0]);
    // The controller lives on until TearDown, while the scene's items die with this test body, so
    // it has to let go of them here.
    s.setView(nullptr);
    nav.setRoot(false);
}

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

// An update that is on offer. An empty version or empty notes are allowed and lead to the fallback
// title or body.
UpdateInfo offeredUpdate(const QString &version, const QString &notes)
{
    UpdateInfo info;
    info.available = true;
    info.version = version;
    info.releaseNotes = notes;
    info.downloadUrl = QStringLiteral("https://downloads.example/zelvoview.deb");
    info.sizeBytes = 1'000;
    return info;
}

// The delay runs from the answer: nothing at 2,900 ms, the offer at 3,000 ms. A version already
// announced stays quiet, and a new one starts its own delay.
TEST_F(MainScaffoldTest, AnAvailableVersionIsOfferedThreeSecondsAfterTheAnswerAndNeverTwice)
{
    ProviderContainer &c = shellScope(true);
    MainScaffoldController &s = shell(c);
    QSignalSpy offers(&s, &MainScaffoldController::pendingUpdateChanged);
    c.set(scaffoldTestUpdate, offeredUpdate(QStringLiteral("9.0.0"), QStringLiteral("A faster guide.")));
    spin(5);
    m_clock.advanceMs(2'900);
    spin(5);
    EXPECT_FALSE(s.updatePending()) << "not at 2.9 s";
    m_clock.advanceMs(100);
    spin(5);
    ASSERT_TRUE(s.updatePending());
    EXPECT_EQ(s.updateTitle(), QStringLiteral("Update available · 9.0.0"));
    EXPECT_EQ(s.updateBody(), QStringLiteral("A faster guide."));

    s.updateLater();
    EXPECT_FALSE(s.updatePending());
    // Runs the check again with an unchanged answer, and the five seconds are longer than the
    // delay, so a repeated offer would be visible.
    c.invalidate(updateCheckProvider);
    advanceSeconds(5);
    EXPECT_FALSE(s.updatePending()) << "the same version is not offered again";

    c.set(scaffoldTestUpdate, offeredUpdate(QStringLiteral("9.0.1"), QString()));
    advanceSeconds(3);
    ASSERT_TRUE(s.updatePending());
    EXPECT_EQ(s.updateBody(), QStringLiteral("A newer version of ZelvoView is ready to install."));
    // The signal came for the first offer, for putting it off and for the second offer.
    EXPECT_EQ(offers.count(), 3);

    s.updateNow();
    EXPECT_FALSE(s.updatePending());
    EXPECT_TRUE(waitUntil([&] { return !s.updater()->progressOpen(); }));
    EXPECT_TRUE(s.updater()->failed()) << "this desktop's installer declines, so the failure screen is up";
}

// A version counts as announced from its answer on, not from the moment it is shown. The first
// shell goes after 1 s of the 3 s, so 9.1.0 never reaches the screen, and the next shell stays
// silent about it all the same.
TEST_F(MainScaffoldTest, AnOfferDueAfterTheShellWentIsDroppedAndTheNextShellKeepsTheAnnouncement)
{
    ProviderContainer &c = shellScope(true);
    shell(c);
    UpdateInfo titled = offeredUpdate(QStringLiteral("9.1.0"), QString());
    titled.version.clear();
    c.set(scaffoldTestUpdate, offeredUpdate(QStringLiteral("9.1.0"), QString()));
    advanceSeconds(1);
    m_shell.reset();
    // Passes the moment the offer was due with no controller there to receive it.
    advanceSeconds(5);

    MainScaffoldController &next = shell(c);
    c.invalidate(updateCheckProvider);
    advanceSeconds(5);
    EXPECT_FALSE(next.updatePending()) << "the version was announced once in this process";

    // No version: the title is the bare text.
    c.set(scaffoldTestUpdate, titled);
    // An answer without a version does not match the announced one, so it is offered after the
    // usual delay.
    advanceSeconds(3);
    ASSERT_TRUE(next.updatePending());
    EXPECT_EQ(next.updateTitle(), QStringLiteral("Update available"));
}

TEST_F(MainScaffoldTest, WithTheRealCheckEveryRefreshAnswersNothingAvailable)
{
    // Has to be set before shellScope, which decides there whether to replace the update check.
    m_realUpdateCheck = true;
    ProviderContainer &c = shellScope(true);
    MainScaffoldController &s = shell(c);
    QSignalSpy offers(&s, &MainScaffoldController::pendingUpdateChanged);
    for (int i = 0; i < 3; ++i) {
        // One full check period, so each round of the loop reads a new answer.
        advanceSeconds(7'200);
        const auto answer = c.read(updateCheckProvider);
        ASSERT_TRUE(answer.valueOrNull());
        EXPECT_FALSE(answer.valueOrNull()->available);
        EXPECT_TRUE(answer.valueOrNull()->version.isEmpty());
        EXPECT_EQ(answer.valueOrNull()->sizeBytes, 125'829'120);
    }
    // Leaving and returning makes the shell refresh at once, a second way to a new answer besides
    // the poll.
    s.setLifecycle(Lifecycle::Hidden);
    s.setLifecycle(Lifecycle::Resumed);
    // Longer than the 3 s delay, so an offer started by any of these answers would have come up by
    // now.
    advanceSeconds(5);
    EXPECT_EQ(offers.count(), 0);
    EXPECT_FALSE(s.updatePending());
}

} // namespace
} // namespace zv::test
