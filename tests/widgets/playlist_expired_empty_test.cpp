/*
 * Shows the view for a playlist that cannot play in a real window and checks its texts, its two
 * buttons and the dialog for changing playlist. A test stores rows and credentials first, then
 * builds the view with make() and waits for the health of the active playlist. From there it
 * presses buttons through their activate method or calls the state object, and compares what
 * state, items and providers report. Results arrive through the event loop, so they are polled
 * with waitUntil, while spin gives something unwanted time to show itself.
 */
#include "widgets/playlist_expired_empty.h"

#include "core/app_library.h"
#include "core/navigation/navigator.h"
#include "core/reactive/qml_container_link.h"
#include "../state/app_scope_fixture.h"
#include "data/playlist_secret_key.h"
#include "support/xtream_panel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace zv::test {
namespace {

using Health = PlaylistExpiredEmptyState::Health;

const QString kStill = QStringLiteral("Checked just now — your provider still reports this playlist as expired. Renewals can take a few minutes to show.");

// The view in a shown window over the app's scope on a real database, its playlists on
// stand-in panels.
class PlaylistExpiredEmptyTest : public AppScopeTest
{
protected:
    // The base comes first because the link is given its container c(). The window has to be
    // active before a test starts, or checks of hasActiveFocus could not succeed; a failed
    // assertion here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        AppScopeTest::SetUp();
        prepareEngine(m_engine);
        QmlContainerLink::attach(m_engine, &c());
        m_window.resize(1000, 700);
        m_window.show();
        m_window.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        m_nav.setRoot(true);
    }
    // The view goes while the container it reads from still exists, and events posted by its
    // removal run before the scope is torn down.
    void TearDown() override
    {
        m_view.reset();
        QCoreApplication::processEvents();
        m_nav.setRoot(false);
        AppScopeTest::TearDown();
    }

    // An empty password means the panel's own, so the login works; another one, such as "wrong",
    // makes the panel refuse it. runTask returns after the write, so a view made next finds the
    // credentials in place.
    void addPanelRow(const QString &id, bool active, qint64 position, const XtreamPanel &panel, const QString &password = {})
    {
        const auto account = panel.account();
        addRow(id, active, position, panel.baseUrl());
        runTask(m_secure->write(playlistSecretKey(id),
                                XtreamCreds{account.username, password.isEmpty() ? account.password : password, {}, {}}.toJson()));
    }
    void expire(XtreamPanel &panel)
    {
        auto account = panel.account();
        // Expiry counts in seconds and the clock in milliseconds: at 5,000,500 ms this gives 5000
        // - 1 = 4999, already past by the test's own clock.
        account.expiry = m_wall.nowMs() / 1000 - 1;
        panel.setAccount(account);
    }

    // Creation is split so that the item already has its parent in the window when completeCreate
    // runs Component.onCompleted. Returns null when the QML fails to load, so callers assert on
    // the result first.
    PlaylistExpiredEmptyState *make()
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport ZelvoView\nPlaylistExpiredEmpty { width: 1000; height: 700 }",
                          QUrl(QStringLiteral("qrc:/playlist_expired_empty_test.qml")));
        m_view.reset(qobject_cast<QQuickItem *>(component.beginCreate(m_engine.rootContext())));
        EXPECT_TRUE(m_view) << component.errorString().toStdString();
        if (!m_view)
            return nullptr;
        m_view->setParentItem(m_window.contentItem());
        component.completeCreate();
        return m_view->property("problem").value<PlaylistExpiredEmptyState *>();
    }
    QQuickItem *named(const char *name) const { return m_view->findChild<QQuickItem *>(QLatin1String(name)); }

    // A Qt Quick popup is a QObject but not an item, so it is found through children() and not
    // childItems(). Matching by class name avoids Qt's private popup header.
    QObject *dialog() const
    {
        for (QObject *child : m_window.contentItem()->children())
            if (child->inherits("QQuickPopup"))
                return child;
        return nullptr;
    }
    QObject *openDialog(PlaylistExpiredEmptyState *state)
    {
        QMetaObject::invokeMethod(named("playlistSwitch"), "activate");
        QObject *shown = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            shown = dialog();
            return shown && shown->property("opened").toBool();
        }));
        Q_UNUSED(state);
        return shown;
    }
    // The dialog goes by deleteLater, which plain event processing outside a running loop does not
    // carry out, so those events are sent by hand on each poll.
    bool dialogGone()
    {
        return waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dialog() == nullptr;
        });
    }
    // Walks the visual tree depth first, so matches come in sibling order, and reaches delegate
    // items even where they are not QObject children of the dialog.
    static void collect(QQuickItem *at, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *child : at->childItems()) {
            if (child->objectName() == name)
                out.append(child);
            collect(child, name, out);
        }
    }
    static QList<QQuickItem *> rowsOf(QObject *dialog)
    {
        QList<QQuickItem *> out;
        collect(dialog->property("contentItem").value<QQuickItem *>(), QStringLiteral("switchPlaylistRow"), out);
        return out;
    }
    QString activeId() { return activePlaylistIdOf(c().read(activePlaylistProvider)); }

    QQmlEngine m_engine;
    QQuickWindow m_window;
    Navigator m_nav;
    std::unique_ptr<QQuickItem> m_view;
};

