// The recordings screen as the page openRecordingsScreen pushes on the root navigator, over the
// real recorder and library on a temporary folder: its top bar, its lifetime, a list that fails.

#include "features/recordings/recordings_routes.h"
#include "features/recordings/recordings_screen_controller.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "support/recordings_screen_scene.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv::test::recordings_screen_page_test {

// The world's container behind a root navigator in a window.
struct PageScene
{
    explicit PageScene(std::vector<Override> more = {}) : world(50'000'000'000LL, std::move(more))
    {
        QString error;
        nav = showRootNavigator(engine, *world.container, window, view, QStringLiteral("recordings_screen_page_test"), &error);
        // An ASSERT cannot be used in a constructor, so a failure is just recorded here and the
        // tests check `nav` themselves before they go on.
        EXPECT_TRUE(nav) << error.toStdString();
    }
    ~PageScene()
    {
        // Open pages are popped and events get time to run while the window and the engine still
        // exist; the view is dropped last, ahead of both.
        if (nav)
            nav->popToFirst();
        spin(20);
        view.reset();
    }

    // Opens the page; `ended` turns true once openRecordingsScreen has finished.
    RecordingsScreenController *open(bool &ended)
    {
        // The lambda takes its values as parameters, not captures: parameters are copied into the
        // coroutine's frame, while captures would vanish with the temporary lambda at the first
        // suspension.
        detail::detachTask(
            [](QObject *context, bool *done) -> QCoro::Task<void> {
                co_await openRecordingsScreen(context);
                *done = true;
            }(view.get(), &ended),
            "recordings page under test");
        // Depth 2 is the first route plus the pushed page, whose item must also have been created.
        // A timeout gives null, as does a page without a screen or controller.
        if (!waitUntil([&] { return nav->depth() == 2 && nav->currentRoute()->item(); }))
            return nullptr;
        page = nav->currentRoute()->item();
        QQuickItem *screen = page->property("screen").value<QQuickItem *>();
        return screen ? qobject_cast<RecordingsScreenController *>(screen->property("controller").value<QObject *>()) : nullptr;
    }

    // Declared first and so destroyed last: the navigator's view works on this world's container.
    RecordingsScreenWorld world;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> view;
    Navigator *nav = nullptr;
    QQuickItem *page = nullptr;
};

TEST(RecordingsScreenPage, OpensUnderItsTopBarAndEndsWhenItCloses)
{
    PageScene scene;
    ASSERT_TRUE(scene.nav);
    scene.world.addFile(QStringLiteral("News_2026-03-05_2107.ts"), 60'000);
    bool ended = false;
    RecordingsScreenController *controller = scene.open(ended);
    ASSERT_TRUE(controller);
    QQuickItem *title = itemNamed(scene.page, QStringLiteral("pageTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Recordings"));
    EXPECT_FALSE(controller->embedded());
    ASSERT_TRUE(waitUntil([&] { return controller->listState() == RecordingsScreenController::ListState::Rows; }));
    EXPECT_EQ(controller->recordings()->count(), 1);
    EXPECT_TRUE(controller->firstRowAutofocus());
    // openRecordingsScreen stays suspended while the page is up and finishes once it is popped.
    EXPECT_FALSE(ended);

    scene.nav->pop();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
}

TEST(RecordingsScreenPage, AFailedListShowsAloneUnderTheStorageBanner)
{
    // The co_return is never reached but makes the lambda a coroutine. Without it the exception
    // would leave the call itself instead of arriving through the task.
    PageScene scene({recordingsProvider.overrideWith([](Ref) -> QCoro::Task<QList<Recording>> {
        throw std::runtime_error("the folder cannot be read");
        co_return {};
    })});
    ASSERT_TRUE(scene.nav);
    // With a recording running, the zero counts below show that a failed list also hides the
    // active rows, rather than that there were none.
    scene.world.addActive(4, QStringLiteral("News 24"), 30);
    bool ended = false;
    RecordingsScreenController *controller = scene.open(ended);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(waitUntil([&] { return controller->listState() == RecordingsScreenController::ListState::Failed; }));
    EXPECT_EQ(controller->actives()->count(), 0);
    EXPECT_EQ(controller->scheduled()->count(), 0);
    EXPECT_FALSE(controller->tickerRunning());
    EXPECT_EQ(controller->bannerKind(), RecordingsScreenController::BannerKind::Room);
    QQuickItem *failed = itemNamed(scene.page, QStringLiteral("recordingsFailed"));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->isVisible());
}

} // namespace zv::test::recordings_screen_page_test
