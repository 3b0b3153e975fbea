// The hub's category screen over overridden holders: the collection blocks and their view-all
// pills, the status blocks as the category fails and recovers, the Live Cams city blocks, what
// a card plays, and the page itself on a shown root navigator.

#include "features/hub/hub_category_controller.h"

#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "features/citycams/citycams_routes.h"
#include "features/hub/hub_cards.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_state.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"
#include "support/window_picture.h"
#include "widgets/vertical_openers.h"

#include <QQmlEngine>
#include <QQmlProperty>
#include <QTest>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv::test {
namespace {

// Ids and titles count from 1 while the screen's indexes count from 0: the item at index 4 is
// "v5", "Video 5". With n = 0 the list is empty.
QList<HubItem> hubVideosOf(int n, const QString &prefix = QStringLiteral("v"))
{
    QList<HubItem> items;
    for (int i = 1; i <= n; ++i)
        items.append(HubItem{prefix + QString::number(i), QStringLiteral("Video %1").arg(i), std::nullopt, 60 * i});
    return items;
}

// `items` and `count` are set apart on purpose, so that a collection can announce more than it
// delivers: (1, 12, 340) holds 12 videos and announces 340. The id goes into the video ids, so the
// fifth video of collection 7 is "c7-5" and can't be mistaken for one from another collection.
HubCollection hubCollectionOf(qint64 id, int items, int count)
{
    HubCollection c;
    c.id = id;
    c.title = QStringLiteral("Collection %1").arg(id);
    c.count = count;
    c.items = hubVideosOf(items, QStringLiteral("c%1-").arg(id));
    return c;
}

// The stills come before the live streams, so a screen that took the first cameras unfiltered
// would be caught: camsOf(3, 2) gives s1, s2, l1, l2, l3. The first letter of the id tells the two
// kinds apart in the checks.
QList<CityCam> camsOf(int live, int still)
{
    QList<CityCam> list;
    for (int i = 1; i <= still; ++i)
        list.append(CityCam{QStringLiteral("s%1").arg(i), QStringLiteral("Still %1").arg(i), QStringLiteral("https://cams.test/s%1.jpg").arg(i), {}, QStringLiteral("image")});
    for (int i = 1; i <= live; ++i)
        list.append(CityCam{QStringLiteral("l%1").arg(i), QStringLiteral("Live %1").arg(i), QStringLiteral("https://cams.test/l%1.jpg").arg(i), {}, QStringLiteral("youtube")});
    return list;
}

HubCat liveCamsCategory()
{
    return HubCat::of(HubCategory::liveCams);
}

// What the holders answer, changed by the tests; a change of `round` rebuilds the category, as
// its retry does.
struct CategoryServed
{
    QList<HubCollection> collections;
    bool failing = false;
    QList<CityCamCity> cities;
    // Looked up by city id. A city without an entry answers with a default CityCamSet, which is
    // how a test serves a city that has no cameras.
    QHash<QString, CityCamSet> camSets;
    // One entry for each call of the overridden player opener, in call order: the clip asked for
    // and the queue handed over with it.
    QList<std::pair<ArchiveClip, QList<ArchiveClip>>> played;
};

// Only a change of this number matters, never its value. A test first changes what is served and
// then sets a new round on the container.
const auto categoryRoundProvider = SettableProvider<int>(0);

class HubCategoryTest : public ::testing::Test
{
protected:
    // The holders capture the shared pointer, not the data, so what a test writes to m_served
    // after this point is what they answer on their next build. Each test therefore fills m_served
    // before it opens a screen.
    void SetUp() override
    {
        // QCoro moves from the lvalue that co_return names, so the holders answer copies.
        auto served = m_served;
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            hubCategoryProvider.overrideWith([served](Ref ref, QString) -> QCoro::Task<QList<HubCollection>> {
                // Watched before the failure check: a build that throws has then already tied
                // itself to the round, and a new round runs it again. With the watch after the
                // throw, a failed category would never hear of the retry.
                ref.watch(categoryRoundProvider);
                if (served->failing)
                    throw std::runtime_error("hub unreachable");
                QList copy = served->collections;
                co_return copy;
            }),
            camCitiesProvider.overrideWith([served](Ref ref) -> QCoro::Task<QList<CityCamCity>> {
                ref.watch(categoryRoundProvider);
                QList copy = served->cities;
                co_return copy;
            }),
            camsForCityProvider.overrideWith([served](Ref, QString id) -> QCoro::Task<CityCamSet> { CityCamSet set = served->camSets.value(id);
                co_return set; }),
            archivePlayerOpenerProvider.overrideWithValue(
                ArchivePlayerOpener([served](ProviderContainer &, const ArchiveClip &clip, const QList<ArchiveClip> &queue) -> NavRoute * {
                    // The call is recorded and no route is pushed, so playing a video leaves the
                    // navigator's depth as it was.
                    served->played.append({clip, queue});
                    return nullptr;
                })),
        });
    }

    // Returns once the status has left "loading", whether for blocks (an empty status), "failed"
    // or "empty". The reference is good until the next call, which replaces the controller. The
    // wait is an EXPECT because ASSERT can't be used in a function that returns a value.
    HubCategoryController &open(const HubCat &category)
    {
        m_controller = std::make_unique<HubCategoryController>();
        m_controller->setCategory(category);
        m_controller->attach(*m_container);
        EXPECT_TRUE(waitUntil([&] { return m_controller->status() != u"loading"; }));
        return *m_controller;
    }

    std::shared_ptr<CategoryServed> m_served = std::make_shared<CategoryServed>();
    // Declared before the controller, so it is destroyed after it: the controller is attached to
    // this container and must not outlive it.
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<HubCategoryController> m_controller;
};

