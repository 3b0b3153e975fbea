#include "core/navigation/navigator.h"

#include "core/channels/method_channel.h"
#include "core/navigation/back_bridge.h"
#include "support/run_task.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zv::test {
namespace {

// Stands in for a modal dialog registered with the navigator.
class FakeDialog : public QObject
{
    Q_OBJECT
public:
    int closes = 0;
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
    NavRoute *push(const char *name)
    {
        NavRoute *route = m_nav.push(QString::fromLatin1(name));
        auto item = std::make_unique<QQuickItem>();
        route->setItem(item.get());
        m_items.push_back(std::move(item));
        return route;
    }

    Navigator m_nav;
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
    QQuickItem inner(home->item());
    guard.setParentItem(&inner);
    guard.setCanPop(false);
    int refused = 0;
    QObject::connect(&guard, &PopGuard::popRefused, [&] { ++refused; });

    EXPECT_TRUE(m_nav.maybePop());
    EXPECT_EQ(refused, 1);

    // A guard below the top route does not stop the page above it.
    push("settings");
    EXPECT_TRUE(m_nav.maybePop());
    EXPECT_EQ(m_nav.depth(), 1);
    EXPECT_EQ(refused, 1);

    guard.setCanPop(true);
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
    shellGuard.setCanPop(false);
    int refused = 0;
    QObject::connect(&shellGuard, &PopGuard::popRefused, [&] { ++refused; });

    EXPECT_FALSE(runTask(player.invokeMethod(QStringLiteral("back"))).isValid());
    EXPECT_EQ(refused, 0) << "with only the first route a native back does nothing";

    push("settings");
    runTask(player.invokeMethod(QStringLiteral("back")));
    EXPECT_EQ(m_nav.depth(), 1);
    push("settings");
    EXPECT_FALSE(runTask(player.invokeMethod(QStringLiteral("seek"), 3)).isValid());
    EXPECT_EQ(m_nav.depth(), 2);
    m_nav.setRoot(false);
}

} // namespace
} // namespace zv::test

#include "navigator_test.moc"
