// The hub's collection screen: its count text and trailing cell over every page state, the
// queue a tile plays, and the page on a shown root navigator.

#include "features/hub/hub_collection_controller.h"

#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "features/hub/hub_cards.h"
#include "features/hub/hub_pages.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The total is shown just while fewer items are loaded than it names: 37 of 120 reads "37 of 120",
// but a count of 0 or one already passed leaves the loaded number alone, so 130 loaded against 120
// reads "130".
TEST(HubCollectionCount, ReadsLoadedOfCountOnlyWhileFewerAreLoaded)
{
    const struct
    {
        qsizetype loaded;
        int count;
        const char *text;
    } cases[] = {{37, 120, "37 of 120"}, {37, 0, "37"}, {0, 120, "0 of 120"}, {0, 0, "0"}, {120, 120, "120"}, {130, 120, "130"}};
    for (const auto &c : cases)
        EXPECT_EQ(hubCollectionCountText(c.loaded, c.count), QString::fromLatin1(c.text)) << c.loaded << " " << c.count;
}

// The last flag of a page gives "retry" and the one before it "progress", with or without items
// loaded. The first flag gives an empty name, which stands for no trailing cell.
TEST(HubCollectionTrailing, RetryAfterAFailureProgressWhileMoreMayComeNothingAtTheEnd)
{
    const QList<HubItem> some{HubItem{"a", "A", std::nullopt, 0}};
    const struct
    {
        HubCollectionPage page;
        const char *cell;
    } cases[] = {
        {HubCollectionPage{{}, false, true, false}, "progress"},
        {HubCollectionPage{{}, false, false, true}, "retry"},
        {HubCollectionPage{some, false, false, true}, "retry"},
        {HubCollectionPage{some, false, true, false}, "progress"},
        {HubCollectionPage{some, true, false, false}, ""},
        {HubCollectionPage{{}, true, false, false}, ""},
    };
    // The row's index is printed on a failure, since two rows can expect the same cell name.
    for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i)
        EXPECT_EQ(hubCollectionTrailing(cases[i].page), QString::fromLatin1(cases[i].cell)) << i;
}

TEST(HubCollectionQueue, ATilePlaysWithEveryOtherLoadedItemInOrder)
{
    QList<HubItem> items;
    // "b" occurs twice with one title, so the test can tell leaving out by id from leaving out by
    // position.
    for (const char *id : {"a", "b", "c", "b", "d"})
        items.append(HubItem{QString::fromLatin1(id), QStringLiteral("Title ") + QLatin1String(id), std::nullopt, 0});
    // hubItemClips takes the activated id by pointer, so the id has to be a named string that
    // lives through the call.
    const QString first = QStringLiteral("a");
    EXPECT_EQ(hubItemClips(items, &first),
              (QList<ArchiveClip>{archiveClipOf("b", "Title b"), archiveClipOf("c", "Title c"), archiveClipOf("b", "Title b"),
                                  archiveClipOf("d", "Title d")}));
    // Every item of the activated id is left out.
    const QString shared = QStringLiteral("b");
    EXPECT_EQ(hubItemClips(items, &shared),
              (QList<ArchiveClip>{archiveClipOf("a", "Title a"), archiveClipOf("c", "Title c"), archiveClipOf("d", "Title d")}));
}

class HubCollectionPageTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body but still run TearDown, which is why
    // TearDown checks m_nav for null.
    void SetUp() override
    {
        QString error;
        m_nav = showRootNavigator(m_engine, m_container, m_window, m_view, QStringLiteral("hub_collection_page_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    // Pages are popped first and the view released last, all while the engine, window and
    // container members still exist.
    void TearDown() override
    {
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
    }

    // Members are destroyed in reverse order of declaration, so the container declared first
    // outlives the engine, the window and the view.
    ProviderContainer m_container;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(HubCollectionPageTest, TheHeaderShowsTitleAndCountAndBackHasTheFocus)
{
    NavRoute *route = pushHubCollectionScreen(m_container, 42, QStringLiteral("Night Drives"), 120);
    ASSERT_TRUE(route);
    // The page item may not exist yet when the push returns, so the lookups by name wait for it.
    ASSERT_TRUE(waitUntil([&] { return route->item() != nullptr; }));
    QQuickItem *page = route->item();
    EXPECT_EQ(itemNamed(page, "hubCollectionTitle")->property("text").toString(), QStringLiteral("Night Drives"));
    // Nothing is loaded yet, so the 120 comes from the push itself and the text follows the
    // "loaded of count" form.
    EXPECT_EQ(itemNamed(page, "hubCollectionCount")->property("text").toString(), QStringLiteral("0 of 120"));
    auto *controller = qobject_cast<HubCollectionController *>(page->property("controller").value<QObject *>());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->collectionId(), 42);
    EXPECT_EQ(controller->count(), 120);
    // Focus may arrive some event turns after the item, hence a wait instead of a plain check.
    ASSERT_TRUE(waitUntil([&] { return itemNamed(page, "hubCollectionBack")->hasActiveFocus(); }));
    m_nav->pop();
    EXPECT_EQ(m_nav->depth(), 1);
}

} // namespace
} // namespace zv::test
