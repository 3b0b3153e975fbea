#include "features/shell/main_scaffold_controller.h"
#include "features/shell/playlist_expiry_notice.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/crash/maker_service_base.h"
#include "core/i18n/locale_controller.h"
#include "core/navigation/navigator.h"
#include "core/text/playlist_expiry.h"
#include "features/home/home_routes.h"
#include "state/friends_state.h"
#include "state/update_check.h"
#include "support/maker_service_standin.h"
#include "support/root_navigator_scene.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace zv::test {
namespace {

// The update check's answer as the test sets it.
const SettableProvider<UpdateInfo> overlaysTestUpdate = SettableProvider<UpdateInfo>(UpdateInfo());

// Answers at once with no friends, so the shell's friend list depends on no service.
QCoro::Task<FriendList> overlaysNoFriends()
{
    co_return FriendList();
}

// The whole shell on a root navigator, over the stand-in panel and a real database, on the
// fixture's clock.
class ShellOverlays : public ContentActionsTest
{
protected:
    // The shell gets the address of the fixture's clock, so both read the same time and the
    // shell's timed steps move only when a test advances it.
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> extra;
        extra.push_back(shellClockProvider.overrideWithValue(static_cast<Clock *>(&m_wall)));
        extra.push_back(homeReadyProvider.overrideWithValue(true));
        extra.push_back(updateCheckProvider.overrideWith([](Ref ref) { return detail::readyTask(ref.watch(overlaysTestUpdate)); }));
        extra.push_back(friendsListProvider.overrideWith([](Ref) { return overlaysNoFriends(); }));
        return extra;
    }
    // The service address, the dismissal and the update check belong to the process, not to the
    // fixture. They are set before the base fixture starts, or a notice closed in one test would
    // stay hidden in the next.
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        PlaylistExpiryNotice::forgetDismissal();
        MainScaffoldController::forgetUpdateCheck();
        ContentActionsTest::SetUp();
    }
    // The shell's page is popped and the loop turned while the container still exists, then the
    // view goes, and only then the base fixture is torn down. The navigator is null when the shell
    // was never shown.
    void TearDown() override
    {
        if (m_nav)
            m_nav->popToFirst();
        spin(20);
        m_view.reset();
        ContentActionsTest::TearDown();
        setMakerServiceBase(QUrl());
        PlaylistExpiryNotice::forgetDismissal();
        MainScaffoldController::forgetUpdateCheck();
    }

    // The expiry is in seconds and the clock in milliseconds, hence the division before a day of
    // 86,400 seconds is taken off: a clock at 200,000,000 ms gives 200,000 - 86,400 = 113,600.
    // Call it before the shell reads the account, or invalidate the probe afterwards.
    void expireYesterday(XtreamPanel &panel)
    {
        auto account = panel.account();
        account.expiry = m_wall.nowMs() / 1000 - 86'400;
        panel.setAccount(account);
    }
    // The window is activated before the page is pushed, because items get active focus only in an
    // active window and most tests check focus. It returns once the body exists; covers may still
    // come later.
    void showShell()
    {
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("shell_overlays_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        m_window.requestActivate();
        m_nav->push(QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/MainScaffold.qml")));
        ASSERT_TRUE(waitUntil([&] { return item("shellBody") != nullptr; }));
    }
    QQuickItem *item(const char *name) const { return itemNamed(m_view.get(), QString::fromUtf8(name)); }
    // A missing item gives an empty string, so a wrong name fails as a text mismatch instead of a
    // null access.
    QString textOf(QQuickItem *in, const char *name) const
    {
        QQuickItem *found = itemNamed(in, QString::fromUtf8(name));
        return found ? found->property("text").toString() : QString();
    }
    // The covers use the same button names, so the button is looked up inside the given cover and
    // not in the whole view. Both are looked up afresh on each try, since the cover may not exist
    // yet.
    bool focusedWithin(const char *cover, const char *button)
    {
        return waitUntil([&] {
            QQuickItem *c = item(cover);
            QQuickItem *b = c ? itemNamed(c, QString::fromUtf8(button)) : nullptr;
            return b && b->hasActiveFocus();
        });
    }
    bool shows(const char *name)
    {
        return waitUntil([&] { return item(name) && item(name)->isVisible(); });
    }
    // Gone means removed from the item tree; a cover that is merely hidden would run into the
    // timeout.
    bool gone(const char *name)
    {
        return waitUntil([&] { return !item(name); });
    }
    // Shows nothing once the account check has answered (the notice follows it in the same turn).
    bool staysAway(const char *name)
    {
        // Absence cannot be waited for: before the account has answered, the notice is missing in
        // any case. An account check that never answers returns false, so it cannot pass for
        // silence.
        if (!waitUntil([&] {
                const auto v = c().read(activePlaylistAccountProvider);
                return !v.isLoading();
            }))
            return false;
        spin(20);
        return !item(name);
    }
    UpdateInfo offer(const QString &version)
    {
        UpdateInfo info;
        info.available = true;
        info.version = version;
        info.releaseNotes = QStringLiteral("A faster guide.");
        info.downloadUrl = QStringLiteral("https://downloads.example/zelvoview.deb");
        return info;
    }
    // The press goes to the window and not to an item, so whatever lies on top at that point
    // receives it.
    void press(QPoint at)
    {
        QTest::mousePress(&m_window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(&m_window, Qt::LeftButton, {}, at);
    }

    MakerServiceStandIn m_service;
    QQmlEngine m_engine;
    QQuickWindow m_window;
    // Declared after the engine and the window, so it would be destroyed before them even without
    // the reset in TearDown.
    std::unique_ptr<QQuickItem> m_view;
    // Null until showShell has succeeded, which TearDown relies on.
    Navigator *m_nav = nullptr;
};

TEST_F(ShellOverlays, AnAccountExpiredYesterdayIsCoveredByTheNoticeWhoseFreeContentTurnsDemoOn)
{
    expireYesterday(m_panel);
    addPanel();
    waitForPlaylists(1);
    showShell();
    ASSERT_TRUE(shows("expiryNotice"));
    QQuickItem *notice = item("expiryNotice");
    EXPECT_EQ(textOf(notice, "updateTitle"), QStringLiteral("Your playlist has expired"));
    // The expected label comes from the same function, expiry and clock as the shell's, so the
    // test does not depend on the wording of the date.
    const PlaylistExpiry expiry = describePlaylistExpiry(m_panel.account().expiry, m_wall.nowMs());
    ASSERT_TRUE(expiry.expired);
    EXPECT_EQ(textOf(notice, "updateBody"),
              expiry.label + QStringLiteral("\n\nYour TV provider subscription has run out, so nothing will play. Contact your "
                                            "provider to renew it. This is your playlist provider, not ZelvoView."));
    EXPECT_EQ(itemNamed(notice, QStringLiteral("updateConfirmBtn"))->property("label").toString(), QStringLiteral("Add a playlist"));
    EXPECT_EQ(itemNamed(notice, QStringLiteral("updateThirdBtn"))->property("label").toString(), QStringLiteral("Free Content"));
    ASSERT_TRUE(focusedWithin("expiryNotice", "updateConfirmBtn")) << "the primary action, not the third, is focused first";
    EXPECT_FALSE(item("tabStack")->isEnabled()) << "the shell is out of the focus order";

    // By keys: Left to Later, Down to the third action, Return there.
    QTest::keyClick(&m_window, Qt::Key_Left);
    EXPECT_TRUE(focusedWithin("expiryNotice", "updateLaterBtn"));
    QTest::keyClick(&m_window, Qt::Key_Down);
    EXPECT_TRUE(focusedWithin("expiryNotice", "updateThirdBtn"));
    // Return on the third action does three things checked below: it closes the notice, turns demo
    // mode on and gives the tabs back their focus.
    QTest::keyClick(&m_window, Qt::Key_Return);
    ASSERT_TRUE(gone("expiryNotice"));
    EXPECT_TRUE(c().read(demoModeProvider));
    EXPECT_TRUE(item("tabStack")->isEnabled());
}

TEST_F(ShellOverlays, TwoPlaylistsOfferTheSwitchAndAfterLaterAnotherExpiredPlaylistShowsNothing)
{
    XtreamPanel other;
    expireYesterday(m_panel);
    // The second account has to be expired too. With a live one, the silence after the switch
    // would prove nothing about the dismissal.
    expireYesterday(other);
    addPanel();
    addPanel(QStringLiteral("q"), false, 1, &other);
    waitForPlaylists(2);
    showShell();
    ASSERT_TRUE(shows("expiryNotice"));
    QQuickItem *confirm = itemNamed(item("expiryNotice"), QStringLiteral("updateConfirmBtn"));
    EXPECT_EQ(confirm->property("label").toString(), QStringLiteral("Switch playlist"));
    ASSERT_TRUE(focusedWithin("expiryNotice", "updateConfirmBtn"));
    // Taken before the key press, so that one page more means the action opened exactly one page.
    const int depth = m_nav->depth();
    QTest::keyClick(&m_window, Qt::Key_Return);
    ASSERT_TRUE(gone("expiryNotice"));
    ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == depth + 1; })) << "the playlists page opened";
    m_nav->pop();

    // The active account is now another expired one, so only the earlier dismissal can hold the
    // notice back. Leaving through the primary action counts as a dismissal just as Later does.
    runTask(c().read(playlistRepositoryProvider)->setActive(QStringLiteral("q")));
    EXPECT_TRUE(staysAway("expiryNotice")) << "dismissed once, it stays away for the run";
}