TEST_F(HubCategoryTest, ShowsTheFirstTwentyCardsAndAPillOnlyWhenThereAreMore)
{
    // The cards stop at 20, and the pill names the larger of the two numbers: 25 videos with a
    // count of 0 give "View all 25", 30 with a count of 10 give "View all 30". 12 videos that
    // announce 340 get a pill although all 12 are shown. With 20 of 20 nothing is left to view, so
    // there is none.
    const struct
    {
        int items;
        int count;
        int cards;
        const char *pill; // nullptr: none
    } cases[] = {{12, 340, 12, "View all 340"}, {25, 0, 20, "View all 25"}, {20, 20, 20, nullptr}, {3, 0, 3, nullptr}, {30, 10, 20, "View all 30"}};
    for (const auto &c : cases)
        m_served->collections.append(hubCollectionOf(m_served->collections.size() + 1, c.items, c.count));
    // A collection without videos shows nothing.
    m_served->collections.insert(1, hubCollectionOf(99, 0, 40));

    HubCategoryController &screen = open(HubCat::of(HubCategory::comedy));
    EXPECT_EQ(screen.status(), QString());
    const QVariantList blocks = screen.collections();
    // The collection without videos was put in at index 1 and has to be gone entirely, although it
    // announces 40. Only then does block i belong to case i in the loop below.
    ASSERT_EQ(blocks.size(), std::size(cases));
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const QVariantMap block = blocks[i].toMap();
        EXPECT_EQ(block.value("cards").toList().size(), cases[i].cards) << i;
        EXPECT_EQ(block.value("viewAll").toBool(), cases[i].pill != nullptr) << i;
        if (cases[i].pill)
            EXPECT_EQ(block.value("viewAllLabel").toString(), QString::fromLatin1(cases[i].pill)) << i;
    }
}

TEST_F(HubCategoryTest, AVideoPlaysWithTheWholeCollectionQueued)
{
    m_served->collections = {hubCollectionOf(7, 25, 0)};
    HubCategoryController &screen = open(HubCat::of(HubCategory::crime));
    // Both indexes count from 0: the first block, its fifth card, hence "c7-5".
    screen.playVideo(0, 4);
    ASSERT_EQ(m_served->played.size(), 1);
    const auto &[clip, queue] = m_served->played.first();
    EXPECT_EQ(clip, archiveClipOf(QStringLiteral("c7-5"), QStringLiteral("Video 5")));
    // All 25, not only the 20 shown, the fifth among them.
    EXPECT_EQ(queue, hubItemClips(m_served->collections.first().items));
    EXPECT_EQ(clip.category, QString());
    EXPECT_EQ(clip.subtitle, QString());
}

