/*
 * Follows the group action of the film and series detail controllers from the action list, through
 * the sheet it opens, to the stored member row and the focus request sent on closing. The
 * controllers are created directly and reached through one driver struct, so a single test body
 * serves both kinds of title. The fixture owns the controllers, their launch arguments and the
 * window, and both cases share that window and the database. A case therefore has to see its sheet
 * gone before the next one begins.
 */
#include "features/detail/movie_detail_controller.h"
#include "features/detail/series_detail_controller.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/navigation/navigator.h"
#include "data/repositories/media_groups_repository.h"
#include "features/detail/series_hero_actions.h"
#include "features/live/live_data_setup.h"
#include "state/content_actions/item_actions.h"
#include "state/live/media_groups_state.h"
#include "support/root_navigator_scene.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace zv::test {
namespace {

// A film or series page as the test drives it: its bar's actions, running one of them, and
// the action the page asks to focus next.
struct DetailPageDriver
{
    // The callbacks hold raw pointers to controllers owned by the fixture, so a driver must not be
    // used after TearDown clears them.
    std::function<bool()> ready;
    std::function<QVariantList()> actions;
    std::function<void(const QString &)> activate;
    // Records from the moment the page is opened, so a focus request sent too early is caught as
    // well.
    std::unique_ptr<QSignalSpy> focusRequests;
};

// The film and series pages over the stand-in panel as playlist "p", with the Live feature's
// start-up hooks in place and a root navigator in a real window, so the group sheet they open
// is the real one over the real database.
class DetailAddToGroupTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the panel, the hooks and the navigator all work with
        // what it prepares, such as the container that c() returns.
        ContentActionsTest::SetUp();
        addPanel();
        waitForPlaylists(1);
        installLiveContentActionHooks();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("detail_add_to_group_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    void TearDown() override
    {
        // Controllers go before the launches, since each was given a raw pointer to its launch.
        // The view goes while the engine and window members still exist, and the base fixture is
        // taken down last.
        m_films.clear();
        m_series.clear();
        m_launches.clear();
        m_view.reset();
        ContentActionsTest::TearDown();
    }
    std::vector<Override> extraOverrides() override
    {
        // The cast makes the override a Clock pointer, not a FakeClock one. The container is given
        // the address of m_clock, which stays owned by this fixture.
        return {itemActionsClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))};
    }

    // Passes only the id, name, category and playlist; the image, year and container extension are
    // left for the page to find.
    DetailPageDriver openFilm(int index)
    {
        MovieFields f;
        f.streamId = XtreamCatalogue::movieId(index);
        f.name = XtreamCatalogue::movieName(index);
        f.categoryId = XtreamCatalogue::vodCategoryId(XtreamCatalogue::categoryOf(index, XtreamCatalogue().vodCategories));
        f.playlistId = QStringLiteral("p");
        // The launch is held by pointer in a vector, so its address stays the same when later
        // pages make the vector grow.
        m_launches.push_back(std::make_unique<DetailLaunch>(MovieDetailArgs{Movie(std::move(f)), std::nullopt, QString()}));
        m_films.push_back(std::make_unique<MovieDetailController>());
        MovieDetailController *page = m_films.back().get();
        page->setPageWidth(600);
        // The launch is set before attach, so the controller already knows its title when it is
        // connected to the container.
        page->setLaunch(m_launches.back().get());
        page->attach(c());
        DetailPageDriver driver;
        driver.ready = [page] { return page->status() == QStringLiteral("ready"); };
        driver.actions = [page] { return page->actions(); };
        driver.activate = [page](const QString &id) { page->activate(id); };
        driver.focusRequests = std::make_unique<QSignalSpy>(page, &MovieDetailController::focusRequested);
        return driver;
    }
    // Does the same for a series, but passes no category either. The actions and focus requests
    // belong to the hero object here, while readiness is still asked of the page.
    DetailPageDriver openSeries(int index)
    {
        SeriesFields f;
        f.seriesId = XtreamCatalogue::seriesId(index);
        f.name = XtreamCatalogue::seriesName(index);
        f.playlistId = QStringLiteral("p");
        m_launches.push_back(std::make_unique<DetailLaunch>(SeriesDetailArgs{Series(f), std::nullopt, std::nullopt, QString()}));
        m_series.push_back(std::make_unique<SeriesDetailController>());
        SeriesDetailController *page = m_series.back().get();
        page->setLaunch(m_launches.back().get());
        page->attach(c());
        SeriesHeroActions *hero = page->hero();
        DetailPageDriver driver;
        driver.ready = [page] { return page->status() == SeriesDetailController::Status::Body; };
        driver.actions = [hero] { return hero->actions(); };
        driver.activate = [hero](const QString &id) { hero->activate(id); };
        driver.focusRequests = std::make_unique<QSignalSpy>(hero, &SeriesHeroActions::focusActionRequested);
        return driver;
    }

    // Looks in the window's popup and may give null while no sheet is up, so the first wait in the
    // test checks the pointer.
    QQuickItem *inSheet(const QString &name) { return popupItemNamed(m_window, name); }

    FakeClock m_clock;
    // Members are destroyed in reverse order, so the window and view declared below go before the
    // engine.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
    std::vector<std::unique_ptr<DetailLaunch>> m_launches;
    std::vector<std::unique_ptr<MovieDetailController>> m_films;
    std::vector<std::unique_ptr<SeriesDetailController>> m_series;
};

