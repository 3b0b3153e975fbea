/*
 * Opens the add-playlist page on a real root navigator and closes it in turn through the form's
 * done, its back and the navigator's own pop. Each round checks that the task returned by the push
 * stays pending while the page is up and finishes once it closes, leaving depth 1 for the next
 * round.
 */
#include "features/onboarding/onboarding_routes.h"

#include "../../state/app_scope_fixture.h"

#include "core/navigation/navigator.h"
#include "support/root_navigator_scene.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace zv::test {
namespace {

// The app's root view over this test's scope, with a plain first page.
class AddPlaylistPageTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        QString error;
        m_nav = test::showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("add_playlist_page_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        ASSERT_EQ(Navigator::rootNavigator(), m_nav);
    }
    void TearDown() override
    {
        // The root view was built over the scope from c(), so it goes before the base fixture
        // tears down; the member's own destructor would run only after TearDown.
        m_view.reset();
        AppScopeTest::TearDown();
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(AddPlaylistPageTest, TheFormIsAPageInItsShellFormThatItsDoneOrBackCloses)
{
    for (const char *closing : {"done", "back", "navigator"}) {
        SCOPED_TRACE(closing);
        auto opening = pushAddPlaylistPage(m_view.get());
        ASSERT_EQ(m_nav->depth(), 2);
        const QPointer<QQuickItem> form = m_nav->currentRoute()->item();
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->property("form").value<QObject *>()) << "the add-playlist form";
        EXPECT_TRUE(form->property("isFromShell").toBool());
        EXPECT_TRUE(form->property("showBack").toBool());
        // Letting the event loop run shows that the push does not finish by itself.
        spin(20);
        EXPECT_FALSE(opening.isReady());

        if (qstrcmp(closing, "navigator") == 0)
            EXPECT_TRUE(m_nav->maybePop());
        else
            QMetaObject::invokeMethod(form, closing);
        runTask(std::move(opening));
        EXPECT_EQ(m_nav->depth(), 1);
    }
}

} // namespace
} // namespace zv::test
