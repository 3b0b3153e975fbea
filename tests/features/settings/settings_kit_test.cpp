/*
 * Checks the settings rows from the name of a route to the page or dialog it ends in. The first
 * tests call plain functions for badge text, focus rules and the route table, and need no window.
 * The rest share a fixture that shows a root navigator in a real window, open routes through
 * SettingsKit and then look at navigator depth, focus and item properties. Items are found by
 * objectName, so renaming one in QML breaks these tests. Pages and dialogs appear with a delay, so
 * most steps wait for a condition before they touch the item.
 */
#include "features/settings/settings_confirm.h"
#include "features/settings/settings_kit.h"
#include "features/settings/settings_routes.h"
#include "features/settings/language_screen.h"
#include "features/sync/sync_routes.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/locale_controller.h"
#include "core/prefs/preferences_store.h"
#include "state/app_scope_fixture.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"

#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Depth-first search through the visual tree, with the starting item itself included. It follows
// childItems() and not QObject children, because an item's visual parent can differ from its
// owner. With duplicate names the first one met wins, and a null start gives null.
QQuickItem *namedItem(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = namedItem(child, name))
            return found;
    return nullptr;
}

TEST(SettingsKit, BadgeShowsNothingThenTheDigitThenNinePlus)
{
    // The values sit on both sides of the two limits: 0 is the last count without a badge and 1
    // the first with one, 9 is the last shown as a digit and 10 the first shown as 9+. A negative
    // count is treated like zero.
    const struct
    {
        int count;
        const char *text;
    } cases[] = {{-1, ""}, {0, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {250, "9+"}};
    for (const auto &c : cases)
        EXPECT_EQ(settings_kit::badgeText(c.count), QString::fromLatin1(c.text)) << c.count;
}

TEST(SettingsKit, ARowWithoutAnActionNeverTakesFocus)
{
    EXPECT_FALSE(settings_kit::tileFocusable(false));
    // Having no action outweighs the request for autofocus: false with true still gives false.
    // Otherwise focus could land on a row where OK does nothing.
    EXPECT_FALSE(settings_kit::tileAutofocus(false, true));
    EXPECT_TRUE(settings_kit::tileFocusable(true));
    EXPECT_TRUE(settings_kit::tileAutofocus(true, true));
    EXPECT_FALSE(settings_kit::tileAutofocus(true, false));
    // Zero and negative offsets mean no offset, while a fraction of a pixel such as 0.5 already
    // counts as one.
    EXPECT_FALSE(settings_kit::usesInitialOffset(0));
    EXPECT_FALSE(settings_kit::usesInitialOffset(-5));
    EXPECT_TRUE(settings_kit::usesInitialOffset(0.5));
}

TEST(SettingsRoutes, EveryRowOfTheTreeHasADestinationThatLoads)
{
    QQmlEngine engine;
    const char *names[] = {"account_group", "content_group", "appearance_group", "system_group", "device_name",
                           "link_device", "parental", "friends", "linked_devices", "playlists", "epg_sources",
                           "catalogue", "live_categories", "movie_categories", "series_categories", "live_groups",
                           "movie_groups", "series_groups", "clear_history", "theme", "home_layout", "discover",
                           "display", "language", "playback", "connection", "about", "advanced"};
    for (const char *name : names) {
        const std::optional<SettingsRoute> route = settingsRoute(QString::fromLatin1(name));
        // This must stay an ASSERT, since the optional is dereferenced on the next line.
        ASSERT_TRUE(route) << name;
        // A route is usable when it has a flow or a valid page. A flow is code to run and needs no
        // page, so routes with one skip the file check below.
        ASSERT_TRUE(route->flow || route->page.isValid()) << name;
        if (route->flow)
            continue;
        // The page's file is in the module.
        EXPECT_TRUE(QFile::exists(QStringLiteral(":") + route->page.path())) << name << " " << route->page.toString().toStdString();
    }
    // An unknown name gives an empty optional, not a default page, which lets a caller tell a
    // mistyped route from a real one.
    EXPECT_FALSE(settingsRoute(QStringLiteral("nowhere")));
    // The media groups rows open their kind's management page in place of a page of their own.
    for (const char *name : {"live_groups", "movie_groups", "series_groups"})
        EXPECT_TRUE(settingsRoute(QString::fromLatin1(name))->flow) << name;
    EXPECT_EQ(settingsRoute(QStringLiteral("friends"))->page, settingsPageUrl(QStringLiteral("SettingsNotAvailablePage")));
    EXPECT_EQ(settingsRoute(QStringLiteral("linked_devices"))->page, linkedDevicesScreenUrl());
}

// Fixture with a root navigator on screen and one focused item, m_opener, that stands for the row
// from which a page or dialog is opened.
class SettingsOnScreen : public AppScopeTest
{
protected:
    void SetUp() override
    {
        // The base goes first because showRootNavigator is given the scope from c().
        AppScopeTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("settings_kit_test"), &error);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_nav
        // without checking it for null.
        ASSERT_TRUE(m_nav) << error.toStdString();
        m_opener = focusedOpener(m_view.get());
    }
    void TearDown() override
    {
        // The view goes while the scope is still up. Left to the destructor it would outlive the
        // base TearDown, because members are destroyed only after that has run.
        m_view.reset();
        AppScopeTest::TearDown();
    }

    // Two flags, because a false answer and no answer yet would look alike with one. Read yes only
    // once done is true.
    struct Asked
    {
        bool done = false;
        bool yes = false;
    };
    // The answer is written through a reference after the coroutine resumes, so the Asked object
    // must live until done is set. Setting done last means that whoever sees it also sees the
    // final answer.
    static QCoro::Task<void> ask(QObject *context, Asked &out)
    {
        out.yes = co_await confirmSettings(context, QStringLiteral("Everything goes."), QStringLiteral("Reset?"));
        out.done = true;
    }
    // Looked up anew on each call, so no pointer to a dialog that has since closed is kept.
    QQuickItem *named(const char *name) { return popupItemNamed(m_window, QString::fromLatin1(name)); }
    bool shown()
    {
        // The button can exist before its popup has finished opening, so both are required. The
        // button is tested first, and the popup is asked for its state only once the button is
        // there.
        return waitUntil([&] { return named("cancelButton") && windowPopup(m_window)->property("opened").toBool(); });
    }
    void click(QQuickItem *item)
    {
        // The mouse event needs window coordinates, so the item's own centre is mapped to the
        // scene first. For an item of 200 by 40 the local point is (100, 20).
        const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_window, Qt::LeftButton, {}, middle.toPoint());
    }

    // Declaration order matters: members are destroyed in reverse, so the window goes before the
    // engine that was declared ahead of it.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    // Neither raw pointer owns its object, and both are meant for use only between SetUp and
    // TearDown.
    Navigator *m_nav = nullptr;
    QQuickItem *m_opener = nullptr;
};

