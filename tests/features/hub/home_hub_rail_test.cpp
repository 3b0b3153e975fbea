// One free-hub rail of the home screen over overridden holders: nothing while it has no
// videos, the view-all tile only for a known category, what a card plays and what the tile
// opens.

#include "features/hub/home_hub_rail_controller.h"

#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "features/hub/hub_rails.h"
#include "features/hub/hub_state.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"
#include "widgets/vertical_openers.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv::test {
namespace {

// The holders and the test share this one object, so a test changes what the next run of a holder
// answers by writing to it.
struct RailServed
{
    QList<HubItem> items;
    bool failing = false;
    QList<HubCat> categories = hubBuiltInCats();
    // One entry for each opened player: the clip to play and the clips queued with it.
    QList<std::pair<ArchiveClip, QList<ArchiveClip>>> played;
};

// Both holders watch this number. A change in the served data goes unnoticed until a test sets a
// new round, which makes them run again.
const auto railRoundProvider = SettableProvider<int>(0);

QList<HubItem> railItems(int n)
{
    QList<HubItem> items;
    // Ids count from 1 while cards count from 0, so card 2 is "clip3".
    for (int i = 1; i <= n; ++i)
        items.append(HubItem{QStringLiteral("clip%1").arg(i), QStringLiteral("Clip %1").arg(i), QStringLiteral("https://img.test/%1.jpg").arg(i), 0});
    return items;
}

class HomeHubRailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // QCoro moves from the lvalue that co_return names, so the holders answer copies.
        auto served = m_served;
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            homeHubRailProvider.overrideWith([served](Ref ref, QString) -> QCoro::Task<QList<HubItem>> {
                // Watched before the throw, so a run that fails still depends on the round. The
                // slug is ignored: whichever rail asks gets the same items.
                ref.watch(railRoundProvider);
                if (served->failing)
                    throw std::runtime_error("hub unreachable");
                QList copy = served->items;
                co_return copy;
            }),
            hubCategoriesProvider.overrideWith([served](Ref ref) -> QCoro::Task<QList<HubCat>> {
                ref.watch(railRoundProvider);
                QList copy = served->categories;
                co_return copy;
            }),
            archivePlayerOpenerProvider.overrideWithValue(
                ArchivePlayerOpener([served](ProviderContainer &, const ArchiveClip &clip, const QList<ArchiveClip> &queue) -> NavRoute * {
                    // The call is recorded and no page is opened, which lets a test check what
                    // would play without a player.
                    served->played.append({clip, queue});
                    return nullptr;
                })),
        });
    }

    HomeHubRailController &rail(const QString &slug)
    {
        // The controller of an earlier call is destroyed here, so a reference kept from that call
        // must not be used again. The slug is set before attaching, so the first read is already
        // for the right rail.
        m_rail = std::make_unique<HomeHubRailController>();
        m_rail->setSlug(slug);
        m_rail->attach(*m_container);
        spin(20);
        return *m_rail;
    }

    std::shared_ptr<RailServed> m_served = std::make_shared<RailServed>();
    std::unique_ptr<ProviderContainer> m_container;
    // Declared after the container, so the controller it is attached to goes away before the
    // container does.
    std::unique_ptr<HomeHubRailController> m_rail;
};

TEST_F(HomeHubRailTest, FreeMoviesGetsItsViewAllOnlyOnceTheServiceListsIt)
{
    m_served->items = railItems(4);
    HomeHubRailController &freeMovies = rail(QStringLiteral("free_movies"));
    ASSERT_TRUE(waitUntil([&] { return freeMovies.cards().size() == 4; }));
    EXPECT_FALSE(freeMovies.hasViewAll());

    // A category the service alone knows: it starts as a copy of the comedy entry, takes another
    // slug and loses its built-in mark, leaving the slug as the link to the rail.
    HubCat listed = HubCat::of(HubCategory::comedy);
    listed.slug = QStringLiteral("free_movies");
    listed.title = QStringLiteral("Free Movies");
    listed.builtIn.reset();
    m_served->categories.append(listed);
    // The cards were already there without the tile. This second run of the holders is what brings
    // the new category to the attached controller.
    m_container->set(railRoundProvider, 1);
    ASSERT_TRUE(waitUntil([&] { return freeMovies.hasViewAll(); }));
}

TEST_F(HomeHubRailTest, ABuiltInSlugHasItsViewAllWithoutTheService)
{
    m_served->items = railItems(2);
    // With not even the built-in categories served, the tile can come only from the slug being
    // known as built in.
    m_served->categories.clear();
    HomeHubRailController &crime = rail(QStringLiteral("crime"));
    ASSERT_TRUE(waitUntil([&] { return crime.cards().size() == 2; }));
    EXPECT_TRUE(crime.hasViewAll());
}

TEST_F(HomeHubRailTest, NothingShowsWhileTheRailIsEmptyOrFailed)
{
    const struct
    {
        const char *what;
        int items;
        bool failing;
    } cases[] = {{"empty", 0, false}, {"failed", 5, true}};
    for (const auto &c : cases) {
        m_served->items = railItems(c.items);
        m_served->failing = c.failing;
        HomeHubRailController &kids = rail(QStringLiteral("kids"));
        // A fixed wait, because cards that must not appear give no event to wait for.
        spin(30);
        EXPECT_TRUE(kids.cards().isEmpty()) << c.what;
    }
}

