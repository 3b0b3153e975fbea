#include "features/detail/series_detail_controller.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "data/repositories/history_repository.h"
#include "features/player/player_launch.h"
#include "features/player/player_routes.h"
#include "features/sync/sync_routes.h"
#include "state/state_spine.h"
#include "support/root_navigator_scene.h"
#include "widgets/snack_bar.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The series page as it is drawn, in a real window over the stand-in panel: what the keys reach
// and how the page looks when the player it opened goes.

namespace zv::test {
namespace {

QCoro::Task<bool> viewAgrees()
{
    co_return true;
}

// Whether the focus frame around `control` (its HubCardFrame) shows.
bool frameShown(QQuickItem *control)
{
    QQuickItem *ring = itemNamed(control, QStringLiteral("hubFrameRing"));
    return ring && ring->parentItem() && ring->parentItem()->property("focused").toBool();
}

// The stand-in panel as playlist "p" (series of three seasons of five episodes), a root
// navigator in a window of the case's size, and a player page that only takes the focus.
class SeriesDetailViewTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        XtreamCatalogue catalogue;
        catalogue.series = 3;
        catalogue.seasonsPerSeries = 3;
        catalogue.episodesPerSeason = 5;
        m_panel.setCatalogue(catalogue);
        resetPlayerEntryForTests();
        addPanel();
        waitForPlaylists(1);
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("series_detail_view_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        m_playerPage = std::make_unique<QQmlComponent>(&m_engine);
        m_playerPage->setData("import QtQuick\nimport ZelvoView\n"
                              "FocusScope { required property PlayerLaunch launch; focus: true }",
                              QUrl(QStringLiteral("qrc:/series_detail_view_player.qml")));
        ASSERT_TRUE(m_playerPage->isReady()) << m_playerPage->errorString().toStdString();
    }
    void TearDown() override
    {
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
        m_playerPage.reset();
        resetPlayerEntryForTests();
        ContentActionsTest::TearDown();
    }
    std::vector<Override> extraOverrides() override
    {
        return {
            playerPageProvider.overrideWith([this](Ref &) { return QVariant::fromValue<QObject *>(m_playerPage.get()); }),
            playerSnackProvider.overrideWithValue(PlayerSnack([](QObject *, QString, std::chrono::milliseconds) {})),
            takeOverConfirmerProvider.overrideWithValue(TakeOverConfirmer([](QString, std::optional<PendingLineCheck>) { return viewAgrees(); })),
        };
    }

    // Opens the first series at `size` and waits for its episodes with Play focused.
    QQuickItem *openSeries(QSize size)
    {
        m_window.resize(size);
        m_view->setSize(size);
        SeriesFields f;
        f.seriesId = XtreamCatalogue::seriesId(0);
        f.name = XtreamCatalogue::seriesName(0);
        f.playlistId = QStringLiteral("p");
        detail::detachTask(openSeriesDetail(m_view.get(), SeriesDetailArgs{Series(f), std::nullopt, std::nullopt, QString()}),
                           "series page under test");
        EXPECT_TRUE(waitUntil([&] { return m_nav->depth() == 2 && m_nav->currentRoute()->item(); }));
        QQuickItem *page = m_nav->currentRoute()->item();
        EXPECT_TRUE(waitUntil([&] { return cards(page).size() >= 3 && holdsFocus(itemNamed(page, QStringLiteral("detailAction:play"))); }))
            << "the episodes and Play with the focus";
        return page;
    }
    QList<QQuickItem *> cards(QQuickItem *page) const { return itemsNamed(page, QStringLiteral("episodeCard")); }
    QQuickItem *card(QQuickItem *page, const QString &code) const
    {
        for (QQuickItem *item : cards(page))
            if (item->property("code").toString() == code && item->isVisible())
                return item;
        return nullptr;
    }
    bool holdsFocus(QQuickItem *item) const
    {
        QQuickItem *focused = m_window.activeFocusItem();
        return item && focused && (item == focused || item->isAncestorOf(focused));
    }
    void key(Qt::Key k) { QTest::keyClick(&m_window, k); }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    std::unique_ptr<QQmlComponent> m_playerPage;
    Navigator *m_nav = nullptr;
};

// Down from Play reaches the season picker, Right the order switch beside it, Down the first
// episode and Up from there the picker again, each showing its frame; OK on the picker opens it.
TEST_F(SeriesDetailViewTest, TheKeysReachThePickerTheOrderSwitchAndTheFirstEpisodeWithTheirFrames)
{
    const QList<QSize> sizes{QSize(1920, 1080), QSize(1600, 1000), QSize(1280, 720)};
    for (const QSize size : sizes) {
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        QQuickItem *page = openSeries(size);
        ASSERT_TRUE(page) << what;
        QQuickItem *season = itemNamed(page, QStringLiteral("seriesSeason"));
        QQuickItem *sort = itemNamed(page, QStringLiteral("seriesSort"));
        ASSERT_TRUE(season && sort) << what;

        key(Qt::Key_Down);
        EXPECT_TRUE(holdsFocus(season)) << what << ": Down from Play";
        EXPECT_TRUE(frameShown(season)) << what;
        key(Qt::Key_Right);
        EXPECT_TRUE(holdsFocus(sort)) << what << ": Right from the picker";
        EXPECT_TRUE(frameShown(sort)) << what;
        key(Qt::Key_Down);
        QQuickItem *first = card(page, QStringLiteral("S1 E1"));
        EXPECT_TRUE(holdsFocus(first)) << what << ": Down from the order switch";
        key(Qt::Key_Right);
        EXPECT_TRUE(holdsFocus(first)) << what << ": a row keeps the focus sideways";
        key(Qt::Key_Up);
        EXPECT_TRUE(holdsFocus(season)) << what << ": Up from the first episode";
        EXPECT_TRUE(frameShown(season)) << what;
        key(Qt::Key_Down);
        EXPECT_TRUE(holdsFocus(first)) << what << ": Down from the picker";
        key(Qt::Key_Up);

        key(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return season->property("menuOpen").toBool(); })) << what << ": OK opens the picker";
        key(Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !season->property("menuOpen").toBool() && holdsFocus(season); })) << what;

        m_nav->popToFirst();
        ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 1; })) << what;
        spin(5);
    }
}

