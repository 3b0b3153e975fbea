/*
 * Checks a stack of routes: how routes are pushed, what may stop or take over an attempt to go
 * back, and who is told when a route is covered, uncovered or ended. A back attempt goes to the
 * newest dialog first, then to the guards of the top route, and only then pops a route, never the
 * first one. Results travel through ended(), whose waiters resume from the event loop, so tests
 * use runTask to let them finish. Observers and the native back channel follow only the navigator
 * marked as root, and tests that set that mark take it back at the end.
 */
#include "core/navigation/navigator.h"

#include "core/channels/method_channel.h"
#include "core/navigation/back_bridge.h"
#include "support/run_task.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zv::test {
namespace {

// Stands in for a modal dialog registered with the navigator.
class FakeDialog : public QObject
{
    Q_OBJECT
public:
    int closes = 0;
    // Invokable, so that it can be called by name on a plain QObject. It only counts and does not
    // take the dialog off the navigator's list.
    Q_INVOKABLE void close() { ++closes; }
};

// Records what its route heard.
struct Listener : RouteAware
{
    std::vector<QString> heard;
    void didPushNext() override { heard.push_back(QStringLiteral("pushNext")); }
    void didPopNext() override { heard.push_back(QStringLiteral("popNext")); }
};

// A navigator whose routes get plain items, as the QML view would make them.
class NavigatorTest : public ::testing::Test
{
protected:
    // Gives the route its item at once, since guards are placed under that item to belong to the
    // route.
    NavRoute *push(const char *name)
    {
        NavRoute *route = m_nav.push(QString::fromLatin1(name));
        auto item = std::make_unique<QQuickItem>();
        route->setItem(item.get());
        m_items.push_back(std::move(item));
        return route;
    }