TEST_F(HubCategoryTest, AFailedCategoryShowsCouldntLoadThenFillsInAfterTheRetry)
{
    // Set before the screen opens, because the holder reads it during its first build.
    m_served->failing = true;
    const HubCat category = HubCat::of(HubCategory::ufo);
    HubCategoryController &screen = open(category);
    EXPECT_EQ(screen.status(), QStringLiteral("failed"));
    EXPECT_EQ(screen.statusTitle(), QStringLiteral("Couldn't load"));
    EXPECT_EQ(screen.statusMessage(), category.title + " couldn't be reached. Trying again automatically.");
    EXPECT_TRUE(screen.collections().isEmpty());

    m_served->failing = false;
    m_served->collections = {hubCollectionOf(1, 5, 0)};
    // Comes last: this change runs the holder again, and it reads the failure flag and the
    // collections as they stand then. The screen isn't opened again; the same controller has to
    // pick up the new answer.
    m_container->set(categoryRoundProvider, 1);
    ASSERT_TRUE(waitUntil([&] { return screen.collections().size() == 1; }));
    EXPECT_EQ(screen.status(), QString());
}

TEST_F(HubCategoryTest, ACategoryWithoutCollectionsIsComingSoon)
{
    HubCat category = HubCat::of(HubCategory::documentaries);
    // Nothing was put into m_served, so the holder succeeds with an empty list. That has to read
    // differently from a failure, which has its own title and message.
    HubCategoryController &screen = open(category);
    EXPECT_EQ(screen.status(), QStringLiteral("empty"));
    EXPECT_EQ(screen.statusTitle(), QStringLiteral("Coming soon"));
    EXPECT_EQ(screen.statusMessage(),
              category.title + " is being built from official channels only. Shows will appear here as soon as they have been checked.");
}

