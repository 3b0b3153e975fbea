#include "features/settings/settings_routes.h"

#include "core/navigation/navigator.h"
#include "state/app_scope_fixture.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace zv::test {
namespace {

class ContentPagesOnScreen : public AppScopeTest
{
protected:
    void TearDown() override
    {
        m_view.reset();
        AppScopeTest::TearDown();
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
};

TEST_F(ContentPagesOnScreen, PlaylistsGuidesAndParentalPagesOpenWithTheirTitles)
{
    addRow(QStringLiteral("p1"), true, 0);
    QString error;
    Navigator *nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("content_pages_test"), &error);
    ASSERT_TRUE(nav) << error.toStdString();
    struct Case
    {
        const char *route, *title;
    };
    for (const Case &p : {Case{"playlists", "Playlists"}, Case{"epg_sources", "TV guides"}, Case{"parental", "Parental controls"},
                         Case{"live_categories", "Live TV categories"}, Case{"movie_categories", "Movie categories"},
                         Case{"series_categories", "Series categories"}}) {
        const auto route = settingsRoute(QString::fromLatin1(p.route));
        ASSERT_TRUE(route && route->page.isValid()) << p.route;
        NavRoute *pushed = nav->push(QVariant(route->page));
        ASSERT_TRUE(pushed) << p.route;
        ASSERT_TRUE(waitUntil([&] { return pushed->item() != nullptr; })) << p.route;
        EXPECT_EQ(pushed->item()->property("title").toString(), QString::fromUtf8(p.title)) << p.route;
        nav->pop();
        spin(50);
    }
}

} // namespace
} // namespace zv::test
