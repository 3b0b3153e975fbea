// Paging the collection screen against the maker-service stand-in's hub.php over loopback.

#include "features/hub/hub_collection_controller.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "features/hub/hub_pages.h"
#include "features/hub/hub_state.h"
#include "support/maker_service_standin.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Paging the collection screen against the maker-service stand-in's hub.php over loopback.
class HubCollectionPagingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        HubFixture hub = HubFixture::small();
        // Pages hold 50 videos. The 37 of collection 9001 fit into one short page, while the 120
        // of 9002 take three: 50, 50 and 20.
        hub.addCollection(QStringLiteral("comedy"), 9001, QStringLiteral("Short one"), 37, QStringLiteral("s"));
        hub.addCollection(QStringLiteral("comedy"), 9002, QStringLiteral("Long one"), 120, QStringLiteral("l"));
        m_service.setHub(hub);
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            hubClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))});
        QString error;
        m_nav = showRootNavigator(m_engine, *m_container, m_window, m_view, QStringLiteral("hub_collection_paging_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    void TearDown() override
    {
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
        m_container.reset();
        setMakerServiceBase(QUrl());
        spin(10);
    }

    // `count` is only what the caller announces and need not match what the service holds. Returns
    // nullptr when no route was pushed or its item never came.
    QQuickItem *open(qint64 id, int count)
    {
        NavRoute *route = pushHubCollectionScreen(*m_container, id, QStringLiteral("Collection"), count);
        if (!route || !waitUntil([&] { return route->item() != nullptr; }))
            return nullptr;
        return route->item();
    }
    static HubCollectionController *controllerOf(QQuickItem *page)
    {
        return qobject_cast<HubCollectionController *>(page->property("controller").value<QObject *>());
    }
    // The offsets in the order they were asked for, failed requests included, so a repeated offset
    // shows up as a repeated entry. Calls for other collections are left out.
    QStringList offsetsAsked(qint64 id) const
    {
        QStringList offsets;
        for (const ServiceCall &call : m_service.calls(QStringLiteral("/api/hub.php")))
            if (call.queryValue(QStringLiteral("collection")) == QString::number(id))
                offsets.append(call.queryValue(QStringLiteral("offset")));
        return offsets;
    }

    // The container is given a plain pointer to this clock and doesn't own it. Declared first, the
    // clock outlives the container.
    FakeClock m_clock;
    MakerServiceStandIn m_service;
    std::unique_ptr<ProviderContainer> m_container;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(HubCollectionPagingTest, AFirstLoadThatFailsShowsTheHeaderAndRetryWhichLoadsPageOne)
{
    // Set before the page opens, so that its first request is the one that fails. The fault is
    // used up by that request and the retry gets through.
    m_service.setFault(QStringLiteral("/api/hub.php"), ServiceFault{500, 0, false, 1});
    QQuickItem *page = open(9002, 120);
    ASSERT_TRUE(page);
    HubCollectionController *collection = controllerOf(page);
    ASSERT_TRUE(waitUntil([&] { return collection->trailing() == u"retry"; }));
    // Nothing has loaded, yet the total is there: it comes from the caller and not from the
    // service.
    EXPECT_EQ(itemNamed(page, "hubCollectionCount")->property("text").toString(), QStringLiteral("0 of 120"));
    QQuickItem *retry = nullptr;
    // The retry cell is made after the controller's state has changed, so the wait looks it up
    // again each time and keeps the item once it exists.
    ASSERT_TRUE(waitUntil([&] { return (retry = itemNamed(page, "hubCollectionRetry")) != nullptr; }));
    retry->forceActiveFocus();
    QTest::keyClick(&m_window, Qt::Key_Return);
    // Off the retry cell before the progress cell replaces it: nothing lies above, so Back.
    EXPECT_TRUE(itemNamed(page, "hubCollectionBack")->hasActiveFocus());
    ASSERT_TRUE(waitUntil([&] { return collection->cards().size() == 50; }));
    // The failed request added no videos, so the retry starts at offset 0 again.
    EXPECT_EQ(offsetsAsked(9002), (QStringList{"0", "0"}));
    EXPECT_EQ(collection->countText(), QStringLiteral("50 of 120"));
}

TEST_F(HubCollectionPagingTest, CountsLoadedOfAnnouncedAndAShortPageEndsTheGrid)
{
    // Announces 120 while the service has 37. The end must be told from the page being shorter
    // than 50, since the announced total would suggest that more is to come.
    QQuickItem *page = open(9001, 120);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return controllerOf(page)->cards().size() == 37; }));
    EXPECT_EQ(itemNamed(page, "hubCollectionCount")->property("text").toString(), QStringLiteral("37 of 120"));
    EXPECT_EQ(controllerOf(page)->trailing(), QString()) << "a short page is the end";
    m_nav->pop();
    spin(20);

    // Reopened, it shows what was loaded at once and asks nothing more.
    page = open(9001, 0);
    ASSERT_TRUE(page);
    // Opened with a count of 0 there is no total to show, so the header gives the loaded number
    // alone.
    EXPECT_EQ(itemNamed(page, "hubCollectionCount")->property("text").toString(), QStringLiteral("37"));
    spin(50);
    EXPECT_EQ(offsetsAsked(9001), (QStringList{"0"}));
}

