// The shared channel page and the detail pages as the openers push them: the friend's name on
// the banner, the first focus, and the opener ending with the page.

#include "features/friends/shared_channel_screen.h"

#include "features/detail/detail_routes.h"
#include "state/content_actions/content_actions_fixture.h"

#include "core/navigation/navigator.h"
#include "core/reactive/holder_engine.h"
#include "support/root_navigator_scene.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace zv::test {
namespace {

// Sets the flag once the opener's task is done. Both parameters are taken by value and so live in
// the coroutine frame; the shared pointer keeps the flag valid even if the test body has returned
// early on a failed assertion.
QCoro::Task<void> sharedPageNoteEnd(QCoro::Task<void> opening, std::shared_ptr<bool> ended)
{
    co_await std::move(opening);
    *ended = true;
}

// The stand-in panel as playlist "p" and a root navigator in a window.
class SharedPagesTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        // The films and the series the tests open are taken from this catalogue by index, so each
        // count must stay above the highest index used.
        XtreamCatalogue catalogue;
        catalogue.movies = 2;
        catalogue.series = 1;
        m_panel.setCatalogue(catalogue);
        addPanel();
        waitForPlaylists(1);
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("shared_pages_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    void TearDown() override
    {
        // m_nav is null when SetUp failed. Popping the pages lets their openers finish, and the
        // spin gives them time to do so while the view and the container still exist.
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        // The view was built on c(), so it goes before the base class tears the container down.
        m_view.reset();
        ContentActionsTest::TearDown();
    }
    // The page on top once it is made.
    QQuickItem *topPage()
    {
        // A route can be current before its item is made. The result of the wait is not checked
        // here: on a timeout the caller gets null and must assert on it.
        waitUntil([&] { return m_nav->currentRoute() && m_nav->currentRoute()->item(); });
        return m_nav->currentRoute() ? m_nav->currentRoute()->item() : nullptr;
    }
    void press(int key)
    {
        // sendEvent delivers the key before it returns, so a test can check the focus straight
        // after press().
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QGuiApplication::sendEvent(&m_window, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QGuiApplication::sendEvent(&m_window, &up);
    }
    static QString bannerText(QQuickItem *page)
    {
        QQuickItem *text = itemNamed(page, QStringLiteral("sharedByText"));
        QQuickItem *pill = itemNamed(page, QStringLiteral("sharedByPill"));
        // The text counts only while its pill is visible, and a missing item also gives an empty
        // string. An empty result therefore means that the viewer sees no banner.
        return text && pill && pill->isVisible() ? text->property("text").toString() : QString();
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    // Points at the navigator that showRootNavigator made; the fixture does not own it.
    Navigator *m_nav = nullptr;
};

TEST_F(SharedPagesTest, TheSharedChannelPageOpensOnWatchUnderTheFriendsNameAndEndsItsOpener)
{
    LiveChannel::Fields fields;
    fields.streamId = XtreamCatalogue::liveStreamId(0);
    fields.name = QStringLiteral("Alpha News One HD");
    fields.playlistId = QStringLiteral("p");
    auto ended = std::make_shared<bool>(false);
    // The task stays suspended while the page is up, so it is detached, and its end is seen only
    // through the flag. The programme ran from second 1 to second 2 of 1970, so it is long over,
    // and the page must open all the same.
    detail::detachTask(sharedPageNoteEnd(openSharedChannelScreen(m_view.get(), LiveChannel(fields), QStringLiteral("A"),
                                                                 SharedProgramme{QStringLiteral("News"), 1, 2}),
                                         ended),
                       "shared channel page under test");
    // The page is destroyed by others once it closes; the QPointer turns null then instead of
    // dangling.
    QPointer<QQuickItem> page = topPage();
    ASSERT_TRUE(page);
    QQuickItem *watch = itemNamed(page, QStringLiteral("sharedChannelWatch"));
    ASSERT_TRUE(watch);
    ASSERT_TRUE(waitUntil([&] { return watch->hasActiveFocus(); })) << "Watch has the focus";
    EXPECT_EQ(bannerText(page), QStringLiteral("Shared by A"));
    EXPECT_FALSE(*ended);

    // By keys alone: over to the heart, which stores the channel on its playlist.
    QQuickItem *heart = itemNamed(page, QStringLiteral("sharedChannelFavourite"));
    press(Qt::Key_Right);
    ASSERT_TRUE(heart->hasActiveFocus());
    press(Qt::Key_Return);
    // The icon changes only after the favourite is handled in the background, hence the wait,
    // while the focus moves around it are immediate.
    ASSERT_TRUE(waitUntil([&] { return heart->property("icon").toString() == QLatin1String("favorite"); }));
    press(Qt::Key_Up);
    EXPECT_TRUE(itemNamed(page, QStringLiteral("sharedChannelBack"))->hasActiveFocus());

    // The focus is on the Back button now, so Return closes the page, and that is what completes
    // the opener's task.
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return *ended; })) << "the opener ends with the page";
}

TEST_F(SharedPagesTest, TheDetailPagesNameTheFriendOnlyForAShare)
{
    // "Sam %s" shows that a name containing a placeholder reaches the banner unchanged.
    const struct
    {
        const char *name;
        bool series;
        QString sharedBy;
        QString banner;
    } cases[] = {
        {"film shared", false, QStringLiteral("A"), QStringLiteral("Shared by A")},
        {"film of one's own", false, QString(), QString()},
        {"series shared", true, QStringLiteral("Sam %s"), QStringLiteral("Shared by Sam %s")},
        {"series of one's own", true, QString(), QString()},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        if (t.series) {
            SeriesFields f;
            f.seriesId = XtreamCatalogue::seriesId(0);
            f.name = XtreamCatalogue::seriesName(0);
            f.playlistId = QStringLiteral("p");
            detail::detachTask(openSeriesDetail(m_view.get(), SeriesDetailArgs{Series(f), std::nullopt, std::nullopt, t.sharedBy}),
                               "series page under test");
        } else {
            MovieFields f;
            f.streamId = XtreamCatalogue::movieId(0);
            f.name = XtreamCatalogue::movieName(0);
            f.playlistId = QStringLiteral("p");
            detail::detachTask(openMovieDetail(m_view.get(), MovieDetailArgs{Movie(f), std::nullopt, t.sharedBy}), "film page under test");
        }
        QQuickItem *page = topPage();
        ASSERT_TRUE(page);
        EXPECT_EQ(bannerText(page), t.banner);
        m_nav->popToFirst();
        // The next case must start from the first page alone. Otherwise topPage() could return the
        // page being closed, which already has its item.
        ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 1; }));
    }
}

} // namespace
} // namespace zv::test
