// Settings pages on the root navigator, driven by keys: what holds the focus as their sheets and
// keyboards open and close.

#include "features/settings/settings_routes.h"

#include "state/parental/parental_fixture.h"
#include "support/root_navigator_scene.h"
#include "support/run_task.h"

#include "core/navigation/navigator.h"
#include "data/database/app_database.h"
#include "widgets/own_keyboard_switch.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Sets up a root navigator in a window over the parental scope. Tests push a settings page, send
// keys to the window and poll for the item that ends up with the focus, since focus and popups
// settle only after the event loop has run.
class SettingsFocusTest : public ParentalScopeTest
{
protected:
    void SetUp() override
    {
        ParentalScopeTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("settings_focus_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
    }
    void TearDown() override
    {
        // The view works on the scope that the base class takes down, so it has to go first.
        m_view.reset();
        ParentalScopeTest::TearDown();
    }

    // Waits for the page's item to be created. A timeout is recorded as a failure but still
    // returns null, so callers assert on the result.
    QQuickItem *push(const char *component)
    {
        NavRoute *route = m_nav->push(settingsPageUrl(QString::fromLatin1(component)), {});
        EXPECT_TRUE(waitUntil([&] { return route->item() != nullptr; })) << component;
        return route->item();
    }
    QQuickItem *focused() { return m_window.activeFocusItem(); }
    // A null item simply never has the focus, so a failed lookup ends as a timed-out wait and not
    // as a crash.
    bool focusOn(QQuickItem *item)
    {
        return waitUntil([&] { return item && item->hasActiveFocus(); });
    }
    void press(Qt::Key key) { QTest::keyClick(&m_window, key); }
    // Sends one key click per character by its Latin-1 code, so the text has to stay within that
    // range.
    void type(const QString &text)
    {
        for (const QChar ch : text)
            QTest::keyClick(&m_window, ch.toLatin1());
    }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(SettingsFocusTest, TheParentalPageShowsTheRowsOfItsProfile)
{
    addProfile(QStringLiteral("kid"), true);
    const struct
    {
        const char *profile;
        bool kidNote, rows;
    } cases[] = {{"default", false, true}, {"kid", true, false}};
    for (const auto &c : cases) {
        // Switched before the page is pushed, so each page is opened with its profile already in
        // place.
        switchTo(QString::fromLatin1(c.profile));
        QQuickItem *page = push("ParentalSection");
        ASSERT_TRUE(page) << c.profile;
        QQuickItem *unlock = itemNamed(page, QStringLiteral("parentalUnlock"));
        QQuickItem *change = itemNamed(page, QStringLiteral("parentalChangePin"));
        ASSERT_TRUE(unlock && change) << c.profile;
        EXPECT_TRUE(waitUntil([&] { return unlock->isVisible() == c.rows; })) << c.profile;
        // The wait above has seen the rows settle, so the other row and the note are read at once.
        EXPECT_EQ(change->isVisible(), c.rows) << c.profile;
        QQuickItem *note = itemNamed(page, QStringLiteral("parentalKidNote"));
        ASSERT_TRUE(note) << c.profile;
        EXPECT_EQ(note->isVisible(), c.kidNote) << c.profile;
        if (c.rows) {
            EXPECT_TRUE(focusOn(unlock)) << "the unlock row takes the page's focus";
        }
        m_nav->pop();
        // Waits for the pop to finish so that the next profile's page is pushed onto the bare
        // root.
        ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 1; }));
    }
}

