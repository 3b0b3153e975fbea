/*
 * Settings pages are opened in a real QML engine and window through the root navigator, to show
 * that each route resolves to a page that loads and carries its title. The second test runs the
 * clear-history route, which is a flow and not a page: it is started on an open settings screen,
 * puts up a dialog there and reports back through the screen's notice. Pages and dialogs appear
 * and vanish asynchronously, so each step waits for the state that the next one needs.
 */
#include "features/settings/settings_routes.h"

#include "core/navigation/navigator.h"
#include "state/app_scope_fixture.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

class ContentPagesOnScreen : public AppScopeTest
{
protected:
    void TearDown() override
    {
        // The view's items work with the container, so they are destroyed before the scope is
        // taken down.
        m_view.reset();
        AppScopeTest::TearDown();
    }

    // Members are destroyed in reverse order, so a view that is still there goes before the window
    // and the engine it depends on.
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
        // Checked before it is dereferenced: an unknown name gives an empty route, and a flow
        // route need not have a page.
        ASSERT_TRUE(route && route->page.isValid()) << p.route;
        NavRoute *pushed = nav->push(QVariant(route->page));
        ASSERT_TRUE(pushed) << p.route;
        // push() returns the route before its page has to exist; the item appears once the QML has
        // loaded, and reading the title earlier would go through a null pointer.
        ASSERT_TRUE(waitUntil([&] { return pushed->item() != nullptr; })) << p.route;
        EXPECT_EQ(pushed->item()->property("title").toString(), QString::fromUtf8(p.title)) << p.route;
        // Each page is taken off again and events get a moment to run, so the pages do not pile up
        // and the next push starts from the root.
        nav->pop();
        spin(50);
    }
}

TEST_F(ContentPagesOnScreen, ClearingHistoryAsksThenTellsThePageHowManyWent)
{
    addRow(QStringLiteral("p1"), true, 0);
    QString error;
    Navigator *nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("content_pages_test"), &error);
    ASSERT_TRUE(nav) << error.toStdString();
    // The flow needs a page to hang its dialog on and to show the notice, so the settings screen
    // itself is opened first.
    NavRoute *pushed = nav->push(QVariant(settingsPageUrl(QStringLiteral("SettingsScreen"))));
    ASSERT_TRUE(pushed && waitUntil([&] { return pushed->item() != nullptr; }));
    QQuickItem *page = pushed->item();
    const auto route = settingsRoute(QStringLiteral("clear_history"));
    ASSERT_TRUE(route && route->flow);
    // Looks the dialog up afresh on each call instead of keeping a pointer, since the dialog
    // deletes itself after a choice. Null means it is gone.
    const auto dialog = [&]() -> QObject * {
        // It goes by deleteLater, which a bare event pass leaves pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The class name of a QML type carries a generated suffix, so the name is matched by its
        // beginning.
        for (QObject *child : page->findChildren<QObject *>())
            if (QString::fromLatin1(child->metaObject()->className()).startsWith(QLatin1String("ClearHistoryDialog")))
                return child;
        return nullptr;
    };

    // Cancel clears nothing and the dialog goes.
    route->flow(page, c());
    // Being found is not enough: a choice is made once the dialog reports that it is open.
    ASSERT_TRUE(waitUntil([&] { return dialog() && dialog()->property("opened").toBool(); }));
    // choose belongs to the QML side and has no C++ declaration here, so it is called by name
    // through the meta-object.
    QMetaObject::invokeMethod(dialog(), "choose", Q_ARG(QString, QStringLiteral("cancel")));
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    // Cancelling must leave the page silent, which sets it apart from the second run, where
    // clearing an empty history still announces 0 items.
    EXPECT_FALSE(page->property("noticeShown").toBool());

    route->flow(page, c());
    ASSERT_TRUE(waitUntil([&] { return dialog() && dialog()->property("opened").toBool(); }));
    QMetaObject::invokeMethod(dialog(), "choose", Q_ARG(QString, QStringLiteral("both")));
    ASSERT_TRUE(waitUntil([&] { return page->property("noticeShown").toBool(); }, 15s));
    EXPECT_EQ(page->property("noticeItem").value<QObject *>()->property("text").toString(), QStringLiteral("Cleared 0 item(s)"));
    EXPECT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
}

} // namespace
} // namespace zv::test
