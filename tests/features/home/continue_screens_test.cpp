// The continue-watching belt and its manage screen in a real window, driven with the keys: the
// cards, the Edit tile, the ticks and the one removal of the ticked entries, over a real
// database whose rows the removals take.

#include "features/home/continue_belt_controller.h"
#include "features/home/continue_manage_controller.h"

#include "state/app_scope_fixture.h"

#include "core/navigation/navigator.h"
#include "core/shell/my_device_name.h"
#include "data/database/sql_connection.h"
#include "data/repositories/history_repository.h"
#include "features/home/continue_actions.h"
#include "support/root_navigator_scene.h"
#include "widgets/snack_bar.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <memory>

namespace zv::test {
namespace {

// The tests here start from the same three list entries and four history rows, open a page through
// the root navigator, and compare what the QML shows, the notices heard and the history rows left.
// The list is an override that returns m_list, so removing history rows does not shorten it: a
// test that wants an entry gone edits m_list and invalidates the provider. Pages, providers and
// focus settle over several turns of the event loop, so the tests wait for a state, above all the
// focused item, before they send the next key.
QCoro::Task<bool> screensAnswer(bool value)
{
    co_return value;
}

// With no device given, the belt is expected to fall back to this device's own name on the badge.
// The progress of 0.5 is what gives a film its progress bar.
ContinueItem manageFilm(const QString &id, const QString &name, std::optional<QString> device = std::nullopt)
{
    ContinueItem e;
    MovieFields f;
    f.streamId = id;
    f.name = name;
    f.year = QStringLiteral("2019");
    f.playlistId = QStringLiteral("p");
    e.movie = Movie(std::move(f));
    e.resumeSecs = 120;
    e.progress = 0.5;
    e.fromDevice = device;
    return e;
}

// Progress stays unset, which is why the belt test finds two bars for three cards. The two spaces
// in the label matter too: the card is expected to show it as "S1 - E2".
ContinueItem manageShow(const QString &id, const QString &name)
{
    ContinueItem e;
    SeriesFields f;
    f.seriesId = id;
    f.name = name;
    f.playlistId = QStringLiteral("p");
    e.series = Series(std::move(f));
    e.resumeSecs = 300;
    e.episodeLabel = QStringLiteral("S1  E2");
    return e;
}

// The list in the test's hands (its builds counted), every notice heard, history rows in a
// real database, and a root navigator in a window.
class ContinueScreensTest : public AppScopeTest
{
protected:
    // The list is filled after the base set-up, which works because the override copies m_list
    // when the provider builds, not when it is registered.
    void SetUp() override
    {
        AppScopeTest::SetUp();
        addRow(QStringLiteral("p"), true, 0);
        // The first film and the series share id 7 and playlist p. Only the leading letter of
        // their keys, "m|p|7" and "s|p|7", tells them apart, so code that matched on the id alone
        // would fail these tests.
        m_list = {manageFilm(QStringLiteral("7"), QStringLiteral("Seven Bridges"), QStringLiteral("Den")),
                  manageShow(QStringLiteral("7"), QStringLiteral("Seven Seas")),
                  manageFilm(QStringLiteral("8"), QStringLiteral("Eight Hills"))};
        watched(QStringLiteral("7"), QStringLiteral("movie"));
        // Two episode rows point at series 7, so taking that one entry off the list has to delete
        // two rows.
        watched(QStringLiteral("701"), QStringLiteral("episode"), QStringLiteral("7"));
        watched(QStringLiteral("702"), QStringLiteral("episode"), QStringLiteral("7"));
        watched(QStringLiteral("8"), QStringLiteral("movie"));
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("continue_screens_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        // The depth before a test pushes anything, from which openManage knows that a route has
        // been added.
        m_base = m_nav->depth();
    }
    void TearDown() override
    {
        // Pages go first, then a few turns of the event loop, and only then the view and the
        // component they came from. m_nav is null if the set-up stopped early, as TearDown still
        // runs then.
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
        m_page.reset();
        AppScopeTest::TearDown();
    }
    std::vector<Override> extraOverrides() override
    {
        return {
            continueWatchingProvider.overrideWith([this](Ref) -> QCoro::Task<QList<ContinueItem>> {
                // Tests note this count before an action and wait for it to grow, so they don't
                // depend on how many builds it takes to open a page.
                ++m_listBuilds;
                QList<ContinueItem> list = m_list;
                co_return list;
            }),
            recentlyWatchedVodProvider.overrideWith([this](Ref) -> QCoro::Task<QList<ContinueItem>> {
                ++m_recentBuilds;
                co_return QList<ContinueItem>{};
            }),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) { m_snacks.append(text); })),
            continueRemoveAskProvider.overrideWithValue(ContinueRemoveAsk([this](QObject *, QString, QString body) {
                // The question is answered with yes at once, and only its body is kept for the
                // test to compare.
                m_asked.append(body);
                return screensAnswer(true);
            })),
        };
    }