TEST_F(HubCollectionPagingTest, ReopeningAPageThatFailedAsksAgainFromWhatWasLoaded)
{
    QQuickItem *page = open(9002, 120);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return controllerOf(page)->cards().size() == 50; }));
    // Set only after the first page is in, so that it meets the request for the second one.
    m_service.setFault(QStringLiteral("/api/hub.php"), ServiceFault{500, 0, false, 1});
    controllerOf(page)->loadMore();
    ASSERT_TRUE(waitUntil([&] { return controllerOf(page)->trailing() == u"retry"; }));
    m_nav->pop();
    spin(20);

    page = open(9002, 120);
    ASSERT_TRUE(page);
    // Checked without a wait: the loaded videos outlive the page that was popped, and the new page
    // has them from the start.
    EXPECT_EQ(controllerOf(page)->cards().size(), 50) << "kept from the first visit";
    // Once shown, the failed page asks again, from offset 50.
    ASSERT_TRUE(waitUntil([&] { return controllerOf(page)->cards().size() == 100; }));
    // The first page, the second one that failed, and the same offset asked again. The first page
    // isn't fetched a second time.
    EXPECT_EQ(offsetsAsked(9002), (QStringList{"0", "50", "50"}));
    EXPECT_EQ(controllerOf(page)->countText(), QStringLiteral("100 of 120"));
}

TEST_F(HubCollectionPagingTest, ScrollingWithinEightHundredPixelsOfTheEndAsksOnce)
{
    QQuickItem *page = open(9002, 120);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return controllerOf(page)->cards().size() == 50; }));
    auto *grid = itemNamed(page, "hubCollectionGrid");
    // The contentY at which the last row touches the lower edge: with a content height of 2000, an
    // origin of 0 and a grid 600 high, it is 1400. The origin is added because a grid view may
    // shift it, and the value is worked out anew on each call because it grows with each page.
    const auto end = [&] { return grid->property("contentHeight").toDouble() + grid->property("originY").toDouble() - grid->height(); };
    // The grid lays the new rows out in its next polish.
    ASSERT_TRUE(waitUntil([&] { return end() > 800.0; })) << "the first page reaches beyond the window: " << end();
    // A cell in focus keeps it while the next page comes in.
    grid->forceActiveFocus();
    grid->setProperty("currentIndex", 10);
    QQuickItem *focused = itemNamed(page, "hubCollectionCell10");
    ASSERT_TRUE(focused);
    // 900 px from the end is still outside the limit of 800, so the first page's request has to
    // stay the only one.
    grid->setProperty("contentY", end() - 900);
    spin(20);
    EXPECT_EQ(offsetsAsked(9002), (QStringList{"0"}));
    for (double from : {700.0, 500.0, 300.0, 0.0})
        grid->setProperty("contentY", end() - from);
    ASSERT_TRUE(waitUntil([&] { return controllerOf(page)->cards().size() >= 100; }));
    // Four scrolls into the last 800 px ask once. Once that page is laid out, the old end may
    // still lie within 800 px of the new one, and the grid's layout may move it: the third
    // page may then follow, but only after the second.
    const QStringList asked = offsetsAsked(9002);
    EXPECT_EQ(asked.mid(0, 2), (QStringList{"0", "50"}));
    EXPECT_EQ(asked.count(QStringLiteral("50")), 1);
    EXPECT_LE(asked.size(), 3) << asked.join(u',').toStdString();
    spin(50);
    EXPECT_EQ(grid->property("currentIndex").toInt(), 10);
    // The same item, not just the same name: rebuilt cells would carry the same names but be other
    // objects, and the focus would be lost with the old ones.
    EXPECT_EQ(itemNamed(page, "hubCollectionCell10"), focused) << "the page's cells were made again";
    EXPECT_TRUE(focused->hasActiveFocus());
}

TEST_F(HubCollectionPagingTest, APageThatArrivesLeavesTheGridWhereItWas)
{
    QQuickItem *page = open(9002, 120);
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitUntil([&] { return controllerOf(page)->cards().size() == 50; }));
    auto *grid = itemNamed(page, "hubCollectionGrid");
    const auto end = [&] { return grid->property("contentHeight").toDouble() + grid->property("originY").toDouble() - grid->height(); };
    ASSERT_TRUE(waitUntil([&] { return end() > 800.0; }));
    grid->forceActiveFocus();
    grid->setProperty("currentIndex", 44);
    // Taken once, as a fixed position. It lies within 800 px of the present end, so scrolling
    // there also asks for the next page. When that page moves the end further down, the grid must
    // stay at this y and not keep its distance from the end.
    const double y = end() - 300;
    grid->setProperty("contentY", y);
    QQuickItem *cell = itemNamed(page, "hubCollectionCell44");
    ASSERT_TRUE(cell);
    ASSERT_TRUE(waitUntil([&] { return controllerOf(page)->cards().size() == 100; }));
    spin(20);
    EXPECT_NEAR(grid->property("contentY").toDouble(), y, 1.0);
    EXPECT_EQ(grid->property("currentIndex").toInt(), 44);
    EXPECT_EQ(itemNamed(page, "hubCollectionCell44"), cell) << "the cells on screen are kept, not rebuilt";
}

} // namespace
} // namespace zv::test