TEST_F(SettingsOnScreen, OnlyConfirmAnswersYes)
{
    {
        Asked asked;
        // The task starts at once and runs up to its first suspension, so the dialog has been
        // requested by the time ask returns. Asked is declared before it in the block and thus
        // outlives the task object.
        auto running = ask(m_opener, asked);
        ASSERT_TRUE(shown());
        EXPECT_EQ(named("confirmTitle")->property("text").toString(), QStringLiteral("Reset?"));
        EXPECT_EQ(named("confirmBody")->property("text").toString(), QStringLiteral("Everything goes."));
        EXPECT_EQ(named("confirmButton")->property("label").toString(), QStringLiteral("Confirm"));
        // Cancel holds the focus, so an immediate OK is the safe answer.
        EXPECT_TRUE(named("cancelButton")->hasActiveFocus());
        // The key goes to the focused item, so this answers through Cancel without naming it.
        QTest::keyClick(&m_window, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return asked.done; }));
        EXPECT_FALSE(asked.yes);
    }
    {
        Asked asked;
        auto running = ask(m_opener, asked);
        ASSERT_TRUE(shown());
        click(named("confirmButton"));
        ASSERT_TRUE(waitUntil([&] { return asked.done; }));
        EXPECT_TRUE(asked.yes);
    }
    {
        Asked asked;
        auto running = ask(m_opener, asked);
        ASSERT_TRUE(shown());
        // Leaving by Back presses no button and must count as a no.
        m_nav->maybePop();
        ASSERT_TRUE(waitUntil([&] { return asked.done; }));
        EXPECT_FALSE(asked.yes);
        // The pop was spent on the dialog, and the page under it is still there.
        EXPECT_EQ(m_nav->depth(), 1);
    }
}

TEST_F(SettingsOnScreen, ARoutePushesItsPageOnTheRootNavigator)
{
    SettingsKit kit;
    EXPECT_TRUE(kit.open(QStringLiteral("live_categories"), m_opener));
    EXPECT_EQ(m_nav->depth(), 2);
    EXPECT_FALSE(kit.open(QStringLiteral("nowhere"), m_opener));
    // The refused route left the stack as it was: the depth stays at the 2 reached by the first
    // call.
    EXPECT_EQ(m_nav->depth(), 2);
}

TEST_F(SettingsOnScreen, AStandInPageIsTitledAsTheRowThatOpensIt)
{
    SettingsKit kit;
    const struct
    {
        const char *route, *title;
    } rows[] = {{"friends", "Friends"}};
    for (const auto &row : rows) {
        ASSERT_TRUE(kit.open(QString::fromLatin1(row.route), m_opener)) << row.route;
        NavRoute *page = m_nav->currentRoute();
        // The route exists as soon as it is pushed, but its item can come later, so it must be
        // awaited before searching in it.
        ASSERT_TRUE(waitUntil([&] { return page->item() != nullptr; })) << row.route;
        QQuickItem *title = namedItem(page->item(), QStringLiteral("settingsTitle"));
        ASSERT_TRUE(title) << row.route;
        EXPECT_EQ(title->property("text").toString(), QString::fromLatin1(row.title)) << row.route;
        // The body still says that the feature is not there yet.
        EXPECT_TRUE(namedItem(page->item(), QStringLiteral("settingsNotAvailable"))) << row.route;
        m_nav->pop();
        // Waiting for the root gives the next row of the table the same starting depth.
        ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 1; })) << row.route;
    }
}