    Navigator m_nav;
    // Owns the items until the test ends, including those of routes popped long before.
    std::vector<std::unique_ptr<QQuickItem>> m_items;
};

TEST_F(NavigatorTest, TheFirstRouteStaysAndPopToFirstLeavesOnlyIt)
{
    NavRoute *first = push("home");
    EXPECT_FALSE(m_nav.pop());
    EXPECT_FALSE(m_nav.maybePop()) << "nothing refused and nothing to pop: the attempt bubbles";
    push("settings");
    push("detail");
    EXPECT_EQ(m_nav.depth(), 3);
    // True means that the attempt was used up here, by a pop, a refusal or a closed dialog; false
    // passes it on to whoever asked.
    EXPECT_TRUE(m_nav.maybePop());
    EXPECT_EQ(m_nav.depth(), 2);
    push("player");
    m_nav.popToFirst();
    EXPECT_EQ(m_nav.depth(), 1);
    EXPECT_EQ(m_nav.currentRoute(), first);
    EXPECT_TRUE(first->isCurrent());
    EXPECT_TRUE(first->isFirst());
}

TEST_F(NavigatorTest, AGuardOfTheTopRouteRefusesAndHearsOfTheAttemptEvenOnTheFirstRoute)
{
    NavRoute *home = push("home");
    PopGuard guard;
    // The guard sits two levels under the route's item, so its route has to be found by going up
    // through the parent items.
    QQuickItem inner(home->item());
    guard.setParentItem(&inner);
    guard.setCanPop(false);
    int refused = 0;
    QObject::connect(&guard, &PopGuard::popRefused, [&] { ++refused; });

    // Only the first route is there and nothing is popped, yet the answer is true, because the
    // refusal used up the attempt.
    EXPECT_TRUE(m_nav.maybePop());
    EXPECT_EQ(refused, 1);

    // A guard below the top route does not stop the page above it.
    push("settings");
    EXPECT_TRUE(m_nav.maybePop());
    EXPECT_EQ(m_nav.depth(), 1);
    EXPECT_EQ(refused, 1);

    guard.setCanPop(true);
    // With the guard lifted nothing refuses and nothing can be popped, so the attempt bubbles and
    // no refusal is counted.
    EXPECT_FALSE(m_nav.maybePop());
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(m_nav.routeOf(&guard), home);
}

TEST_F(NavigatorTest, BackClosesTheNewestDialogBeforeAnyRoute)
{
    push("home");
    push("settings");
    FakeDialog older;
    FakeDialog newer;
    m_nav.addDialog(&older);
    m_nav.addDialog(&newer);
    EXPECT_TRUE(m_nav.maybePop());
    EXPECT_EQ(newer.closes, 1);
    EXPECT_EQ(m_nav.depth(), 2);
    m_nav.removeDialog(&older);
    // The older dialog was removed by hand, and the newer one left the list when it was closed, so
    // this attempt reaches the route and the depth goes from 2 to 1.
    EXPECT_TRUE(m_nav.maybePop());
    EXPECT_EQ(older.closes, 0);
    EXPECT_EQ(m_nav.depth(), 1);
}

TEST_F(NavigatorTest, TheRootNavigatorTellsTheSubscribersOfTheRouteBelow)
{
    m_nav.setRoot(true);
    NavRoute *home = push("home");
    Listener shell;
    Listener other;
    appRouteObserver().subscribe(home, &shell);
    NavRoute *settings = push("settings");
    appRouteObserver().subscribe(settings, &other);
    push("detail");
    // Takes out detail and then settings. The route settings still hears popNext when detail goes,
    // before it leaves itself; home hears it only once, when settings goes. Likewise the push of
    // detail was told to settings and not to home.
    m_nav.popToFirst();
    EXPECT_EQ(shell.heard, (std::vector<QString>{QStringLiteral("pushNext"), QStringLiteral("popNext")}));
    EXPECT_EQ(other.heard, (std::vector<QString>{QStringLiteral("pushNext"), QStringLiteral("popNext")}));
    EXPECT_EQ(appRouteObserver().subscriberCount(settings), 0) << "subscribers go with their route";

    // Another navigator is not the root one: its changes are nobody's business.
    Navigator nested;
    NavRoute *page = nested.push(QStringLiteral("page"));
    Listener inner;
    appRouteObserver().subscribe(page, &inner);
    nested.push(QStringLiteral("sub"));
    EXPECT_TRUE(inner.heard.empty());
    // The listeners are locals and die before m_nav does, so the root mark is taken back first:
    // changes in a navigator that is not root are not reported.
    m_nav.setRoot(false);
}

TEST_F(NavigatorTest, NativeBackPopsTheRootNavigatorOnlyWhenItCan)
{
    m_nav.setRoot(true);
    BackBridge::install();
    const MethodChannel player(BackBridge::kChannel, MethodChannel::End::Host);
    NavRoute *home = push("home");
    PopGuard shellGuard;
    shellGuard.setParentItem(home->item());
    // The guard makes an attempt visible. maybePop() would ask it and raise the count even on the
    // first route, so a count of 0 shows that the native back did not get that far.
    shellGuard.setCanPop(false);
    int refused = 0;
    QObject::connect(&shellGuard, &PopGuard::popRefused, [&] { ++refused; });

    EXPECT_FALSE(runTask(player.invokeMethod(QStringLiteral("back"))).isValid());
    EXPECT_EQ(refused, 0) << "with only the first route a native back does nothing";

    push("settings");
    runTask(player.invokeMethod(QStringLiteral("back")));
    EXPECT_EQ(m_nav.depth(), 1);
    push("settings");
    // Another method on the same channel gets an empty answer and leaves the stack alone.
    EXPECT_FALSE(runTask(player.invokeMethod(QStringLiteral("seek"), 3)).isValid());
    EXPECT_EQ(m_nav.depth(), 2);
    m_nav.setRoot(false);
}

TEST_F(NavigatorTest, EveryWayOutEndsTheRouteAndOnlyPopWithGivesAResult)
{
    const struct
    {
        const char *how;
        std::function<void(Navigator &, NavRoute *)> leave;
        // The optional keeps two cases apart: nullopt is a route that ended without a result,
        // while a held but invalid QVariant is a result that popWith gave as empty.
        std::optional<QVariant> result;
    } cases[] = {
        {"popWith", [](Navigator &nav, NavRoute *) { EXPECT_TRUE(nav.popWith(QStringLiteral("channel 7"))); }, QVariant(QStringLiteral("channel 7"))},
        {"popWith an empty value", [](Navigator &nav, NavRoute *) { nav.popWith(QVariant()); }, QVariant()},
        {"pop", [](Navigator &nav, NavRoute *) { nav.pop(); }, std::nullopt},
        {"maybePop", [](Navigator &nav, NavRoute *) { nav.maybePop(); }, std::nullopt},
        {"popToFirst", [](Navigator &nav, NavRoute *) { nav.popToFirst(); }, std::nullopt},
        {"deleted on the stack", [](Navigator &, NavRoute *route) { delete route; }, std::nullopt},
    };
    push("home");
    for (const auto &t : cases) {
        SCOPED_TRACE(t.how);
        push("below");
        NavRoute *route = push("player");
        // Asked for before leaving, because the last case deletes the route, after which it could
        // not be asked.
        auto waiting = route->ended();
        t.leave(m_nav, route);
        EXPECT_FALSE(waiting.isReady()) << "waiters resume from the event loop, not inside the pop";
        EXPECT_EQ(runTask(std::move(waiting)), t.result);
        // Removes "below", which stays behind when only the top route goes, so that each case
        // starts from home alone.
        m_nav.popToFirst();
        EXPECT_EQ(m_nav.depth(), 1);
    }
}

TEST_F(NavigatorTest, AnEndedRouteAnswersAtOnceWithTheKeptResult)
{
    push("home");
    // A QPointer turns null when its object is deleted, so the check after popWith shows that a
    // popped route is still alive at that moment and can be asked for its result.
    QPointer<NavRoute> route = push("player");
    EXPECT_FALSE(route->hasEnded());
    EXPECT_TRUE(m_nav.popWith(7));
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->hasEnded());
    auto late = route->ended();
    EXPECT_TRUE(late.isReady());
    EXPECT_EQ(runTask(std::move(late)), QVariant(7));
    EXPECT_FALSE(m_nav.popWith(8)) << "the first route is never popped, not even with a result";
}