QStringList actionIds(const QVariantList &actions)
{
    QStringList ids;
    for (const QVariant &action : actions)
        ids.append(action.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

// Gives an empty map when the id is absent, so the checks on its values fail with ordinary
// messages.
QVariantMap actionNamed(const QVariantList &actions, const QString &id)
{
    for (const QVariant &action : actions)
        if (action.toMap().value(QStringLiteral("id")).toString() == id)
            return action.toMap();
    return {};
}

// Both pages offer Add to group between My List and Share; it opens the group sheet for the
// page's title, a tick there stores the title in the group, and closing the sheet hands the
// focus back to the action.
TEST_F(DetailAddToGroupTest, AddToGroupOpensTheSheetForThePagesTitleAndItsTickIsStored)
{
    struct Case
    {
        const char *what;
        QString kind;
        std::function<DetailPageDriver()> open;
        QString id;
        QString name;
        QString image;
        QString year;
        std::optional<QString> containerExt;
        QString categoryId;
    };
    // The expected image, year and extension, and the series category, are not in the arguments
    // the openers pass. They reach the stored row only if the page adds what it loaded.
    const QList<Case> cases{
        {"film", "movie", [this] { return openFilm(1); }, XtreamCatalogue::movieId(1), XtreamCatalogue::movieName(1),
         "http://posters.example/film/1.jpg", "1971", QStringLiteral("mp4"), XtreamCatalogue::vodCategoryId(1)},
        {"series", "series", [this] { return openSeries(0); }, XtreamCatalogue::seriesId(0), XtreamCatalogue::seriesName(0),
         "http://posters.example/series/0.jpg", "1990", std::nullopt, XtreamCatalogue::seriesCategoryId(0)},
    };
    MediaGroupsRepository &groups = *c().read(mediaGroupsRepositoryProvider);
    for (const Case &row : cases) {
        // The group exists before the page opens and is made for this kind of title. Both groups
        // are called Night, so the returned id is what tells them apart later.
        const QString night = runTask(groups.createGroup(row.kind, QStringLiteral("Night")));
        DetailPageDriver page = row.open();
        // Ready alone is not enough to go on: the group action must be in the list too, or the
        // exact comparison below could run on a shorter bar.
        ASSERT_TRUE(waitUntil([&] { return page.ready() && actionIds(page.actions()).contains(QStringLiteral("group")); }))
            << row.what << ": " << actionIds(page.actions()).join(u',').toStdString();
        EXPECT_EQ(actionIds(page.actions()), (QStringList{"play", "favourite", "myList", "group", "share"})) << row.what;
        const QVariantMap group = actionNamed(page.actions(), QStringLiteral("group"));
        EXPECT_EQ(group.value(QStringLiteral("label")).toString(), QStringLiteral("Add to group")) << row.what;
        EXPECT_EQ(group.value(QStringLiteral("icon")).toString(), QStringLiteral("star_outline")) << row.what;
        EXPECT_EQ(group.value(QStringLiteral("foldPriority")).toInt(), 3) << row.what;
        EXPECT_TRUE(group.value(QStringLiteral("restoresFocus")).toBool()) << row.what;

        page.activate(QStringLiteral("group"));
        // The sheet fills after the action returns, so the wait is for its first row to carry the
        // group's name, not merely for a popup to appear.
        ASSERT_TRUE(waitUntil([&] {
            QQuickItem *first = inSheet(QStringLiteral("groupRow0"));
            return first && first->property("groupName").toString() == QLatin1String("Night");
        })) << row.what;
        EXPECT_EQ(inSheet(QStringLiteral("sheetTitle"))->property("text").toString(),
                  QStringLiteral("Add to group · ") + row.name + QStringLiteral(" · p"))
            << row.what;
        EXPECT_FALSE(inSheet(QStringLiteral("groupRow0"))->property("checked").toBool()) << row.what;

        QMetaObject::invokeMethod(inSheet(QStringLiteral("groupRow0")), "activate");
        // The tick is waited for before the database is read, because activating the row does not
        // finish the write at once.
        ASSERT_TRUE(waitUntil([&] { return inSheet(QStringLiteral("groupRow0"))->property("checked").toBool(); })) << row.what;
        // Reads by the group's id straight from the database, so a title stored in the other Night
        // group would not pass.
        const QList<MediaGroupMember> stored = runTask(db().groupMembersFor(night));
        ASSERT_EQ(stored.size(), 1) << row.what;
        const MediaGroupMember &m = stored.first();
        EXPECT_EQ(m.contentId, row.id) << row.what;
        EXPECT_EQ(m.playlistId, QStringLiteral("p")) << row.what;
        EXPECT_EQ(m.title, OptText(row.name)) << row.what;
        EXPECT_EQ(m.imageUrl, OptText(row.image)) << row.what;
        EXPECT_EQ(m.year, OptText(row.year)) << row.what;
        // A series has no container extension, and the stored field must then be empty like a
        // default OptText.
        EXPECT_EQ(m.containerExt, row.containerExt ? OptText(*row.containerExt) : OptText()) << row.what;
        EXPECT_EQ(m.categoryId, OptText(row.categoryId)) << row.what;
        EXPECT_FALSE(m.isAdult) << row.what;

        // The request must come from closing the sheet, not from the tick; an earlier one would
        // pull the focus out of an open sheet.
        EXPECT_TRUE(page.focusRequests->isEmpty()) << row.what << ": the sheet is still open";
        QMetaObject::invokeMethod(windowPopup(m_window), "close");
        ASSERT_TRUE(waitUntil([&] { return !page.focusRequests->isEmpty(); })) << row.what;
        EXPECT_EQ(page.focusRequests->first().first().toString(), QStringLiteral("group")) << row.what;
        // The next case looks up groupRow0 and the name Night again, so a film sheet that lingered
        // could be taken for the series one.
        EXPECT_TRUE(waitUntil([&] {
            // The sheet goes by deleteLater, which a bare event pass leaves pending.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return windowPopup(m_window) == nullptr;
        })) << row.what;
        // Only the root page is left on the navigator: the controller was never pushed as a route,
        // and the closed sheet leaves none behind.
        EXPECT_EQ(m_nav->depth(), 1) << row.what;
    }
}

} // namespace
} // namespace zv::test
