// The live visibility pages in a window over the stand-in panel: what shows, where focus
// goes, and the real dialogs.

#include "features/settings/settings_routes.h"

#include "state/live/live_lists_fixture.h"

#include "core/navigation/navigator.h"
#include "features/live/live_neighbour_hooks.h"
#include "core/shell/beta_flag.h"
#include "support/root_navigator_scene.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

const QString windowLiveCategoriesAction = QStringLiteral("get_live_categories");

// A preferences file that outlives the test, for the process-wide beta switch.
PreferencesStore &parkedBetaPrefs()
{
    // Function-local statics are destroyed in reverse order, so the store goes before the
    // temporary directory that holds its file.
    static QTemporaryDir dir;
    static PreferencesStore prefs(dir.filePath(QStringLiteral("beta.json")));
    return prefs;
}

// Each test calls serve() first, which fills the panel and shows the root navigator, then push()
// to open a page. Keys go to whatever item has focus in m_window, so a test must settle the focus
// before it sends one.
class LiveVisibilityOnScreen : public LiveListsTest
{
protected:
    // The beta switch is process-wide, so a test that turned it on has to leave it off for the
    // next one.
    void TearDown() override
    {
        BetaFlag::load(parkedBetaPrefs());
        BetaFlag::set(false);
        // The item tree goes before the base class takes down what the pages were built on. Left
        // to the member destructors it would outlive that, since they run after TearDown().
        m_view.reset();
        LiveListsTest::TearDown();
    }

    // The panel answers `categories` (id, name) with two channels in each.
    void serve(const QList<std::pair<QString, QString>> &categories)
    {
        // The answers are in place before addPanel(), so the first request the new panel causes
        // already finds them.
        m_panel.setAnswer(windowLiveCategoriesAction, {}, categoriesJson(categories));
        QList<LiveRow> rows;
        // Channel ids are the category id with a digit appended: category "10" named "X" yields
        // "101" ("X one") and "102" ("X two"). The hidden lists expected further down rest on
        // this.
        for (const auto &[id, name] : categories)
            rows << LiveRow{id + QStringLiteral("1"), name + QStringLiteral(" one"), id} << LiveRow{id + QStringLiteral("2"), name + QStringLiteral(" two"), id};
        m_panel.setAnswer(QStringLiteral("get_live_streams"), {}, streamsJson(rows));
        addPanel();
        waitForActiveRepo();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("live_visibility_test"), &error);
        // ASSERT_TRUE leaves the function without a value, so this helper has to stay void.
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    // Opens a settings page by its component name and returns its root item. The route's item is
    // null until the page has been created, hence the wait; a timeout is recorded as a failure and
    // null is returned.
    QQuickItem *push(const QString &component, const QVariantMap &properties = {})
    {
        NavRoute *route = m_nav->push(QVariant(settingsPageUrl(component)), properties);
        EXPECT_TRUE(waitUntil([&] { return route->item() != nullptr; }));
        return route->item();
    }
    // Looks in the window's popup rather than in a page, as dialogs are not children of the page
    // that opened them. Gives null while there is no such item, which the waits below rely on.
    QQuickItem *popupNamed(const char *name) { return popupItemNamed(m_window, QString::fromLatin1(name)); }
    void key(Qt::Key k) { QTest::keyClick(&m_window, k); }
    // A key that was never written reads as an empty list, so a test can compare without caring
    // whether anything has been stored.
    QStringList hiddenCategories() { return m_prefs->getStringList(QStringLiteral("hidden_live_categories::p")).value_or(QStringList{}); }
    QStringList hiddenChannels() { return m_prefs->getStringList(QStringLiteral("hidden_channels::p")).value_or(QStringList{}); }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(LiveVisibilityOnScreen, AnEmptyListShowsTheBarAndTheHiddenChannelsTileOnly)
{
    serve({});
    QQuickItem *page = push(QStringLiteral("LiveCategoriesSection"));
    // The bar is waited for before the checks that something is absent; on a page that has not
    // drawn yet they would hold for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return itemNamed(page, QStringLiteral("categoriesBar"))->isVisible(); }));
    EXPECT_TRUE(itemsNamed(page, QStringLiteral("categoryRow")).isEmpty());
    EXPECT_TRUE(itemNamed(page, QStringLiteral("hiddenChannelsTile"))->isVisible());
    EXPECT_FALSE(itemNamed(page, QStringLiteral("unhideAllButton"))->isVisible());
    EXPECT_FALSE(itemNamed(page, QStringLiteral("selectButton"))->isVisible()) << "beta features are off";
    EXPECT_EQ(page->property("title").toString(), QStringLiteral("Live TV categories"));
}

TEST_F(LiveVisibilityOnScreen, TheLiveBrowserOpensLiveTvCategoriesAsAPage)
{
    serve({{"10", "X"}});
    bool ended = false;
    // The coroutine takes the view and the flag as parameters instead of captures. Captures live
    // in the lambda object, which is gone after this statement, while parameters are kept in the
    // coroutine's own frame. The flag is a reference, so it must be declared before the task and
    // outlive it.
    auto opening = [](QObject *context, bool &done) -> QCoro::Task<void> {
        auto opening = openHiddenGroupsSettings(context);
        co_await std::move(opening);
        done = true;
    }(m_view.get(), ended);
    // A QCoro task runs at once up to its first real suspension, so the push has already happened
    // here: the root and the new page make two. Only the page's item may come later, hence the
    // wait that follows.
    ASSERT_EQ(m_nav->depth(), 2);
    ASSERT_TRUE(waitUntil([&] { return m_nav->currentRoute()->item() != nullptr; }));
    QQuickItem *page = m_nav->currentRoute()->item();
    EXPECT_EQ(page->objectName(), QStringLiteral("liveCategoriesSection"));
    m_nav->pop();
    // The awaited call finishes when the page is popped, not when it is shown; that is how the
    // browser learns that the user has come back.
    EXPECT_TRUE(waitUntil([&] { return ended; }));
}

TEST_F(LiveVisibilityOnScreen, OneCategoryHasNoArrows)
{
    serve({{"10", "X"}});
    QQuickItem *page = push(QStringLiteral("LiveCategoriesSection"));
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(page, QStringLiteral("categoryRow")).size() == 1; }));
    // With a single row there is no other position to move to, so the arrows are hidden altogether
    // instead of being dimmed as at the ends of a longer list.
    EXPECT_FALSE(itemNamed(page, QStringLiteral("reorderArrows"))->isVisible());
}