    // Writes through the repository and waits for it, so the row is there on return. Episodes need
    // seriesId, since a series entry names the series and not its episodes.
    void watched(const QString &id, const QString &type, std::optional<QString> seriesId = std::nullopt)
    {
        ProgressDetails details;
        details.durationSeconds = 5400;
        details.seriesId = seriesId;
        runTask(c().read(historyRepositoryProvider)->recordProgress(id, type, QStringLiteral("p"), 120, details));
    }
    // Gives "type:id" strings in sorted order, so a comparison doesn't depend on the order in
    // which the repository returns rows. The limit of 100 is far above the five rows a test writes
    // at most.
    QStringList historyIds()
    {
        QStringList ids;
        for (const WatchHistoryData &row : runTask(c().read(historyRepositoryProvider)->recent(100)))
            ids.append(row.contentType + u':' + row.contentId);
        ids.sort();
        return ids;
    }
    // The trigger makes SQLite abort a delete on this table while reads and inserts go on working,
    // so a removal fails inside the database and historyIds can still count what is left.
    void refuseDeletes()
    {
        runTask(db().run([](SqlConnection &conn) {
            conn.execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON watch_history "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        }));
    }

    // The manage screen pushed as the Edit tile pushes it, once its rows are there.
    QQuickItem *openManage()
    {
        // The task is held in a member and not waited for, so the test can drive the page whatever
        // the task still has to do.
        m_closing = std::make_unique<QCoro::Task<void>>(openContinueManageScreen());
        // The route can be on the stack before its item is loaded, so both are waited for.
        if (!waitUntil([&] { return m_nav->depth() > m_base && m_nav->currentRoute()->item(); }))
            return nullptr;
        QQuickItem *page = m_nav->currentRoute()->item();
        // A loaded page may still lack its list. Null tells the caller that the rows never came,
        // so callers assert on the result before using it.
        if (!waitUntil([&] { return manage(page) && manage(page)->phase() == ContinueManageController::Phase::List; }))
            return nullptr;
        return page;
    }
    static ContinueManageController *manage(QQuickItem *page)
    {
        // The cast gives null if the property is missing or holds something else, which openManage
        // takes as not ready yet.
        return qobject_cast<ContinueManageController *>(page->property("manage").value<QObject *>());
    }
    // Looks only at rows still shown, in list order. A tick whose entry has left the list is
    // missing here even while the button still counts it.
    static QStringList ticked(const ContinueManageController &screen)
    {
        QStringList keys;
        for (const QVariant &row : screen.rows())
            if (row.toMap().value(QStringLiteral("selected")).toBool())
                keys.append(row.toMap().value(QStringLiteral("key")).toString());
        return keys;
    }
    QString focusedName() const
    {
        QQuickItem *item = m_window.activeFocusItem();
        return item ? item->objectName() : QString();
    }
    void key(Qt::Key k)
    {
        // The short spin lets the focus move before the next key, which goes to whichever item has
        // the focus by then.
        QTest::keyClick(&m_window, k);
        spin(20);
    }
    // Down from the first row to the button, then OK.
    void pressRemove(QQuickItem *page)
    {
        // Stops as soon as the button has the focus; the limit of five keeps a lost focus from
        // looping for ever.
        for (int i = 0; i < 5 && focusedName() != QLatin1String("continueRemoveSelected"); ++i)
            key(Qt::Key_Down);
        // A failed ASSERT leaves only this helper, and the test that called it carries on with its
        // own checks.
        ASSERT_EQ(focusedName(), QStringLiteral("continueRemoveSelected"));
        key(Qt::Key_Return);
        // The wait needs both a notice and the end of the work. It relies on m_snacks being empty
        // beforehand, so a test can use this helper once unless it clears the list.
        ASSERT_TRUE(waitUntil([&] { return !m_snacks.isEmpty() && !manage(page)->busy(); }));
    }
    QString buttonText(QQuickItem *page) const
    {
        QQuickItem *label = itemNamed(page, QStringLiteral("continueRemoveSelectedLabel"));
        return label ? label->property("text").toString() : QString();
    }

    QList<ContinueItem> m_list;
    int m_listBuilds = 0;
    int m_recentBuilds = 0;
    QStringList m_snacks;
    QStringList m_asked;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    std::unique_ptr<QQmlComponent> m_page;
    std::unique_ptr<QCoro::Task<void>> m_closing;
    Navigator *m_nav = nullptr;
    int m_base = 0;
};

TEST_F(ContinueScreensTest, AFilmAndASeriesOfOneIdTickApartAndGoInOneRemoval)
{
    QQuickItem *page = openManage();
    ASSERT_TRUE(page);
    ContinueManageController &screen = *manage(page);
    // Return acts on the focused item, so a key sent before the first row has the focus would tick
    // nothing.
    ASSERT_TRUE(waitUntil([&] { return focusedName() == QLatin1String("continueManageRow0"); })) << "the first row has the focus";
    EXPECT_EQ(buttonText(page), QStringLiteral("Remove selected (0)"));

    key(Qt::Key_Return);
    EXPECT_EQ(ticked(screen), QStringList{QStringLiteral("m|p|7")}) << "the film alone";
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(ticked(screen), (QStringList{QStringLiteral("m|p|7"), QStringLiteral("s|p|7")}));
    EXPECT_EQ(buttonText(page), QStringLiteral("Remove selected (2)"));
    const int listBuilds = m_listBuilds;
    // The recent list is built once here, so that its count has a settled starting point before
    // the removal.
    ASSERT_TRUE(settledValue(recentlyWatchedVodProvider).has_value());
    const int recentBuilds = m_recentBuilds;

    pressRemove(page);

    // The notice counts entries, not rows: a film and a series make 2, though three history rows
    // go.
    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Removed 2")});
    EXPECT_EQ(historyIds(), QStringList{QStringLiteral("movie:8")}) << "the film and every episode of the series went";
    // The recent list is read inside the wait because the test keeps no listener on it that would
    // make it build again.
    EXPECT_TRUE(waitUntil([&] {
        c().read(recentlyWatchedVodProvider);
        return m_listBuilds > listBuilds && m_recentBuilds > recentBuilds;
    })) << "both lists are read again";
    EXPECT_TRUE(ticked(screen).isEmpty());
    // m_list still holds both removed entries, so a count of 0 means that the ticks themselves
    // were dropped, not merely their rows.
    EXPECT_EQ(buttonText(page), QStringLiteral("Remove selected (0)"));
    EXPECT_EQ(m_nav->depth(), m_base + 1) << "the screen stays open";
}

TEST_F(ContinueScreensTest, ATickedEntryThatLeftTheListCountsOnTheButtonButIsNotRemoved)
{
    QQuickItem *page = openManage();
    ASSERT_TRUE(page);
    ContinueManageController &screen = *manage(page);
    // Row 0 is the film of id 7 and row 2 the film of id 8; the series between them stays
    // unticked.
    screen.toggle(0);
    screen.toggle(2);
    // Another device's refresh drops the film of id 8 from the list.
    m_list.removeLast();
    // Changing m_list has no effect until the provider is invalidated and its override runs again.
    c().invalidate(continueWatchingProvider);
    ASSERT_TRUE(waitUntil([&] { return screen.rows().size() == 2; }));
    EXPECT_EQ(buttonText(page), QStringLiteral("Remove selected (2)"));

    // The ticks were set by calls, not keys, and the rows have just changed, so any focused row
    // will do as the place to start from.
    ASSERT_TRUE(waitUntil([&] { return focusedName().startsWith(QLatin1String("continueManageRow")); }));
    pressRemove(page);

    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Removed 1")});
    // The row of film 8 stays because its tick no longer matches a listed entry, and the episodes
    // stay because the series was never ticked.
    EXPECT_EQ(historyIds(), (QStringList{QStringLiteral("episode:701"), QStringLiteral("episode:702"), QStringLiteral("movie:8")}));
}

TEST_F(ContinueScreensTest, AFailedRemovalKeepsTheTicksAndTheRowsToggleAgain)
{
    // Set after the history rows are written and before the page opens, so only the removal runs
    // into it.
    refuseDeletes();
    QQuickItem *page = openManage();
    ASSERT_TRUE(page);
    ContinueManageController &screen = *manage(page);
    ASSERT_TRUE(waitUntil([&] { return focusedName() == QLatin1String("continueManageRow0"); }));
    key(Qt::Key_Return);

    pressRemove(page);

    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Something went wrong")});
    EXPECT_FALSE(screen.busy());
    EXPECT_EQ(ticked(screen), QStringList{QStringLiteral("m|p|7")}) << "kept for another try";
    EXPECT_EQ(buttonText(page), QStringLiteral("Remove selected (1)"));
    EXPECT_EQ(historyIds().size(), 4);
    // The first toggle takes the kept tick off the film and the second puts one on the series,
    // which leaves the series alone.
    screen.toggle(0);
    screen.toggle(1);
    EXPECT_EQ(ticked(screen), QStringList{QStringLiteral("s|p|7")});
}

TEST_F(ContinueScreensTest, TheBeltShowsEachEntrysDeviceAndProgressAndEditOpensTheManageScreen)
{
    // This name is the expected badge for the two entries that carry no device, so it is set
    // before the belt is built.
    MyDeviceName::set(QStringLiteral("Attic Box"));
    m_page = std::make_unique<QQmlComponent>(&m_engine);
    m_page->setData("import QtQuick\nimport ZelvoView\n"
                    "FocusScope { focus: true\n"
                    "  DpadRescue { anchors.fill: parent\n"
                    "    ContinueWatchingBelt { objectName: \"beltUnderTest\"; width: 800; focus: true; posterWidth: 120; beltHeight: 230 } } }",
                    QUrl(QStringLiteral("qrc:/continue_belt_test.qml")));
    // The page is written inline, so an error in the QML shows up here with its text and not as a
    // page that never appears.
    ASSERT_TRUE(m_page->isReady()) << m_page->errorString().toStdString();
    NavRoute *route = m_nav->push(QVariant::fromValue<QObject *>(m_page.get()));
    ASSERT_TRUE(waitUntil([&] { return route->item() != nullptr; }));
    QQuickItem *belt = itemNamed(route->item(), QStringLiteral("beltUnderTest"));
    ASSERT_TRUE(belt);
    ASSERT_TRUE(waitUntil([&] { return belt->property("hasContent").toBool(); }));
    // Cards are created over several turns; reading the badges before all three exist would
    // compare a shorter list.
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(belt, QStringLiteral("deviceBadgeText")).size() == 3; }));

