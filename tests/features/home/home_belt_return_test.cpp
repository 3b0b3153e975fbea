// Back from a page opened on a home belt: the focus comes back to the cell that opened it, in
// every kind of belt, as a viewer walks them with the keys in a real window.

#include "features/home/home_belt_states.h"

#include "state/app_scope_fixture.h"

#include "core/async/clock.h"
#include "core/navigation/navigator.h"
#include "features/home/home_category_belts.h"
#include "state/friends_state.h"
#include "state/home/home_feeds.h"
#include "state/favourites/watchlist_lists.h"
#include "state/parental/adult_filter.h"
#include "state/sharing_placeholder.h"
#include "support/root_navigator_scene.h"
#include "support/xtream_panel.h"
#include "widgets/belt_focus_reveal.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <memory>

namespace zv::test {
namespace {

Movie beltFilm(int n)
{
    MovieFields fields;
    fields.streamId = QString::number(n);
    fields.name = QStringLiteral("Belt Film %1").arg(n);
    fields.categoryId = QStringLiteral("101");
    fields.playlistId = QStringLiteral("p");
    return Movie(fields);
}

Series beltShow(int n)
{
    SeriesFields fields;
    fields.seriesId = QString::number(n);
    fields.name = QStringLiteral("Belt Show %1").arg(n);
    fields.categoryId = QStringLiteral("201");
    fields.playlistId = QStringLiteral("p");
    return Series(fields);
}

constexpr const char *kPosterSizes = "posterWidth: 120; beltHeight: 230";

struct ReturnCase
{
    const char *what;
    // The belt as the home list makes it: its type and sizes.
    const char *belt;
    const char *sizes;
    // Down presses from the cell the belt's entry focuses to the belt under test.
    int downs;
    // Whether OK on a cell opens a page; where it does nothing yet, the test pushes one.
    bool opensPage;
};

// The home's lists in the test's hands, the active playlist "p" on an address nothing answers
// (a film's page settles on its error), and a root navigator in a window.
class HomeBeltReturnTest : public AppScopeTest, public ::testing::WithParamInterface<ReturnCase>
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        addRow(QStringLiteral("p"), true, 0, XtreamPanel::refusedBaseUrl());
        for (int n = 1; n <= 6; ++n) {
            m_films.append(beltFilm(n));
            m_series.append(beltShow(n));
        }
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("home_belt_return_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        m_stand = std::make_unique<QQmlComponent>(&m_engine);
        m_stand->setData("import QtQuick\nFocusScope { focus: true }", QUrl(QStringLiteral("qrc:/home_belt_return_page.qml")));
        ASSERT_TRUE(m_stand->isReady()) << m_stand->errorString().toStdString();
    }
    void TearDown() override
    {
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
        m_page.reset();
        m_stand.reset();
        AppScopeTest::TearDown();
    }

    std::vector<Override> extraOverrides() override
    {
        // Copies: co_return moves from an lvalue.
        return {
            recentlyAddedMixedProvider.overrideWith([this](Ref) -> QCoro::Task<QList<HomeTitle>> {
                QList<HomeTitle> titles;
                for (int i = 0; i < m_films.size(); ++i) {
                    titles.append(HomeTitle{m_films[i], std::nullopt});
                    titles.append(HomeTitle{std::nullopt, m_series[i]});
                }
                co_return titles;
            }),
            recentSeriesProvider.overrideWith([this](Ref) -> QCoro::Task<QList<Series>> {
                QList<Series> series = m_series;
                co_return series;
            }),
            watchlistMoviesProvider.overrideWith([this](Ref) -> QCoro::Task<QList<Movie>> {
                QList<Movie> films = m_films;
                co_return films;
            }),
            watchlistSeriesProvider.overrideWith([](Ref) -> QCoro::Task<QList<Series>> { co_return QList<Series>{}; }),
            movieCategoryBeltsProvider.overrideWith([this](Ref) -> QCoro::Task<QList<MovieCategoryBelt>> {
                QList<MovieCategoryBelt> belts{{QStringLiteral("101"), m_films, QStringLiteral("p"), QStringLiteral("Genre One")},
                                               {QStringLiteral("102"), m_films, QStringLiteral("p"), QStringLiteral("Genre Two")}};
                co_return belts;
            }),
            shareInboxProvider.overrideWith([this](Ref) -> QCoro::Task<ShareInbox> {
                ShareInbox inbox;
                for (const Movie &film : std::as_const(m_films))
                    inbox.shares.append(SharedItem{0, QStringLiteral("movie"), film.streamId(), film.name(), QStringLiteral("http://img.example/s.jpg")});
                co_return inbox;
            }),
            adultCategoryIdsProvider.overrideWithValue(QSet<QString>{}),
        };
    }