TEST_F(LiveVisibilityOnScreen, KeysFlipASwitchAndAnInertArrowStaysADimStop)
{
    serve({{"10", "X"}, {"20", "Y"}, {"30", "Z"}});
    QQuickItem *page = push(QStringLiteral("LiveCategoriesSection"));
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(page, QStringLiteral("categoryRow")).size() == 3; }));
    // These pointers are taken once and used to the end of the test, keeping the order from before
    // the move. rows[1] therefore still means category "20" once it has moved to the top.
    const QList<QQuickItem *> rows = itemsNamed(page, QStringLiteral("categoryRow"));
    QQuickItem *firstName = itemNamed(rows[0], QStringLiteral("categoryName"));
    ASSERT_TRUE(waitUntil([&] { return firstName->hasActiveFocus(); })) << "the first row's name opens focused";

    QQuickItem *inertUp = itemNamed(rows[0], QStringLiteral("moveUpButton"));
    // The first row cannot move up, yet its arrow must stay enabled: a disabled item cannot hold
    // the focus, and key navigation would skip it. Only the glyph is dimmed to show that it does
    // nothing.
    EXPECT_TRUE(inertUp->activeFocusOnTab() && inertUp->isEnabled());
    EXPECT_DOUBLE_EQ(itemNamed(inertUp, QStringLiteral("reorderGlyph"))->opacity(), 0.35);
    inertUp->forceActiveFocus();
    key(Qt::Key_Return);
    // Nothing is expected to happen, so there is no condition to wait for; the event loop just
    // gets time in which a wrong write would show up. The order key does not exist until a row
    // really moves.
    spin(50);
    EXPECT_FALSE(m_prefs->contains(QStringLiteral("category_order_live")));

    itemNamed(rows[1], QStringLiteral("visibilitySwitch"))->forceActiveFocus();
    key(Qt::Key_Return);
    // The list holds the ids that are hidden, so switching "20" off adds it.
    ASSERT_TRUE(waitUntil([&] { return hiddenCategories() == QStringList{"20"}; }));
    EXPECT_TRUE(waitUntil([&] {
        return itemNamed(rows[1], QStringLiteral("categorySubtitle"))->property("text").toString() == QStringLiteral("Hidden — toggle on to show");
    }));

    // Moving a row keeps its delegate, and with it the focus.
    QQuickItem *secondUp = itemNamed(rows[1], QStringLiteral("moveUpButton"));
    secondUp->forceActiveFocus();
    key(Qt::Key_Return);
    // One step up turns 10, 20, 30 into 20, 10, 30, and the whole order is stored, not just the
    // moved id.
    ASSERT_TRUE(waitUntil([&] { return m_prefs->getString(QStringLiteral("category_order_live")) == QStringLiteral(R"(["20","10","30"])"); }));
    // The positions on screen are compared because the order of the rows list says nothing about
    // the layout after the move.
    EXPECT_TRUE(waitUntil([&] { return rows[1]->mapToScene(QPointF()).y() < rows[0]->mapToScene(QPointF()).y(); }));
    EXPECT_TRUE(secondUp->hasActiveFocus());

    // OK on a name opens that category's channels.
    itemNamed(rows[0], QStringLiteral("categoryName"))->forceActiveFocus();
    key(Qt::Key_Return);
    // Root, categories and channels make a depth of three. The item is checked too, since the
    // route exists before its page does.
    ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 3 && m_nav->currentRoute()->item(); }));
    QQuickItem *channels = m_nav->currentRoute()->item();
    EXPECT_EQ(channels->objectName(), QStringLiteral("categoryChannelsSection"));
    // rows[0] is still category "10", although it is now second on screen, so its id and name are
    // what the new page must receive.
    EXPECT_EQ(channels->property("categoryId").toString(), QStringLiteral("10"));
    EXPECT_EQ(channels->property("title").toString(), QStringLiteral("X"));
}

