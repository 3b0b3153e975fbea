/*
 * Opens the player's line limit dialog and its snack bar over a plain item in a shown
 * QQuickWindow, and checks what they display, how they close and what the caller is told. The
 * popups are found as children of the window's content item and read by property name, so no QML
 * type is needed here. The dialog's answer comes back as a task that stays pending until the user
 * or the caller's end settles it. A root navigator has to be set before the dialog can be
 * dismissed by going back.
 */
#include "features/player/player_routes.h"

#include "core/app_library.h"
#include "core/navigation/navigator.h"
#include "support/run_task.h"
#include "widgets/snack_bar.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QPointer>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {
namespace {

// A screen item in a shown window of an engine with the app's module, under a root navigator.
class EntryDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        prepareEngine(m_engine);
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nItem { anchors.fill: parent }", QUrl(QStringLiteral("qrc:/entry_dialogs_test.qml")));
        m_screen.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(m_screen) << component.errorString().toStdString();
        m_window.resize(800, 600);
        m_screen->setParentItem(m_window.contentItem());
        m_window.show();
        m_nav.setRoot(true);
    }
    // Undoes setRoot(true) from SetUp; the last test has already turned it off itself, so this may
    // run a second time.
    void TearDown() override { m_nav.setRoot(false); }

    // Returns the first popup among the content item's QObject children, or null when there is
    // none. The tests poll for that null to see that a popup is gone, and with two popups present
    // it may give the older one.
    QObject *popup() const
    {
        for (QObject *child : m_window.contentItem()->children())
            if (child->inherits("QQuickPopup"))
                return child;
        return nullptr;
    }

    // Destruction runs from the bottom up: navigator, screen item, window, then the engine, so the
    // item goes before the window it sits in and the engine that created it.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_screen;
    Navigator m_nav;
};

TEST_F(EntryDialogsTest, TheLineDialogAnswersContinueOnlyForItsButton)
{
    enum class Way { continueButton, back, callerGone };
    const struct
    {
        const char *how;
        Way way;
        bool proceed;
    } cases[] = {
        {"continue", Way::continueButton, true},
        {"back through the navigator", Way::back, false},
        {"the caller goes away", Way::callerGone, false}, // last: the screen is gone then
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        auto asking = showLineLimitDialog(m_screen.get(), QStringLiteral("Recording in progress"), QStringLiteral("Stops \"News\"."));
        QObject *dialog = popup();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("Recording in progress"));
        EXPECT_EQ(dialog->property("body").toString(), QStringLiteral("Stops \"News\"."));
        // The popup exists before its opening has finished, so the wait covers the time until it
        // is fully open.
        EXPECT_TRUE(dialog->property("opened").toBool() || waitUntil([&] { return dialog->property("opened").toBool(); }));
        EXPECT_FALSE(asking.isReady());
        switch (c.way) {
        case Way::continueButton:
            QMetaObject::invokeMethod(dialog->property("continueButton").value<QObject *>(), "activate");
            break;
        case Way::back:
            // A true result means the navigator found something to pop, here the dialog.
            EXPECT_TRUE(m_nav.maybePop());
            break;
        case Way::callerGone:
            // Destroying the item the dialog was opened for must settle the task with false rather
            // than leave it pending.
            m_screen.reset();
            break;
        }
        EXPECT_EQ(runTask(std::move(asking)), c.proceed);
        EXPECT_TRUE(waitUntil([&] { return popup() == nullptr; })) << "the dialog goes once answered";
    }
}

TEST_F(EntryDialogsTest, TheSnackBarShowsItsTextAndGoesByItself)
{
    showPlayerSnack(m_screen.get(), QStringLiteral("Casting to your TV · News"), std::chrono::milliseconds(50));
    QObject *snack = popup();
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->property("text").toString(), QStringLiteral("Casting to your TV · News"));
    EXPECT_TRUE(waitUntil([&] { return snack->property("opened").toBool(); }));
    // Two seconds leave ample room for the 50 ms display time and the closing after it.
    EXPECT_TRUE(waitUntil([&] { return popup() == nullptr; }, std::chrono::seconds(2)));
}

TEST_F(EntryDialogsTest, ANewNoticeTakesThePlaceOfTheOneShown)
{
    // One minute is far longer than the test, so if the first notice goes, it went because of the
    // second and not by its own timer.
    showPlayerSnack(m_screen.get(), QStringLiteral("Recording started · News"), std::chrono::minutes(1));
    // The first notice may be deleted while the test still looks at it; QPointer then turns null
    // instead of dangling.
    const QPointer<QObject> first = popup();
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return first->property("opened").toBool(); }));
    showPlayerSnack(m_screen.get(), QStringLiteral("Recording stopped · News"), std::chrono::minutes(1));
    EXPECT_TRUE(waitUntil([&] { return first.isNull() || !first->property("visible").toBool(); }))
        << "the first notice went as the second came";
    QObject *second = nullptr;
    // popup() might return the first notice while it is still closing, so this search skips it.
    for (QObject *child : m_window.contentItem()->children())
        if (child->inherits("QQuickPopup") && child != first)
            second = child;
    ASSERT_TRUE(second);
    EXPECT_EQ(second->property("text").toString(), QStringLiteral("Recording stopped · News"));
    EXPECT_TRUE(waitUntil([&] { return second->property("opened").toBool(); }));
}

TEST_F(EntryDialogsTest, ACallerWithoutAWindowIsAnsweredNoAtOnce)
{
    // A plain QObject is no item and sits in no window, and the navigator is no longer root, so
    // there is nowhere to show the dialog. The task must be ready without the event loop running.
    QObject loose;
    m_nav.setRoot(false);
    auto asking = showLineLimitDialog(&loose, QStringLiteral("t"), QStringLiteral("b"));
    EXPECT_TRUE(asking.isReady());
    EXPECT_FALSE(runTask(std::move(asking)));
}

} // namespace
} // namespace zv::test