// One view is kept through the three cases and must follow the active playlist. Two other
// playlists exist in each case, so canSwitch being false for the expired and the refused one comes
// from their health, not from a lack of choices.
TEST_F(PlaylistExpiredEmptyTest, EachHealthHasItsTextsAndOnlyAnUnreachableProviderOffersTheSwitch)
{
    XtreamPanel expired;
    expire(expired);
    XtreamPanel refusing;
    addPanelRow(QStringLiteral("x"), true, 0, expired);
    addPanelRow(QStringLiteral("r"), false, 1, refusing, QStringLiteral("wrong"));
    addRow(QStringLiteral("u"), false, 2, XtreamPanel::refusedBaseUrl());

    PlaylistExpiredEmptyState *state = make();
    ASSERT_TRUE(state);
    const struct
    {
        const char *playlist;
        Health health;
        const char *title;
        const char *messageStart;
        bool canSwitch;
    } cases[] = {
        {"x", Health::Expired, "Your playlist has expired", "Contact your provider to renew it.", false},
        {"r", Health::Refused, "Your playlist isn't working right now", "Your provider is refusing this playlist", false},
        {"u", Health::Unreachable, "Can't reach your provider", "Your provider isn't responding, so nothing will play.\n\n1. Restart", true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.playlist);
        runTask(c().read(playlistRepositoryProvider)->setActive(QString::fromLatin1(k.playlist)));
        ASSERT_TRUE(waitUntil([&] { return state->health() == k.health; }));
        EXPECT_EQ(state->title(), QString::fromUtf8(k.title));
        EXPECT_TRUE(state->message().startsWith(QString::fromUtf8(k.messageStart))) << state->message().toStdString();
        EXPECT_EQ(state->canSwitch(), k.canSwitch);
        EXPECT_EQ(named("playlistSwitch")->isVisible(), k.canSwitch);
        EXPECT_TRUE(named("playlistRecheck")->isVisible());
    }
}

// Being unreachable is not enough for the switch: a second playlist is needed too. With the switch
// hidden, the focus has to land on the remaining button.
TEST_F(PlaylistExpiredEmptyTest, AnUnreachableProviderWithOnePlaylistOffersOnlyTheRecheck)
{
    addRow(QStringLiteral("u"), true, 0, XtreamPanel::refusedBaseUrl());
    PlaylistExpiredEmptyState *state = make();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitUntil([&] { return state->health() == Health::Unreachable; }));
    EXPECT_FALSE(state->canSwitch());
    EXPECT_FALSE(named("playlistSwitch")->isVisible());
    EXPECT_TRUE(waitUntil([&] { return named("playlistRecheck")->hasActiveFocus(); })) << "the recheck takes the focus itself";
}

TEST_F(PlaylistExpiredEmptyTest, ARecheckAsksThePanelOnceAndAddsTheStillExpiredSentenceOnlyToTheExpiredText)
{
    XtreamPanel panel;
    expire(panel);
    addPanelRow(QStringLiteral("x"), true, 0, panel);
    PlaylistExpiredEmptyState *state = make();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitUntil([&] { return state->health() == Health::Expired; }));
    // Building the view already probes the panel. That probe must be over, with 50 ms for
    // stragglers, before the requests are cleared, or it would be counted with the single request
    // expected from the recheck.
    ASSERT_TRUE(waitUntil([&] { return !c().read(activePlaylistProbeProvider).isLoading(); }));
    spin(50);
    panel.clearRequests();

    QQuickItem *button = named("playlistRecheck");
    QMetaObject::invokeMethod(button, "activate");
    EXPECT_TRUE(state->checking());
    EXPECT_EQ(button->property("label").toString(), QStringLiteral("Checking…"));
    // checking is already true within the first press, before an answer can arrive, so this press
    // falls inside the running recheck and must be dropped.
    QMetaObject::invokeMethod(button, "activate");
    ASSERT_TRUE(waitUntil([&] { return state->rechecked() && !state->checking(); }));
    EXPECT_EQ(panel.requestCount(XtreamPanel::authAction), 1) << "a second press while checking starts nothing";
    EXPECT_EQ(button->property("label").toString(), QStringLiteral("Check again"));
    EXPECT_TRUE(state->message().endsWith(QStringLiteral("\n\n") + kStill));
    EXPECT_EQ(state->health(), Health::Expired);

    // A refused line never gets the sentence.
    XtreamPanel refusing;
    addPanelRow(QStringLiteral("r"), false, 1, refusing, QStringLiteral("wrong"));
    runTask(c().read(playlistRepositoryProvider)->setActive(QStringLiteral("r")));
    ASSERT_TRUE(waitUntil([&] { return state->health() == Health::Refused; }));
    // runTask waits for the recheck itself, so no polling is needed. rechecked turns true here as
    // well, yet the sentence is absent: it needs both the flag and an expired playlist.
    runTask(state->runRecheck());
    EXPECT_TRUE(state->rechecked());
    EXPECT_FALSE(state->message().contains(kStill));
}