TEST_F(HomeHubRailTest, TheThirdCardPlaysWithTheOtherNineInRailOrder)
{
    m_served->items = railItems(10);
    HomeHubRailController &gameShows = rail(QStringLiteral("game_shows"));
    ASSERT_TRUE(waitUntil([&] { return gameShows.cards().size() == 10; }));
    gameShows.play(2);
    ASSERT_EQ(m_served->played.size(), 1);
    EXPECT_EQ(m_served->played[0].first, archiveClipOf(QStringLiteral("clip3"), QStringLiteral("Clip 3")));
    QList<ArchiveClip> others;
    // The queue is the rest of the rail from its start, with only the played clip left out. It
    // does not begin after the played card: "clip1" and "clip2" stay in front of "clip4".
    for (int i : {1, 2, 4, 5, 6, 7, 8, 9, 10})
        others.append(archiveClipOf(QStringLiteral("clip%1").arg(i), QStringLiteral("Clip %1").arg(i)));
    EXPECT_EQ(m_served->played[0].second, others);
}

// The tile opens the category screen directly, news included.
TEST_F(HomeHubRailTest, TheViewAllTileOpensTheCategoryScreenEvenForNews)
{
    // Declared before the window and the view, so the engine is destroyed last of the three.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    QString error;
    Navigator *nav = showRootNavigator(engine, *m_container, window, view, QStringLiteral("home_hub_rail_test"), &error);
    ASSERT_TRUE(nav) << error.toStdString();
    m_served->items = railItems(3);
    HomeHubRailController &news = rail(QStringLiteral("news"));
    ASSERT_TRUE(waitUntil([&] { return news.hasViewAll() && news.cards().size() == 3; }));
    news.viewAll();
    // The route is on the stack as soon as viewAll() returns, but its page may be made later,
    // hence the separate wait for the item.
    ASSERT_EQ(nav->depth(), 2);
    ASSERT_TRUE(waitUntil([&] { return nav->currentRoute()->item() != nullptr; }));
    QQuickItem *page = nav->currentRoute()->item();
    EXPECT_EQ(page->objectName(), QStringLiteral("hubCategoryScreen"));
    EXPECT_EQ(page->property("category").value<HubCat>().slug, QStringLiteral("news"));
    // The page is popped and the loop turned while the engine, window and view still exist, since
    // these locals go at the end of the test.
    nav->popToFirst();
    spin(20);
}

// The rail as the home screen shows it: no height without videos, the belt of cards with its
// view-all tile once the category is known, and OK on a card plays it.
TEST_F(HomeHubRailTest, TheRailTakesNoRoomUntilItHasVideosAndPlaysTheCardOkIsPressedOn)
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    QString error;
    Navigator *nav = showRootNavigator(engine, *m_container, window, view, QStringLiteral("home_hub_rail_view_test"), &error);
    ASSERT_TRUE(nav) << error.toStdString();
    // The key press further down goes to whichever item holds the active focus, and a window that
    // is not active has none.
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QQmlComponent page(&engine);
    page.setData("import QtQuick\nimport ZelvoView\n"
                 "FocusScope { focus: true\n"
                 "  HomeHubRail { objectName: \"rail\"; width: 800; slug: \"free_movies\"; title: \"Free Movies\"; focus: true } }",
                 QUrl(QStringLiteral("qrc:/home_hub_rail_view_test.qml")));
    ASSERT_TRUE(page.isReady()) << page.errorString().toStdString();
    NavRoute *route = nav->push(QVariant::fromValue<QObject *>(&page));
    ASSERT_TRUE(waitUntil([&] { return route->item() != nullptr; }));
    QQuickItem *rail = itemNamed(route->item(), "rail");
    ASSERT_TRUE(rail);
    // Time for the first, empty answer to arrive, so the zero height is checked on a rail that has
    // been served.
    spin(30);
    EXPECT_EQ(rail->height(), 0.0) << "nothing to show yet";
    EXPECT_FALSE(rail->property("hasContent").toBool());

    m_served->items = railItems(10);
    m_container->set(railRoundProvider, 1);
    ASSERT_TRUE(waitUntil([&] { return rail->property("hasContent").toBool(); }));
    EXPECT_GT(rail->height(), 150.0);
    EXPECT_EQ(itemNamed(rail, "beltTitle")->property("text").toString(), QStringLiteral("Free Movies"));
    // The videos alone do not bring the tile: "free_movies" is not among the built-in categories
    // served so far.
    EXPECT_FALSE(itemNamed(rail, "homeHubBelt")->property("hasViewAll").toBool());
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (card = itemNamed(rail, "homeHubCard2")) != nullptr; }));
    EXPECT_EQ(card->width(), 210.0);

    // Listed by the service now: the tile ends the belt.
    HubCat listed = HubCat::of(HubCategory::comedy);
    listed.slug = QStringLiteral("free_movies");
    listed.builtIn.reset();
    m_served->categories.append(listed);
    // A new number again, since the round already stands at 1.
    m_container->set(railRoundProvider, 2);
    ASSERT_TRUE(waitUntil([&] { return itemNamed(rail, "homeHubBelt")->property("hasViewAll").toBool(); }));

    // The belt's cells are made anew for the longer row.
    ASSERT_TRUE(waitUntil([&] { return (card = itemNamed(rail, "homeHubCard2")) != nullptr; }));
    // The card is looked up again just before this, because the pointer from the shorter belt may
    // belong to a cell that no longer exists.
    card->forceActiveFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    ASSERT_EQ(m_served->played.size(), 1);
    EXPECT_EQ(m_served->played[0].first.id, QStringLiteral("clip3"));
    // Ten videos less the one that plays.
    EXPECT_EQ(m_served->played[0].second.size(), 9);
    nav->popToFirst();
    spin(20);
}

} // namespace
} // namespace zv::test