TEST_F(SettingsFocusTest, ThePinSheetTakesTheDigitsAndBackGivesTheFocusBackToTheRow)
{
    switchTo(QStringLiteral("default"));
    QQuickItem *page = push("ParentalSection");
    ASSERT_TRUE(page);
    QQuickItem *unlock = itemNamed(page, QStringLiteral("parentalUnlock"));
    ASSERT_TRUE(focusOn(unlock));

    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return popupItemNamed(m_window, QStringLiteral("pinField")) != nullptr; }));
    // The sheet may destroy the field as it closes. The QPointer turns null then, and the wait
    // below accepts either a destroyed or a hidden field.
    QPointer<QQuickItem> field = popupItemNamed(m_window, QStringLiteral("pinField"));
    ASSERT_TRUE(focusOn(field)) << "the field has the focus as the sheet opens";
    type(QStringLiteral("12"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("12"));

    // Back (Escape, through the shell) closes the sheet, not the page under it.
    m_nav->maybePop();
    ASSERT_TRUE(waitUntil([&] { return !field || !field->isVisible(); })) << "Back closes the sheet";
    EXPECT_EQ(m_nav->depth(), 2);
    EXPECT_TRUE(focusOn(unlock));
    // Two digits were typed and then abandoned, so adult content must still be hidden.
    EXPECT_EQ(c().read(adultVisibilityProvider), AdultVisibility::hidden);
}

TEST_F(SettingsFocusTest, AGuideAddedThroughBothKeyboardsLeavesTheFocusOnAddAGuide)
{
    addRow(QStringLiteral("p1"), true, 0);
    // The guide is stored for the active playlist, so that has to be known before the page opens.
    ASSERT_TRUE(waitUntil([&] { return activePlaylistIdOf(c().read(activePlaylistProvider)) == QStringLiteral("p1"); }));
    // The computer's keyboard types into either form; Return closes it once it has typed.
    const struct
    {
        bool ownKeyboard;
        // The hosts differ so that the second round cannot be satisfied by the guide saved in the
        // first.
        const char *entry, *host;
    } forms[] = {{false, "deviceKeyboardInput", "127.0.0.1"}, {true, "keyboardPanel", "127.0.0.2"}};
    for (const auto &form : forms) {
        // Stored before the page is pushed; it decides which of the two keyboards the add row will
        // open.
        OwnKeyboardSwitch::store(&c(), form.ownKeyboard);
        QQuickItem *page = push("EpgSourcesScreen");
        ASSERT_TRUE(page);
        QQuickItem *add = itemNamed(page, QStringLiteral("epgAddRow"));
        ASSERT_TRUE(focusOn(add)) << form.entry;
        // The text of the keyboard on screen, as it tells its caller.
        const auto entryText = [&]() -> std::optional<QString> {
            if (!popupItemNamed(m_window, QString::fromLatin1(form.entry)))
                return std::nullopt;
            return windowPopup(m_window)->property("text").toString();
        };

        press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return entryText() == QString(); })) << form.entry;
        type(QStringLiteral("http://%1:9/guide.xml").arg(QString::fromLatin1(form.host)));
        press(Qt::Key_Return);
        // The second asks for the name, with the link's host filled in.
        ASSERT_TRUE(waitUntil([&] { return entryText() == QString::fromLatin1(form.host); }))
            << form.entry << ": " << entryText().value_or(QStringLiteral("(none)")).toStdString();
        type(QStringLiteral("x"));
        press(Qt::Key_Return);

        const QString label = QString::fromLatin1(form.host) + QLatin1Char('x');
        // Saving runs on after the keyboard closes, so the database is polled for the label.
        ASSERT_TRUE(waitUntil([&] {
            const QList<EpgSource> rows = runTask(db().epgSourcesFor(QStringLiteral("p1")));
            return std::any_of(rows.cbegin(), rows.cend(), [&](const EpgSource &row) { return row.label == label; });
        })) << form.entry;
        EXPECT_TRUE(focusOn(add)) << form.entry << ": focus on " << (focused() ? focused()->metaObject()->className() : "nothing");
        // The rows answer the arrows again.
        press(Qt::Key_Down);
        EXPECT_TRUE(focusOn(itemNamed(page, QStringLiteral("epgUpdateRow")))) << form.entry;
        m_nav->pop();
        ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 1; }));
    }
}

} // namespace
} // namespace zv::test