TEST_F(PlaylistExpiredEmptyTest, APanelThatDoesNotAnswerEndsTheRecheckAfterTwelveSecondsWithoutAnError)
{
    XtreamPanel panel;
    expire(panel);
    addPanelRow(QStringLiteral("x"), true, 0, panel);
    PlaylistExpiredEmptyState *state = make();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitUntil([&] { return state->health() == Health::Expired; }));
    // Set after the first health has arrived, or the probe made with the view would hang and
    // Expired would not be reached.
    panel.setFault(XtreamPanel::authAction, PanelFault::stall());

    state->recheck();
    // Time moves for the timeout when the test advances the clock. A pending sleep shows that the
    // timeout has started; time advanced earlier would not count towards it.
    ASSERT_TRUE(waitUntil([&] { return panel.requestCount(XtreamPanel::authAction) >= 1 && m_wall.pendingSleeps() > 0; }));
    // 11,900 ms stops 100 short and the next 100 complete 12,000, so the limit is pinned from both
    // sides without a real wait.
    m_wall.advanceMs(11'900);
    spin(50);
    EXPECT_TRUE(state->checking()) << "still waiting at 11.9 s";
    m_wall.advanceMs(100);
    EXPECT_TRUE(waitUntil([&] { return !state->checking(); }));
    EXPECT_TRUE(state->rechecked());
    EXPECT_TRUE(state->message().endsWith(kStill));
    panel.clearFaults();
}

TEST_F(PlaylistExpiredEmptyTest, TheSwitchDialogMakesAnotherPlaylistActiveAndTheActiveOneChangesNothing)
{
    addRow(QStringLiteral("Alpha"), true, 0, XtreamPanel::refusedBaseUrl());
    addRow(QStringLiteral("Beta"), false, 1, XtreamPanel::refusedBaseUrl());
    addRow(QStringLiteral("Gamma"), false, 2, XtreamPanel::refusedBaseUrl());
    PlaylistExpiredEmptyState *state = make();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitUntil([&] { return state->canSwitch() && named("playlistSwitch")->isVisible(); }));

    QObject *shown = openDialog(state);
    ASSERT_TRUE(shown);
    QList<QQuickItem *> rows = rowsOf(shown);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0]->property("active").toBool());
    EXPECT_TRUE(waitUntil([&] { return rows[1]->hasActiveFocus(); })) << "the first other playlist has the focus";

    // The active playlist: closed, nothing changes.
    QMetaObject::invokeMethod(rows[0], "activate");
    ASSERT_TRUE(dialogGone());
    // A switch started by mistake could end later than the dialog, so it gets 100 ms to appear
    // before the id is compared.
    spin(100);
    EXPECT_EQ(activeId(), QStringLiteral("Alpha"));

    shown = openDialog(state);
    ASSERT_TRUE(shown);
    rows = rowsOf(shown);
    ASSERT_EQ(rows.size(), 3);
    QMetaObject::invokeMethod(rows[2], "activate");
    ASSERT_TRUE(dialogGone());
    EXPECT_TRUE(waitUntil([&] { return activeId() == QStringLiteral("Gamma"); }));
}

TEST_F(PlaylistExpiredEmptyTest, AnAnswerAfterTheViewWentSwitchesNothing)
{
    addRow(QStringLiteral("Alpha"), true, 0, XtreamPanel::refusedBaseUrl());
    addRow(QStringLiteral("Beta"), false, 1, XtreamPanel::refusedBaseUrl());
    PlaylistExpiredEmptyState *state = make();
    ASSERT_TRUE(state);
    ASSERT_TRUE(waitUntil([&] { return state->canSwitch(); }));
    QObject *shown = openDialog(state);
    ASSERT_TRUE(shown);
    QList<QQuickItem *> rows = rowsOf(shown);
    ASSERT_EQ(rows.size(), 2);
    // Destroying the view may delete the rows with it; the QPointer turns null then, so the press
    // below happens only on a row that still exists. Either way Alpha must stay active.
    QPointer<QQuickItem> beta = rows[1];

    m_view.reset();
    QCoreApplication::processEvents();
    if (beta)
        QMetaObject::invokeMethod(beta, "activate");
    spin(200);
    EXPECT_EQ(activeId(), QStringLiteral("Alpha"));
}

} // namespace
} // namespace zv::test