TEST_F(LiveVisibilityOnScreen, CategorySelectionShowsTickRowsOnlyAndLeftReachesHide)
{
    // The switch is turned on before the page is pushed, so that the page is built with the Select
    // button.
    BetaFlag::load(parkedBetaPrefs());
    BetaFlag::set(true);
    serve({{"10", "X"}, {"20", "Y"}});
    QQuickItem *page = push(QStringLiteral("LiveCategoriesSection"));
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(page, QStringLiteral("categoryRow")).size() == 2; }));
    QQuickItem *select = itemNamed(page, QStringLiteral("selectButton"));
    ASSERT_TRUE(select->isVisible());
    select->forceActiveFocus();
    key(Qt::Key_Return);
    QQuickItem *bar = itemNamed(page, QStringLiteral("categorySelectBar"));
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    // Selection mode starts with everything ticked, so the user unticks what should stay visible.
    EXPECT_EQ(itemNamed(bar, QStringLiteral("selectionCount"))->property("text").toString(), QStringLiteral("2 of 2 selected"));
    // The tick rows are new items and take the focus a little later than the bar appears. A key
    // sent before that would go elsewhere.
    ASSERT_TRUE(waitUntil([&] {
        const QList<QQuickItem *> rows = itemsNamed(page, QStringLiteral("categorySelectRow"));
        return rows.size() == 2 && rows.first()->hasActiveFocus();
    }));
    EXPECT_TRUE(itemsNamed(page, QStringLiteral("categoryRow")).isEmpty());
    EXPECT_FALSE(itemNamed(page, QStringLiteral("categoriesBar"))->isVisible());
    EXPECT_FALSE(itemNamed(page, QStringLiteral("hiddenChannelsTile"))->isVisible());
    EXPECT_FALSE(itemNamed(page, QStringLiteral("liveCategoriesDescription"))->isVisible());

    // OK on the focused first row unticks it, taking the count from 2 to 1.
    key(Qt::Key_Return);
    EXPECT_EQ(itemNamed(bar, QStringLiteral("selectionCount"))->property("text").toString(), QStringLiteral("1 of 2 selected"));
    key(Qt::Key_Left);
    EXPECT_TRUE(itemNamed(bar, QStringLiteral("hideSelectedButton"))->hasActiveFocus());
    // Calls the button's activate directly, so the test does not depend on the key path through
    // the bar. Cancelling brings the normal rows back and must write nothing, although one
    // category was still ticked.
    QMetaObject::invokeMethod(itemNamed(bar, QStringLiteral("cancelSelectionButton")), "activate");
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(page, QStringLiteral("categoryRow")).size() == 2; }));
    EXPECT_TRUE(itemNamed(page, QStringLiteral("hiddenChannelsTile"))->isVisible());
    EXPECT_TRUE(hiddenCategories().isEmpty());
}