// Back from an episode's player: the page stands as it was left, although Play from start has
// come above the season row meanwhile, and the episode's own card holds the focus with its frame.
TEST_F(SeriesDetailViewTest, BackFromAnEpisodesPlayerShowsThePageAsItWasWithTheFrameOnTheRow)
{
    QQuickItem *page = openSeries(QSize(1600, 720));
    ASSERT_TRUE(page);
    QQuickItem *list = itemNamed(page, QStringLiteral("seriesPage"));
    QQuickItem *fromStart = itemNamed(page, QStringLiteral("seriesFromStart"));
    ASSERT_TRUE(list && fromStart);
    ASSERT_GT(list->property("contentHeight").toReal(), list->height()) << "the page scrolls, so the list keeps an offset";
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // Held weakly: a list made anew would take it away.
    const QPointer<QQuickItem> first = card(page, QStringLiteral("S1 E1"));
    ASSERT_TRUE(holdsFocus(first));
    const auto fromTop = [list] { return list->property("contentY").toReal() - list->property("originY").toReal(); };
    const qreal before = fromTop();
    const qreal originBefore = list->property("originY").toReal();
    EXPECT_FALSE(fromStart->isVisible());

    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 3; })) << "the player opens over the page";
    ASSERT_TRUE(waitUntil([&] { return !holdsFocus(page); }));
    // What the player writes while it plays: the episode stopped a while in.
    const auto history = c().read(historyRepositoryProvider);
    ProgressDetails details;
    details.durationSeconds = 2700;
    details.seriesId = XtreamCatalogue::seriesId(0);
    const auto *controller = page->findChild<SeriesDetailController *>();
    ASSERT_TRUE(controller && !controller->displayedEpisodes().isEmpty());
    runTask(history->recordProgress(controller->displayedEpisodes().first().id(), QStringLiteral("episode"), QStringLiteral("p"), 600,
                                    details));
    m_nav->pop();

    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *shown = card(page, QStringLiteral("S1 E1"));
        return fromStart->isVisible() && shown && shown->property("progress").toReal() >= 0;
    })) << "the page learns of the play";
    // The hero is laid out again with the new row in it: the list's start moves up.
    ASSERT_TRUE(waitUntil([&] { return list->property("originY").toReal() <= originBefore - fromStart->height(); }));
    EXPECT_NEAR(fromTop(), before, 0.5) << "the page stands where it was left";
    const QRectF back = itemNamed(page, QStringLiteral("detailBackButton"))->mapRectToScene(QRectF(0, 0, 1, 1));
    EXPECT_GE(back.top(), 0) << "the back button is not cut off at the top";
    ASSERT_TRUE(waitUntil([&] { return first && holdsFocus(first); })) << "the episode's own card has the focus again";
    EXPECT_TRUE(first->property("focused").toBool());
    EXPECT_TRUE(frameShown(first)) << "its frame shows without another key";
}

} // namespace
} // namespace zv::test