TEST_F(NavigatorTest, ARouteHearsItsOwnCloseBeginBeforeTheViewTakesItDown)
{
    push("home");
    NavRoute *lower = push("settings");
    NavRoute *upper = push("player");
    std::vector<QString> heard;
    // Both routes report to one list, which also records routePopped, so the order between the two
    // signals can be compared. When closing arrives the route is already off the stack: of three
    // routes, the depth reads 2 and the route is no longer current.
    for (NavRoute *route : {lower, upper})
        QObject::connect(route, &NavRoute::closing, [&heard, route, this] {
            heard.push_back(QStringLiteral("closing %1, depth %2, current %3")
                                .arg(route->page().toString())
                                .arg(m_nav.depth())
                                .arg(route->isCurrent()));
        });
    QObject::connect(&m_nav, &Navigator::routePopped,
                     [&heard](NavRoute *route) { heard.push_back(QStringLiteral("popped ") + route->page().toString()); });
    m_nav.popWith(1);
    m_nav.pop();
    EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("closing player, depth 2, current 0"), QStringLiteral("popped player"),
                                           QStringLiteral("closing settings, depth 1, current 0"), QStringLiteral("popped settings")}));
}

TEST(NavigatorLifetime, RoutesOfADestroyedNavigatorEndWithoutAResult)
{
    auto nav = std::make_unique<Navigator>();
    nav->push(QStringLiteral("home"));
    NavRoute *player = nav->push(QStringLiteral("player"));
    // Both waits are taken while the navigator exists, since its routes go with it. They must
    // still complete afterwards, or code waiting for a route would hang.
    auto first = nav->routes().first()->ended();
    auto top = player->ended();
    nav.reset();
    EXPECT_EQ(runTask(std::move(top)), std::nullopt);
    EXPECT_EQ(runTask(std::move(first)), std::nullopt) << "the first route ends too";
}

TEST(NavTransition, TheQmlFormGivesAFadeAndAnythingElseThePlatformsOwn)
{
    Navigator nav;
    NavRoute *plain = nav.push(QStringLiteral("home"));
    EXPECT_EQ(plain->transitionKind(), QStringLiteral("platform"));
    EXPECT_EQ(plain->transition(), NavTransition());

    // The form QML passes: plain values in a map, with the barrier colour given by name and turned
    // into a QColor.
    const QVariantMap fade{{QStringLiteral("kind"), QStringLiteral("fade")},
                           {QStringLiteral("enterMs"), 220},
                           {QStringLiteral("exitMs"), 160},
                           {QStringLiteral("barrier"), QStringLiteral("black")}};
    NavRoute *player = nav.push(QStringLiteral("player"), {}, fade);
    EXPECT_EQ(player->transition(), NavTransition::fade(220, 160, Qt::black));
    EXPECT_EQ(player->transitionKind(), QStringLiteral("fade"));
    EXPECT_EQ(player->property("enterMs").toInt(), 220) << "the view reads the route's properties";
    EXPECT_EQ(player->property("exitMs").toInt(), 160);
    EXPECT_EQ(player->property("barrierColor").value<QColor>(), QColor(Qt::black));

    // An unknown kind gives the default transition as a whole; the 300 ms that came with it are
    // dropped as well.
    EXPECT_EQ(NavTransition::fromMap({{QStringLiteral("kind"), QStringLiteral("slide")}, {QStringLiteral("enterMs"), 300}}), NavTransition());
    // The -5 becomes 0, and the missing exit time is 0 too. The missing barrier gives an invalid
    // QColor, which is not the same as black.
    EXPECT_EQ(NavTransition::fromMap({{QStringLiteral("kind"), QStringLiteral("fade")}, {QStringLiteral("enterMs"), -5}}),
              NavTransition::fade(0, 0, QColor()))
        << "negative times are none, no barrier named is none";
}

} // namespace
} // namespace zv::test

#include "navigator_test.moc"