TEST_F(HubCategoryTest, LiveCamsShowEachCitysLiveStreamsOnlyAndAPillOverTwenty)
{
    // One city for each case: Alpha mixes live and still cameras, Beta has more live ones than a
    // block shows, Gamma has stills only and Delta has no camera set at all. The last two get no
    // block, which leaves two.
    m_served->cities = {{"a", "Alpha", "X"}, {"b", "Beta", "Y"}, {"c", "Gamma", "Z"}, {"d", "Delta", "W"}};
    m_served->camSets["a"] = CityCamSet{camsOf(3, 2), QStringLiteral("Pictures: Alpha Cams"), false};
    m_served->camSets["b"] = CityCamSet{camsOf(21, 1), QString(), false};
    m_served->camSets["c"] = CityCamSet{camsOf(0, 4), QString(), false};
    HubCategoryController &screen = open(liveCamsCategory());
    // The cameras come from a holder of their own for each city, so the blocks are waited for
    // separately, after the status has settled.
    ASSERT_TRUE(waitUntil([&] { return screen.camRails().size() == 2; }));
    const QVariantMap alpha = screen.camRails()[0].toMap();
    const QVariantMap beta = screen.camRails()[1].toMap();
    EXPECT_EQ(alpha.value("name").toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(alpha.value("credit").toString(), QStringLiteral("Pictures: Alpha Cams"));
    EXPECT_EQ(alpha.value("cards").toList().size(), 3);
    EXPECT_FALSE(alpha.value("viewAll").toBool());
    for (const QVariant &card : alpha.value("cards").toList())
        EXPECT_TRUE(card.toMap().value("id").toString().startsWith('l')) << "a still camera shows";
    EXPECT_EQ(beta.value("cards").toList().size(), 20);
    EXPECT_TRUE(beta.value("viewAll").toBool());
    EXPECT_EQ(beta.value("viewAllLabel").toString(), QStringLiteral("View all 21"));
    // 600 px: rows of three, so 21 cameras would make seven rows; the block shows 20 of them.
    EXPECT_EQ(screen.columnsFor(600), 3);

    // The index counts the live streams, not the city's full list. Beta's list starts s1, l1, l2,
    // l3, so index 2 is l2 in the full list but l3 among the live streams, and l3 is what has to
    // play.
    screen.playCam(1, 2);
    ASSERT_EQ(m_served->played.size(), 1);
    EXPECT_EQ(m_served->played[0].first, archiveClipOf(QStringLiteral("l3"), QStringLiteral("Live 3")));
    EXPECT_EQ(m_served->played[0].second, hubCamClips(hubPlayableCams(m_served->camSets["b"].cams)));
    // The queue also holds the 21st stream, which has no card in the block.
    EXPECT_EQ(m_served->played[0].second.size(), 21);
}

TEST_F(HubCategoryTest, OnlyLiveCamsAsksForCities)
{
    m_served->cities = {{"a", "Alpha", "X"}};
    m_served->camSets["a"] = CityCamSet{camsOf(3, 0), QString(), false};
    HubCategoryController &screen = open(HubCat::of(HubCategory::comedy));
    EXPECT_TRUE(screen.camRails().isEmpty());
    // Empty blocks alone could also mean that the cities had not arrived yet. That the container
    // has no entry for them shows that this category never asked.
    EXPECT_FALSE(m_container->contains(camCitiesProvider));
}

TEST(HubCategoryColumns, TwoUnderFiveHundredThreeUnderEightHundredThenFive)
{
    // Both sides of each limit are tried: 499 and 500, 799 and 800. A limit belongs to the wider
    // layout.
    const std::pair<double, int> cases[] = {{320, 2}, {499, 2}, {500, 3}, {600, 3}, {799, 3}, {800, 5}, {1600, 5}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(hubColumnsFor(width), columns) << width;
}

TEST(HubPlayableCams, KeepsTheLiveStreamsInOrder)
{
    QList<CityCam> mixed = camsOf(2, 0);
    // The list is now l1, s1, l2, with "x" added at the end below. The still in the middle shows
    // that the order survives the filter, and "YouTube" shows that the kind is compared with its
    // case: only "youtube" counts.
    mixed.insert(1, camsOf(0, 1).first());
    mixed.append(CityCam{"x", "Odd", "https://cams.test/x.jpg", {}, "YouTube"});
    const QList<CityCam> live = hubPlayableCams(mixed);
    ASSERT_EQ(live.size(), 2);
    EXPECT_EQ(live[0].id, QStringLiteral("l1"));
    EXPECT_EQ(live[1].id, QStringLiteral("l2"));
}

// The pages themselves on a root navigator: the category screen shows its blocks, the
// cam group page its grid, and Back gives the focus back.
class HubCategoryPageTest : public HubCategoryTest
{
protected:
    void SetUp() override
    {
        // Comes first, since the root navigator is shown on the container made there.
        HubCategoryTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, *m_container, m_window, m_view, QStringLiteral("hub_category_page_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT in SetUp has failed, and then there may be no
        // navigator.
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
    }

    // A route gets its item some time after the push, so this waits for it. A null route or an
    // item that never comes gives nullptr, which callers check with ASSERT before they look inside
    // the page.
    QQuickItem *pageOn(NavRoute *route)
    {
        EXPECT_TRUE(route);
        if (!route || !waitUntil([&] { return route->item() != nullptr; }))
            return nullptr;
        return route->item();
    }

    // The named piece that holds the focus (the focused item or an ancestor), or "".
    QString focusedPiece() const
    {
        // Goes up through the visual parents until a known name turns up, so focus on an unnamed
        // inner item still counts for its card. Card names carry their index and are compared by
        // their beginning; the returned name is the full one, such as "hubVideoCard6".
        for (QQuickItem *at = m_window.activeFocusItem(); at; at = at->parentItem()) {
            const QString name = at->objectName();
            if (name.startsWith(u"hubVideoCard") || name.startsWith(u"hubCamCard") || name == u"hubViewAll"
                || name == u"hubCategoryBack")
                return name;
        }
        return {};
    }
    void press(Qt::Key key)
    {
        // The short spin lets work queued by the key, such as a focus change, run before the
        // caller looks.
        QTest::keyClick(&m_window, key);
        spin(10);
    }

    // Members go in reverse order, the view first, then the window and the engine. The container
    // belongs to the base class and outlives all of them.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(HubCategoryPageTest, TheScreenShowsBannerBlocksAndPillsAndBackHasTheFocus)
{
    m_served->collections = {hubCollectionOf(1, 12, 340), hubCollectionOf(2, 20, 20)};
    QQuickItem *page = pageOn(pushHubCategoryScreen(*m_container, HubCat::of(HubCategory::gameShows)));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return itemNamed(page, "hubCollection1") != nullptr; }));
    QQuickItem *first = itemNamed(page, "hubCollection0");
    QQuickItem *second = itemNamed(page, "hubCollection1");
    // Card names count from 0, so twelve cards end at hubVideoCard11 and hubVideoCard12 must not
    // exist.
    EXPECT_EQ(itemsNamed(first, "hubVideoCard11").size(), 1);
    EXPECT_EQ(itemsNamed(first, "hubVideoCard12").size(), 0);
    QQuickItem *pill = itemNamed(first, "hubViewAll");
    ASSERT_TRUE(pill);
    EXPECT_TRUE(pill->isVisible());
    EXPECT_EQ(itemNamed(first, "hubViewAllLabel")->property("text").toString(), QStringLiteral("View all 340"));
    // The second block has its pill item too, but hidden, so visibility is what is checked and not
    // existence.
    EXPECT_FALSE(itemNamed(second, "hubViewAll")->isVisible());
    // 800 px: rows of five.
    EXPECT_TRUE(itemNamed(first, "hubBlockRows")->isVisible());
    // With five in a row, card 5 is the first of the second row and lies straight below card 0, by
    // 162 px.
    EXPECT_EQ(itemNamed(first, "hubVideoCard5")->y(), itemNamed(first, "hubVideoCard0")->y() + 150 + 12);
    EXPECT_TRUE(itemNamed(page, "hubBannerFallback")->isVisible()) << "no banner picture ships";
    EXPECT_EQ(itemNamed(page, "hubBannerTitle")->property("text").toString(), QStringLiteral("Game Shows"));
    ASSERT_TRUE(waitUntil([&] { return itemNamed(page, "hubCategoryBack")->hasActiveFocus(); }));
}

TEST_F(HubCategoryPageTest, TheCamGroupPageListsEveryLiveStreamAndPlaysFromItsList)
{
    m_served->cities = {{"b", "Beta", "Y"}};
    m_served->camSets["b"] = CityCamSet{camsOf(21, 3), QString(), false};
    // This controller has no page of its own. It shares the container with the navigator, so
    // opening a group from it lands on the navigator on screen, and the page is then found through
    // the current route.
    HubCategoryController &screen = open(liveCamsCategory());
    ASSERT_TRUE(waitUntil([&] { return screen.camRails().size() == 1; }));
    screen.openCamGroup(0);
    QQuickItem *page = pageOn(m_nav->currentRoute());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->objectName(), QStringLiteral("hubCamGroupScreen"));
    EXPECT_EQ(itemNamed(page, "hubCamGroupTitle")->property("text").toString(), QStringLiteral("Beta"));
    EXPECT_EQ(itemNamed(page, "hubCamGroupCount")->property("text").toString(), QStringLiteral("21"));
    auto *grid = itemNamed(page, "hubCamGroupGrid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->property("count").toInt(), 21);
    EXPECT_LE(grid->property("tileWidth").toDouble(), 200.0);
    // The shape is fixed and the width follows the window: a tile 176 wide is 148 high.
    EXPECT_NEAR(grid->property("tileWidth").toDouble() / grid->property("tileHeight").toDouble(), 44.0 / 37.0, 1e-9);
    QObject *group = page->property("controller").value<QObject *>();
    ASSERT_TRUE(group);
    // Index 20 is the 21st stream, one that the category's block leaves out. The method is called
    // by name through the meta-object, so the controller's type isn't needed here.
    QMetaObject::invokeMethod(group, "play", Q_ARG(int, 20));
    ASSERT_EQ(m_served->played.size(), 1);
    EXPECT_EQ(m_served->played[0].first.id, QStringLiteral("l21"));
    EXPECT_EQ(m_served->played[0].second.size(), 21);
}

// By keys, in both layout directions: Down leaves Back for the first block, Left and Right
// walk the cards as they lie on screen, OK plays, and the pill's page returns the focus to it.
class HubCategoryKeysTest : public HubCategoryPageTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HubCategoryKeysTest, TheArrowsWalkTheBlocksAsTheyLieAndBackReturnsTheFocus)
{
    const bool mirrored = GetParam();
    // Set on the root view before the category page is pushed. Without childrenInherit the
    // mirroring would stop at the view and the page would run left to right in both cases. The
    // context is what lets the attached property be found by its name.
    QQmlProperty(m_view.get(), QStringLiteral("LayoutMirroring.childrenInherit"), qmlContext(m_view.get())).write(true);
    QQmlProperty(m_view.get(), QStringLiteral("LayoutMirroring.enabled"), qmlContext(m_view.get())).write(mirrored);
    m_served->collections = {hubCollectionOf(1, 12, 340)};
    m_window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    QQuickItem *page = pageOn(pushHubCategoryScreen(*m_container, HubCat::of(HubCategory::comedy)));
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return focusedPiece() == u"hubCategoryBack"; }));
    QQuickItem *first = itemNamed(page, "hubVideoCard0");
    QQuickItem *second = itemNamed(page, "hubVideoCard1");
    ASSERT_TRUE(first && second);
    // Comparing the order with `mirrored` covers both directions in one check: the second card
    // lies to the left of the first exactly when the layout is mirrored.
    EXPECT_EQ(second->mapToScene({}).x() < first->mapToScene({}).x(), mirrored) << "the cards run from the leading edge";
    // The title starts at the leading edge, the pill ends the line at the trailing one.
    QQuickItem *title = itemNamed(page, "hubBlockTitle");
    QQuickItem *pill = itemNamed(page, "hubViewAll");
    const double titleX = title->mapToScene({}).x();
    const double pillX = pill->mapToScene({}).x();
    EXPECT_EQ(pillX < titleX, mirrored);
    EXPECT_GE(titleX, 0.0);
    EXPECT_LE(titleX + title->width(), m_window.width());

    first->forceActiveFocus();
    ASSERT_EQ(focusedPiece(), QStringLiteral("hubVideoCard0"));
    // Towards the trailing side: Right in a left-to-right layout, Left in a mirrored one.
    press(mirrored ? Qt::Key_Left : Qt::Key_Right);
    EXPECT_EQ(focusedPiece(), QStringLiteral("hubVideoCard1"));
    // One row down is five cards on: from card 1 to card 6, whose video is the seventh, "c1-7".
    press(Qt::Key_Down);
    EXPECT_EQ(focusedPiece(), QStringLiteral("hubVideoCard6"));
    press(Qt::Key_Return);
    ASSERT_EQ(m_served->played.size(), 1);
    EXPECT_EQ(m_served->played[0].first.id, QStringLiteral("c1-7"));
    // How many stops lie between the card and Back is left open. The loop ends at Back, and the
    // limit of four keeps it finite if the focus gets stuck.
    for (int i = 0; i < 4 && focusedPiece() != u"hubCategoryBack"; ++i)
        press(Qt::Key_Up);
    EXPECT_EQ(focusedPiece(), QStringLiteral("hubCategoryBack"));

    pill->forceActiveFocus();
    press(Qt::Key_Return);
    // The first page, the category and the collection. The video played above added nothing,
    // because the overridden opener pushes no route.
    ASSERT_EQ(m_nav->depth(), 3);
    QQuickItem *collection = pageOn(m_nav->currentRoute());
    ASSERT_TRUE(collection);
    EXPECT_EQ(collection->objectName(), QStringLiteral("hubCollectionScreen"));
    // The announced number is passed on, not the 12 videos that were delivered.
    EXPECT_EQ(collection->property("count").toInt(), 340);
    m_nav->pop();
    ASSERT_TRUE(waitUntil([&] { return focusedPiece() == u"hubViewAll"; })) << focusedPiece().toStdString();
    // The ring's fade has run.
    spin(300);
    keepWindowPicture(m_window, mirrored ? QStringLiteral("hub_category_keys_rtl.png") : QStringLiteral("hub_category_keys.png"));
}

INSTANTIATE_TEST_SUITE_P(Directions, HubCategoryKeysTest, ::testing::Bool(),
                         [](const auto &info) { return info.param ? std::string("Mirrored") : std::string("LeftToRight"); });

} // namespace
} // namespace zv::test