    // A page holding the belt as the home list holds it, over the rescue that carries the
    // arrows no item took, pushed over the navigator's first page.
    QQuickItem *pushBelt(const QString &belt, const QString &sizes)
    {
        m_page = std::make_unique<QQmlComponent>(&m_engine);
        m_page->setData(QStringLiteral("import QtQuick\nimport ZelvoView\n"
                                       "FocusScope { focus: true\n"
                                       "  DpadRescue { anchors.fill: parent\n"
                                       "    %1 { objectName: \"beltUnderTest\"; width: 800; focus: true; %2 } } }")
                            .arg(belt, sizes)
                            .toUtf8(),
                        QUrl(QStringLiteral("qrc:/home_belt_return_belt.qml")));
        EXPECT_TRUE(m_page->isReady()) << m_page->errorString().toStdString();
        NavRoute *route = m_nav->push(QVariant::fromValue<QObject *>(m_page.get()));
        if (!waitUntil([&] { return route->item() != nullptr; }))
            return nullptr;
        return itemNamed(route->item(), QStringLiteral("beltUnderTest"));
    }

    bool focusIn(const QQuickItem *scope) const
    {
        for (QQuickItem *item = m_window.activeFocusItem(); item; item = item->parentItem()) {
            if (item == scope)
                return true;
        }
        return false;
    }
    // The rail holding the focus.
    QQuickItem *focusedRail() const
    {
        for (QQuickItem *item = m_window.activeFocusItem(); item; item = item->parentItem()) {
            if (item->inherits("zv::BeltFocusReveal"))
                return item;
        }
        return nullptr;
    }
    void key(Qt::Key k) { QTest::keyClick(&m_window, k); }

    // Outlives the views, whose rails may hold a wake-up on it.
    FakeClock m_clock;
    QList<Movie> m_films;
    QList<Series> m_series;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    std::unique_ptr<QQmlComponent> m_page;
    std::unique_ptr<QQmlComponent> m_stand;
    Navigator *m_nav = nullptr;
};

TEST_P(HomeBeltReturnTest, BackGivesTheFocusToTheCellThatOpenedThePage)
{
    const ReturnCase &t = GetParam();
    QQuickItem *belt = pushBelt(QString::fromLatin1(t.belt), QString::fromLatin1(t.sizes));
    ASSERT_TRUE(belt);
    ASSERT_TRUE(waitUntil([&] { return belt->property("hasContent").toBool(); }));
    // The belt's entry puts the focus on its leading cell, a turn or two after it came in.
    ASSERT_TRUE(waitUntil([&] { return focusedRail() != nullptr && m_window.activeFocusItem() != focusedRail(); }));
    for (int i = 0; i < t.downs; ++i) {
        QQuickItem *from = focusedRail();
        key(Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return focusedRail() && focusedRail() != from; })) << "Down reached the next belt";
    }
    QQuickItem *rail = focusedRail();
    QQuickItem *leading = m_window.activeFocusItem();
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    QQuickItem *third = m_window.activeFocusItem();
    ASSERT_TRUE(third && third != leading && rail->isAncestorOf(third)) << "Right twice walked the row";

    key(Qt::Key_Return);
    if (!t.opensPage)
        m_nav->push(QVariant::fromValue<QObject *>(m_stand.get()));
    ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 3; }));
    // Back once the page has settled and holds the focus, as a viewer would.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *page = m_nav->currentRoute()->item();
        QObject *detail = page ? page->property("controller").value<QObject *>() : nullptr;
        const bool settled = !detail || detail->property("status").toString() != QLatin1String("loading");
        return page && settled && focusIn(page);
    }));
    // The return mark lasts 700 ms; a loaded machine's turns must not outlast it.
    auto *reveal = qobject_cast<BeltFocusReveal *>(rail);
    ASSERT_TRUE(reveal);
    reveal->setClock(m_clock);
    m_nav->pop();
    ASSERT_TRUE(waitUntil([&] { return focusIn(belt); }));
    // The entry rule has run when the rail's return mark is cleared; its moves follow in the
    // next turns of the loop.
    ASSERT_TRUE(waitUntil([&] { return !rail->property("cameBackFromRoute").toBool(); }));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(third->hasActiveFocus()) << (m_window.activeFocusItem() == leading ? "on the leading cell" : "elsewhere");
}

INSTANTIATE_TEST_SUITE_P(Belts, HomeBeltReturnTest,
                         ::testing::Values(ReturnCase{"RecentlyAdded", "RecentlyAddedBelt", kPosterSizes, 0, true},
                                           ReturnCase{"RecentSeries", "RecentSeriesBelt", kPosterSizes, 0, true},
                                           ReturnCase{"MyList", "MyListBelt", kPosterSizes, 0, true},
                                           ReturnCase{"SecondCategory", "CategoryBelts", "kind: \"movie\"; posterWidth: 120; beltHeight: 230", 1, true},
                                           ReturnCase{"SharedWithMe", "SharedWithMeBelt", "tileWidth: 140; tileHeight: 130", 0, false}),
                         [](const auto &info) { return std::string(info.param.what); });

} // namespace
} // namespace zv::test