    QStringList badges;
    for (QQuickItem *badge : itemsNamed(belt, QStringLiteral("deviceBadgeText")))
        badges.append(badge->property("text").toString());
    EXPECT_EQ(badges, (QStringList{QStringLiteral("Den"), QStringLiteral("Attic Box"), QStringLiteral("Attic Box")}));
    EXPECT_EQ(itemsNamed(belt, QStringLiteral("progressBar")).size(), 2) << "the series has no progress";
    QStringList subtitles;
    for (QQuickItem *line : itemsNamed(belt, QStringLiteral("posterSubtitle")))
        subtitles.append(line->property("text").toString());
    // Films show their year and the series its episode label, with the double space turned into a
    // dash.
    EXPECT_EQ(subtitles, (QStringList{QStringLiteral("2019"), QStringLiteral("S1 - E2"), QStringLiteral("2019")}));

    // A film played elsewhere writes the history: the belt has the list read again.
    const int builds = m_listBuilds;
    // The new row is not in m_list, so the cards stay as they were and only the build count can
    // show the re-read.
    watched(QStringLiteral("9"), QStringLiteral("movie"));
    EXPECT_TRUE(waitUntil([&] { return m_listBuilds > builds; }));

    // The more action on the second card asks to remove the series, and takes it.
    ASSERT_TRUE(waitUntil([&] { return focusedName() == QLatin1String("continueCard0"); }));
    // The belt's entry moves come a turn or two after the focus.
    spin(200);
    key(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return focusedName() == QLatin1String("continueCard1"); })) << focusedName().toStdString();
    key(Qt::Key_Menu);
    ASSERT_TRUE(waitUntil([&] { return !m_snacks.isEmpty(); }));
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Take Seven Seas off the list. Your favourites are not affected.")});
    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Removed Seven Seas")});
    // Both episodes of series 7 are gone while the film of the same id stays; movie:9 is the row
    // written above.
    EXPECT_EQ(historyIds(), (QStringList{QStringLiteral("movie:7"), QStringLiteral("movie:8"), QStringLiteral("movie:9")}));

    // Right past the last card to Edit, and OK.
    for (int i = 0; i < 5 && focusedName() != QLatin1String("viewAllTile"); ++i) {
        key(Qt::Key_Right);
        spin(100);
    }
    ASSERT_EQ(focusedName(), QStringLiteral("viewAllTile"));
    key(Qt::Key_Return);
    // Until the new route has loaded, the current item may be null or still the belt's page, so
    // the wait checks the name as well.
    ASSERT_TRUE(waitUntil([&] {
        return m_nav->currentRoute()->item() && m_nav->currentRoute()->item()->objectName() == QLatin1String("continueManageScreen");
    }));
    // The name is not part of the fixture, so it is cleared here to keep it out of later tests.
    MyDeviceName::set(QString(), MyDeviceName::Empty::Allow);
}

} // namespace
} // namespace zv::test