TEST_F(SettingsOnScreen, ADialogOfTheSettingsHandsTheFocusBackToItsRowWhenItCloses)
{
    SettingsKit kit;
    // Each entry names the item that should hold the focus once its dialog is open. The same
    // dialog is closed once by Escape and once through the navigator, since the two take different
    // ways in.
    const struct
    {
        const char *route, *shown;
        bool byEscape;
    } dialogs[] = {{"clear_history", "cancelButton", true}, {"clear_history", "cancelButton", false},
                   {"device_name", "saveButton", false}};
    for (const auto &d : dialogs) {
        m_opener->forceActiveFocus();
        // A flow finds the scope through the engine of the page it was opened from.
        ASSERT_TRUE(kit.open(QString::fromLatin1(d.route), m_view.get())) << d.route;
        // The focus must first be seen inside the dialog. Without this wait the check at the end
        // could pass while the opener had never lost the focus.
        ASSERT_TRUE(waitUntil([&] {
            return m_window.activeFocusItem() && m_window.activeFocusItem()->objectName() == QLatin1String(d.shown);
        })) << d.route;
        if (d.byEscape)
            QTest::keyClick(&m_window, Qt::Key_Escape);
        else
            m_nav->maybePop();
        EXPECT_TRUE(waitUntil([&] { return m_opener->hasActiveFocus(); })) << d.route << (d.byEscape ? " by Escape" : " by Back");
        EXPECT_EQ(m_nav->depth(), 1) << d.route;
    }
}

TEST_F(SettingsOnScreen, EachMediaGroupsRowOpensTheManagementPageOfItsKind)
{
    SettingsKit kit;
    // The kind is the page's own word and not always that of the route: the live row opens the
    // page for channel.
    const struct
    {
        const char *route, *kind;
    } rows[] = {{"live_groups", "channel"}, {"movie_groups", "movie"}, {"series_groups", "series"}};
    for (const auto &row : rows) {
        // A flow finds the scope through the engine of the item it was opened from.
        ASSERT_TRUE(kit.open(QString::fromLatin1(row.route), m_view.get())) << row.route;
        ASSERT_EQ(m_nav->depth(), 2) << row.route;
        NavRoute *page = m_nav->currentRoute();
        ASSERT_TRUE(waitUntil([&] { return page->item() != nullptr; })) << row.route;
        // The class name of a QML type carries a generated suffix, so only its beginning can be
        // compared.
        EXPECT_TRUE(QString::fromLatin1(page->item()->metaObject()->className()).startsWith(QLatin1String("MediaGroupsManageScreen")))
            << row.route;
        EXPECT_EQ(page->item()->property("kind").toString(), QString::fromLatin1(row.kind)) << row.route;
        QQuickItem *create = namedItem(page->item(), QStringLiteral("createGroup"));
        ASSERT_TRUE(create) << row.route;
        EXPECT_TRUE(waitUntil([&] { return create->hasActiveFocus(); })) << row.route;
        m_nav->pop();
        ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 1; })) << row.route;
    }
}

TEST_F(SettingsOnScreen, ChoosingALanguageRelabelsTheOpenPagesAtOnce)
{
    LocaleController &locale = LocaleController::instance();
    // The controller is one instance for the whole process, so the earlier choice is kept here and
    // put back at the end for the tests that follow. English is then set because the title is
    // compared with English text.
    const QString before = locale.chosenLanguage();
    locale.setLanguage(QStringLiteral("en"));
    NavRoute *route = m_nav->push(settingsPageUrl(QStringLiteral("SettingsScreen")), {});
    ASSERT_TRUE(waitUntil([&] { return route->item() != nullptr; }));
    QQuickItem *title = namedItem(route->item(), QStringLiteral("settingsTitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->property("text").toString(), QStringLiteral("Settings"));
    // The root's first row takes the focus.
    QQuickItem *account = namedItem(route->item(), QStringLiteral("settingsAccountRow"));
    ASSERT_TRUE(account);
    EXPECT_TRUE(waitUntil([&] { return account->hasActiveFocus(); }));

    LanguageScreenState language;
    language.attach(c());
    language.choose(QStringLiteral("de"));
    // There is no wait here on purpose: the title of a page already open must have changed by the
    // time choose returns.
    EXPECT_EQ(title->property("text").toString(), AppStrings::translate(QStringLiteral("de"), QStringLiteral("settings")));
    // Guards against a lookup that falls back to English, in which case the comparison above would
    // pass with nothing translated.
    EXPECT_NE(title->property("text").toString(), QStringLiteral("Settings"));
    EXPECT_EQ(PreferencesStore::instance().getString(LocaleController::kPreferenceKey), QStringLiteral("de"));
    locale.setLanguage(before);
}

} // namespace
} // namespace zv::test
