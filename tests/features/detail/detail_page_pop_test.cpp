// A title's page that is left before its info came: the answer that comes after it was popped
// must not take the focus from the page below.

#include "features/detail/detail_routes.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "support/root_navigator_scene.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace zv::test {
namespace {

struct PopCase
{
    const char *what;
    // The panel action the page waits on.
    const char *infoAction;
    bool series;
    // The page's property holding its controller.
    const char *controller;
    // Back comes in the turn the page was opened in, before it has given itself the focus.
    bool atOnce;
};

// The stand-in panel as playlist "p" and a root navigator in a window, whose first page holds
// a button that keeps the focus while the title's page is away.
class DetailPagePopTest : public ContentActionsTest, public ::testing::WithParamInterface<PopCase>
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        XtreamCatalogue catalogue;
        catalogue.movies = 4;
        catalogue.series = 2;
        m_panel.setCatalogue(catalogue);
        addPanel();
        waitForPlaylists(1);
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("detail_page_pop_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        m_below = std::make_unique<QQmlComponent>(&m_engine);
        m_below->setData("import QtQuick\nFocusScope { focus: true\n"
                         "  Item { objectName: \"opener\"; focus: true; activeFocusOnTab: true; width: 10; height: 10 } }",
                         QUrl(QStringLiteral("qrc:/detail_page_pop_below.qml")));
        ASSERT_TRUE(m_below->isReady()) << m_below->errorString().toStdString();
    }
    void TearDown() override
    {
        m_gate->open();
        m_panel.clearFaults();
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
        m_below.reset();
        ContentActionsTest::TearDown();
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    std::unique_ptr<QQmlComponent> m_below;
    std::shared_ptr<StandInGate> m_gate = std::make_shared<StandInGate>();
    Navigator *m_nav = nullptr;
};

TEST_P(DetailPagePopTest, AnInfoAnswerAfterBackLeavesTheFocusOnThePageBelow)
{
    const PopCase &t = GetParam();
    NavRoute *below = m_nav->push(QVariant::fromValue<QObject *>(m_below.get()));
    ASSERT_TRUE(waitUntil([&] { return below->item() != nullptr; }));
    QQuickItem *opener = itemNamed(below->item(), QStringLiteral("opener"));
    ASSERT_TRUE(waitUntil([&] { return opener->hasActiveFocus(); }));

    m_panel.setFault(QString::fromLatin1(t.infoAction), PanelFault::stallBody(0, m_gate));
    if (t.series) {
        SeriesFields f;
        f.seriesId = XtreamCatalogue::seriesId(0);
        f.name = XtreamCatalogue::seriesName(0);
        f.playlistId = QStringLiteral("p");
        detail::detachTask(openSeriesDetail(m_view.get(), SeriesDetailArgs{Series(f), std::nullopt, std::nullopt, QString()}),
                           "series page under test");
    } else {
        MovieFields f;
        f.streamId = XtreamCatalogue::movieId(0);
        f.name = XtreamCatalogue::movieName(0);
        f.playlistId = QStringLiteral("p");
        detail::detachTask(openMovieDetail(m_view.get(), MovieDetailArgs{Movie(f), std::nullopt, QString()}), "film page under test");
    }
    // The push is made before the opening awaits anything.
    ASSERT_EQ(m_nav->depth(), 3);
    QPointer<QQuickItem> page = m_nav->currentRoute()->item();
    ASSERT_TRUE(page);
    QPointer<QObject> detail = page->property(t.controller).value<QObject *>();
    ASSERT_TRUE(detail);
    const QVariant loading = detail->property("status");
    if (!t.atOnce)
        ASSERT_TRUE(waitUntil([&] { return page && page->isAncestorOf(m_window.activeFocusItem()); })) << "the page took the focus";
    m_nav->pop();
    ASSERT_TRUE(waitUntil([&] { return opener->hasActiveFocus(); }));
    ASSERT_TRUE(waitUntil([&] { return m_gate->reached(); })) << "the info answer is held back";
    m_gate->open();
    // The answer reaches the page when it is still there; the moves it asks for follow in the
    // next turns of the loop.
    ASSERT_TRUE(waitUntil([&] { return !detail || detail->property("status") != loading; }));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(opener->hasActiveFocus()) << "the focus went to "
                                          << (m_window.activeFocusItem() ? m_window.activeFocusItem()->objectName().toStdString() : "nothing");
}

INSTANTIATE_TEST_SUITE_P(Pages, DetailPagePopTest,
                         ::testing::Values(PopCase{"Film", "get_vod_info", false, "controller", false},
                                           PopCase{"Series", "get_series_info", true, "pageController", false},
                                           PopCase{"FilmAtOnce", "get_vod_info", false, "controller", true},
                                           PopCase{"SeriesAtOnce", "get_series_info", true, "pageController", true}),
                         [](const auto &info) { return std::string(info.param.what); });

} // namespace
} // namespace zv::test