TEST_F(LiveVisibilityOnScreen, TheChannelsPageOpensOnItsFirstChannelAndSelectionReachesHideByLeft)
{
    BetaFlag::load(parkedBetaPrefs());
    BetaFlag::set(true);
    serve({{"10", "X"}});
    // Passes by hand the two properties that a category row hands over when it opens this page;
    // the name becomes the title.
    QQuickItem *page = push(QStringLiteral("CategoryChannelsSection"), {{"categoryId", "10"}, {"categoryName", "X"}});
    EXPECT_EQ(itemNamed(page, QStringLiteral("settingsTitle"))->property("text").toString(), QStringLiteral("X"));
    ASSERT_TRUE(waitUntil([&] {
        const QList<QQuickItem *> rows = itemsNamed(page, QStringLiteral("channelRow"));
        return rows.size() == 2 && rows.first()->hasActiveFocus();
    })) << "the Select button leads the list, yet the first channel has the focus";
    QQuickItem *select = itemNamed(page, QStringLiteral("selectChannelsButton"));
    ASSERT_TRUE(select && select->isVisible());

    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return hiddenChannels() == QStringList{"101"}; })) << "OK flips the focused channel";
    key(Qt::Key_Up);
    EXPECT_TRUE(select->hasActiveFocus());
    key(Qt::Key_Return);
    QQuickItem *bar = itemNamed(page, QStringLiteral("channelSelectBar"));
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    // Both channels count as selected although "101" has just been hidden: the starting selection
    // ignores the present visibility.
    EXPECT_EQ(itemNamed(bar, QStringLiteral("selectionCount"))->property("text").toString(), QStringLiteral("2 of 2 selected"));
    ASSERT_TRUE(waitUntil([&] {
        const QList<QQuickItem *> rows = itemsNamed(page, QStringLiteral("channelSelectRow"));
        return rows.size() == 2 && rows.first()->hasActiveFocus();
    }));

    // Nothing selected: Left still lands on Hide, which then does nothing.
    QMetaObject::invokeMethod(itemNamed(bar, QStringLiteral("selectNoneButton")), "activate");
    EXPECT_EQ(itemNamed(bar, QStringLiteral("selectionCount"))->property("text").toString(), QStringLiteral("0 of 2 selected"));
    // Activating the None button directly left the focus on the first tick row. Down goes to the
    // second, and Left must reach Hide from there as well.
    key(Qt::Key_Down);
    key(Qt::Key_Left);
    QQuickItem *hide = itemNamed(bar, QStringLiteral("hideSelectedButton"));
    EXPECT_TRUE(hide->hasActiveFocus());
    EXPECT_EQ(itemNamed(hide, QStringLiteral("actionLabel"))->property("text").toString(), QStringLiteral("Hide (0)"));
    key(Qt::Key_Return);
    // Gives a dialog time to open, so that its absence means something.
    spin(100);
    EXPECT_FALSE(windowPopup(m_window));

    // One ticked, Hide asks; Cancel (focused first) keeps the selection and the mode.
    itemsNamed(page, QStringLiteral("channelSelectRow")).last()->forceActiveFocus();
    // Ticks the last channel, "102", then Left goes to Hide and OK presses it.
    key(Qt::Key_Return);
    key(Qt::Key_Left);
    key(Qt::Key_Return);
    // The button does not exist until the dialog is built, so it is tested for null before its
    // focus is read. As Cancel has the focus, the next OK declines.
    ASSERT_TRUE(waitUntil([&] { return popupNamed("cancelButton") && popupNamed("cancelButton")->hasActiveFocus(); }));
    EXPECT_EQ(popupNamed("confirmTitle")->property("text").toString(), QStringLiteral("Hide the selected?"));
    key(Qt::Key_Return);
    // A closed dialog may be gone from the window or still be there with opened false; both count
    // as closed.
    ASSERT_TRUE(waitUntil([&] { return !windowPopup(m_window) || !windowPopup(m_window)->property("opened").toBool(); }));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(itemNamed(bar, QStringLiteral("selectionCount"))->property("text").toString(), QStringLiteral("1 of 2 selected"));
    EXPECT_EQ(hiddenChannels(), QStringList{"101"});

    // A count that fails refuses with the alert, whose OK has the focus.
    m_prefs->setString(QStringLiteral("hidden_channels::broken"), QStringLiteral("not a list"));
    hide->forceActiveFocus();
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return popupNamed("okButton") && popupNamed("okButton")->hasActiveFocus(); }));
    // The one selected is the channel ticked above; the refusal reports it in the alert and leaves
    // the selection mode open.
    EXPECT_TRUE(popupNamed("alertBody")->property("text").toString().endsWith(QStringLiteral("1 selected · 0 sync rows left")));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !windowPopup(m_window) || !windowPopup(m_window)->property("opened").toBool(); }));
    EXPECT_TRUE(bar->isVisible());
    // Still only the channel hidden by OK at the start: neither the cancelled nor the refused
    // attempt has written anything.
    EXPECT_EQ(hiddenChannels(), QStringList{"101"});
}

} // namespace
} // namespace zv::test