TEST_F(ShellOverlays, DemoModeOrALiveAccountShowNoNotice)
{
    addPanel();
    waitForPlaylists(1);
    showShell();
    EXPECT_TRUE(staysAway("expiryNotice")) << "the account is live";
    // The first shell is removed so that the push below builds a new one, which has to decide
    // about the notice again.
    m_nav->popToFirst();
    spin(20);

    expireYesterday(m_panel);
    // The container does not learn of the change in the panel by itself. Without this the earlier
    // live answer would explain the silence, and demo mode would go untested.
    c().invalidate(activePlaylistProbeProvider);
    c().set(demoModeProvider, true);
    m_nav->push(QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/MainScaffold.qml")));
    ASSERT_TRUE(waitUntil([&] { return item("shellBody") != nullptr; }));
    EXPECT_TRUE(staysAway("expiryNotice")) << "demo mode";
}

TEST_F(ShellOverlays, APendingUpdateHidesTheNoticeUntilLaterAndEveryPressIsStamped)
{
    expireYesterday(m_panel);
    addPanel();
    waitForPlaylists(1);
    showShell();
    ASSERT_TRUE(shows("expiryNotice"));

    // A press on the notice is stamped, and the notice keeps it.
    m_wall.advanceMs(1'000);
    press(QPoint(5, 5));
    // The clock stands still between press and read, so the match is exact; the second added
    // before makes an older stamp differ.
    EXPECT_EQ(c().read(lastInteractionAtProvider), m_wall.now());

    // The few turns after this let the shell see the offer and start its wait before the clock
    // moves. The wait is 3 s: 2,900 ms shows nothing, 100 ms more does.
    c().set(overlaysTestUpdate, offer(QStringLiteral("9.0.0")));
    spin(5);
    m_wall.advanceMs(2'900);
    spin(20);
    EXPECT_FALSE(item("updateOverlay")) << "not at 2.9 s";
    m_wall.advanceMs(100);
    ASSERT_TRUE(shows("updateOverlay"));
    EXPECT_TRUE(gone("expiryNotice")) << "the two never show together";
    QQuickItem *overlay = item("updateOverlay");
    EXPECT_EQ(textOf(overlay, "updateTitle"), QStringLiteral("Update available · 9.0.0"));
    EXPECT_EQ(textOf(overlay, "updateBody"), QStringLiteral("A faster guide."));
    ASSERT_TRUE(focusedWithin("updateOverlay", "updateConfirmBtn"));

    m_wall.advanceMs(1'000);
    press(QPoint(400, 300));
    EXPECT_EQ(c().read(lastInteractionAtProvider), m_wall.now()) << "the cover does not hide presses from the stamp";

    QTest::keyClick(&m_window, Qt::Key_Escape);
    ASSERT_TRUE(gone("updateOverlay")) << "Escape acts as Later";
    // The notice was only held back by the offer, not dismissed, so putting the update off brings
    // it back.
    ASSERT_TRUE(shows("expiryNotice"));

    // Without any cover.
    QTest::keyClick(&m_window, Qt::Key_Escape);
    ASSERT_TRUE(gone("expiryNotice"));
    m_wall.advanceMs(1'000);
    press(QPoint(400, 300));
    EXPECT_EQ(c().read(lastInteractionAtProvider), m_wall.now());
}

TEST_F(ShellOverlays, UpdateShowsTheDownloadThenTheFailureScreenWhoseBackIsLater)
{
    // Demo mode lets the shell run without a playlist and keeps the expiry notice from taking the
    // focus.
    c().set(demoModeProvider, true);
    showShell();
    c().set(overlaysTestUpdate, offer(QStringLiteral("9.0.0")));
    spin(5);
    m_wall.advanceMs(3'000);
    ASSERT_TRUE(shows("updateOverlay"));
    ASSERT_TRUE(focusedWithin("updateOverlay", "updateConfirmBtn"));
    QStringList seen;
    auto *controller = qobject_cast<MainScaffoldController *>(m_nav->currentRoute()->item()->property("controller").value<QObject *>());
    ASSERT_TRUE(controller);
    UpdateRunner *runner = controller->updater();
    // The dialog is a child object and not an item in the view's tree, so it is found by
    // findChild, and its title is searched from its contentItem.
    auto *dialog = m_nav->currentRoute()->item()->findChild<QObject *>(QStringLiteral("updateProgressDialog"));
    ASSERT_TRUE(dialog);
    // What the dialog shows while the download runs (the binding to the runner comes first).
    QObject::connect(runner, &UpdateRunner::progressChanged, [&] {
        if (!runner->progressOpen())
            return;
        QQuickItem *title = itemNamed(dialog->property("contentItem").value<QQuickItem *>(), QStringLiteral("updateProgressTitle"));
        seen << (dialog->property("visible").toBool() && title ? title->property("text").toString() : QStringLiteral("no dialog"));
    });
    QTest::keyClick(&m_window, Qt::Key_Return);
    ASSERT_TRUE(shows("updateScreen"));
    // One entry means one signal while the dialog was open; the retry below is expected to add the
    // second.
    EXPECT_EQ(seen, QStringList{QStringLiteral("Downloading update…")});
    EXPECT_FALSE(runner->progressOpen());
    EXPECT_FALSE(dialog->property("visible").toBool());
    EXPECT_TRUE(gone("updateOverlay"));
    QQuickItem *screen = item("updateScreen");
    EXPECT_EQ(textOf(screen, "updateTitle"), QStringLiteral("Couldn't download the update"));
    EXPECT_EQ(textOf(screen, "updateBody"), QStringLiteral("Check your connection and free storage space, then try again."));
    ASSERT_TRUE(focusedWithin("updateScreen", "updateConfirmBtn"));
    EXPECT_EQ(itemNamed(screen, QStringLiteral("updateConfirmBtn"))->property("label").toString(), QStringLiteral("Retry"));

    QList<QUrl> opened;
    // Later hands the link to this opener, so it must be in place before Escape is pressed, or the
    // real one would be used.
    runner->setUrlOpener([&](const QUrl &url) { opened << url; });
    QTest::keyClick(&m_window, Qt::Key_Return);
    // Both conditions are needed: the second entry appears as soon as the dialog opens again,
    // before that run has failed.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2 && runner->failed(); })) << "Retry ran the download again";
    ASSERT_TRUE(focusedWithin("updateScreen", "updateConfirmBtn"));
    QTest::keyClick(&m_window, Qt::Key_Escape);
    ASSERT_TRUE(gone("updateScreen"));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://downloads.example/zelvoview.deb"))});
}

TEST_F(ShellOverlays, InArabicTheNoticeIsMirroredUnclippedAndWalkedByKeys)
{
    // The language belongs to the process, so the old one is kept and set again at the end for the
    // tests that follow.
    const QString chosen = LocaleController::instance().language();
    LocaleController::instance().setLanguage(QStringLiteral("ar"));
    expireYesterday(m_panel);
    addPanel();
    waitForPlaylists(1);
    showShell();
    ASSERT_TRUE(shows("expiryNotice"));
    // Gives scene coordinates, so boxes can be compared with each other and with the window. A
    // missing item gives a null rectangle, which the window does not contain, so it fails there.
    const auto box = [&](const char *name) {
        QQuickItem *it = itemNamed(item("expiryNotice"), QString::fromUtf8(name));
        return it ? it->mapRectToScene(QRectF(0, 0, it->width(), it->height())) : QRectF();
    };
    ASSERT_TRUE(focusedWithin("expiryNotice", "updateConfirmBtn"));
    // Mirrored: Later at the right, the primary action at the left, all inside the window.
    EXPECT_LT(box("updateConfirmBtn").left(), box("updateLaterBtn").left());
    const QRectF window(0, 0, m_window.width(), m_window.height());
    for (const char *name : {"updateTitle", "updateBody", "updateLaterBtn", "updateConfirmBtn", "updateThirdBtn"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(window.contains(box(name)));
    }
    QQuickItem *title = itemNamed(item("expiryNotice"), QStringLiteral("updateTitle"));
    // Half a pixel is allowed for fractional text widths.
    EXPECT_LE(title->property("contentWidth").toDouble(), title->width() + 0.5) << "the title wraps, never runs out";
    // Right goes to Later, which lies to the right.
    QTest::keyClick(&m_window, Qt::Key_Right);
    EXPECT_TRUE(focusedWithin("expiryNotice", "updateLaterBtn"));
    QTest::keyClick(&m_window, Qt::Key_Down);
    EXPECT_TRUE(focusedWithin("expiryNotice", "updateThirdBtn"));
    QQuickItem *third = itemNamed(item("expiryNotice"), QStringLiteral("updateThirdBtn"));
    // This is the button's own property, checked apart from the active focus, which could be right
    // while the ring stays off.
    EXPECT_TRUE(third->property("focused").toBool()) << "the focus ring shows";
    QTest::keyClick(&m_window, Qt::Key_Escape);
    EXPECT_TRUE(gone("expiryNotice"));
    LocaleController::instance().setLanguage(chosen);
}

} // namespace
} // namespace zv::test
