// The About and Advanced pages' steps, against the maker's service stand-in and a real database.

#include "features/settings/system_sections.h"

#include "state/app_scope_service_fixture.h"

#include "core/crash/maker_service_base.h"
#include "core/navigation/navigator.h"
#include "data/repositories/playlist_repository.h"
#include "features/settings/playback_section.h"
#include "features/settings/settings_routes.h"
#include "player/playback_diag.h"
#include "state/maker_service.h"
#include "support/maker_service_standin.h"
#include "support/root_navigator_scene.h"
#include "support/xtream_panel.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <stdexcept>

namespace zv::test {
namespace {

// Fixture for the deletion, update and cache steps, run without a window. Its two helpers rebuild
// the scope with a failing clean-up and list the stored playlists.
class SystemSectionsTest : public AppScopeServiceTest
{
protected:
    // The scope again, with a playlist clean-up that fails for `failingId`.
    void failDeletionOf(const QString &failingId)
    {
        // The old scope is closed before a new one is built on the same directory and preferences.
        // What was read from the earlier scope must not be used afterwards, so tests call this
        // first.
        m_container->dispose();
        AppDatabaseOptions db;
        db.directory = m_dir.path();
        db.syncSignal = &m_sync;
        PlaylistRepositoryOptions playlists;
        playlists.preferences = m_prefs.get();
        playlists.apiOptions.clock = &m_instant;
        // The clean-up throws for one id only and does nothing for the others. It reads its
        // capture before any suspension, so the coroutine does not lean on the lambda object
        // later.
        playlists.deleteCleanups.push_back([failingId](QString id, PreferencesStore &) -> QCoro::Task<void> {
            if (id == failingId)
                throw std::runtime_error("cannot clean up");
            // This also makes the lambda a coroutine, so the exception above is held in the task
            // and comes out where the task is awaited.
            co_return;
        });
        // The new scope gets this list alone, so what a subclass returns from extraOverrides is
        // not added here.
        m_container = std::make_unique<ProviderContainer>(std::vector<Override>{
            appDatabaseOptionsProvider.overrideWithValue(db),
            secureStorageProvider.overrideWithValue(m_secure.get()),
            playlistRepositoryOptionsProvider.overrideWithValue(playlists),
            preferencesStoreProvider.overrideWithValue(m_prefs.get()),
            healthClockProvider.overrideWithValue(static_cast<Clock *>(&m_wall)),
        });
    }

    QStringList playlistIds()
    {
        QStringList ids;
        for (const Playlist &p : runTask(db().allPlaylists()))
            ids.append(p.id);
        // Sorted so that the comparisons do not depend on the order in which the database returns
        // the rows.
        ids.sort();
        return ids;
    }

};

TEST_F(SystemSectionsTest, NothingLocalGoesWhenTheServiceDidNotConfirm)
{
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    runTask(db().putCache(QStringLiteral("live_streams_a"), QStringLiteral("[]")));
    // The order counts: the first fault needs a scope that has not registered yet. The second lets
    // registration through and refuses only the deletion itself.
    const struct
    {
        const char *how;
        std::function<void()> arrange;
    } faults[] = {
        // No device key yet and the registration cannot reach the service.
        {"unregistered", [this] { m_service.setFault(QStringLiteral("register"), ServiceFault{500}); }},
        {"refused",
         [this] {
             m_service.clearFault(QStringLiteral("register"));
             m_service.setFault(QStringLiteral("delete-device"), ServiceFault{503});
         }},
    };
    for (const auto &f : faults) {
        f.arrange();
        // Both faults must give Failed and leave the two playlists and the cached list in place,
        // so local data goes only after the service has agreed.
        EXPECT_EQ(runTask(deleteMyData(c())), DataDeletion::Failed) << f.how;
        EXPECT_EQ(playlistIds(), (QStringList{QStringLiteral("a"), QStringLiteral("b")})) << f.how;
        EXPECT_TRUE(runTask(db().getCache(QStringLiteral("live_streams_a"), std::chrono::hours(1)))) << f.how;
    }
}

TEST_F(SystemSectionsTest, ConfirmedDeletionEmptiesThisComputerAndRegistersAfresh)
{
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    runTask(db().putCache(QStringLiteral("live_streams_a"), QStringLiteral("[]")));
    runTask(db().putCache(QStringLiteral("recent_search_default"), QStringLiteral("[\"news\"]")));
    // Reading the link info makes the device register, so there is a key to compare with after the
    // deletion.
    const QString firstKey = runTask(c().read(linkInfoProvider.future())).deviceKey;

    EXPECT_EQ(runTask(deleteMyData(c())), DataDeletion::Deleted);
    EXPECT_TRUE(playlistIds().isEmpty());
    // The entry was written moments ago, well inside the hour allowed, so an empty result means
    // that it was removed and not that it expired.
    EXPECT_FALSE(runTask(db().getCache(QStringLiteral("live_streams_a"), std::chrono::hours(1))));
    EXPECT_EQ(m_service.callCount(QStringLiteral("delete-device")), 1);
    // The registration is built again: a new key.
    const QString nextKey = runTask(c().read(linkInfoProvider.future())).deviceKey;
    // Checked on its own, because an empty key would also differ from the first one.
    EXPECT_FALSE(nextKey.isEmpty());
    EXPECT_NE(nextKey, firstKey);
}

TEST_F(SystemSectionsTest, OneFailingPlaylistLeavesTheOthersGoingAndSaysSo)
{
    // The scope is rebuilt before the rows are added, so that rows and deletion go through the
    // same one.
    failDeletionOf(QStringLiteral("b"));
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    // The failing b sits between two others. That c and its cached list are gone shows that the
    // loop went on after the failure.
    addRow(QStringLiteral("c"), false, 2);
    runTask(db().putCache(QStringLiteral("live_streams_c"), QStringLiteral("[]")));
    EXPECT_EQ(runTask(deleteMyData(c())), DataDeletion::DeletedPartly);
    // Even b has left the list although its clean-up threw. Only the result DeletedPartly tells
    // that something stayed behind.
    EXPECT_TRUE(playlistIds().isEmpty());
    EXPECT_FALSE(runTask(db().getCache(QStringLiteral("live_streams_c"), std::chrono::hours(1))));
}

TEST_F(SystemSectionsTest, UpdateCheckAlwaysEndsOnTheLatestVersion)
{
    AboutSectionState about;
    about.attach(c());
    QStringList notices;
    // Connected before the task is run, since the first notice comes at its beginning.
    QObject::connect(&about, &AboutSectionState::notice, [&](const QString &text) { notices.append(text); });
    runTask(about.checkForUpdatesTask());
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Checking for updates…"), QStringLiteral("You're on the latest version")}));
    // The device id shows once it is known, grouped.
    EXPECT_TRUE(waitUntil([&] { return about.deviceIdText().contains(u'-'); }));
    // Comparing the text with its own upper case form shows that it has no lower case letters,
    // without fixing the id.
    EXPECT_EQ(about.deviceIdText(), about.deviceIdText().toUpper());
}


// The steps that ask first, answered on a shown root navigator, whose window also holds the
// notices that outlive a page.
class SystemSectionsOnScreen : public SystemSectionsTest
{
protected:
    void TearDown() override
    {
        // The view is dropped before the base takes down the scope that the navigator was given.
        m_view.reset();
        SystemSectionsTest::TearDown();
    }
    // Shown on first use, so that a test may build its scope again before.
    Navigator *nav()
    {
        // The error text is filled in by the helper and printed only if the check below fails.
        // That check is an EXPECT because fatal assertions cannot be used in a function that
        // returns a value, so callers may get null and test for it.
        QString error;
        // Built once and then reused. It takes the scope current at the first call, so a later
        // rebuild of the scope would not reach it.
        if (!m_nav)
            m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("system_sections_test"), &error);
        EXPECT_TRUE(m_nav) << error.toStdString();
        return m_nav;
    }
    // Runs a step that asks first, answering Confirm. The step asks as it starts, so the
    // navigator must be shown before.
    void confirming(QCoro::Task<void> step)
    {
        bool done = false;
        // The wrapper turns the end of the task into a flag that can be polled. It has parameters
        // and no captures because the lambda object dies at the end of this statement, while
        // parameters are kept in the coroutine's own frame.
        [](QCoro::Task<void> work, bool &finished) -> QCoro::Task<void> {
            co_await std::move(work);
            finished = true;
        }(std::move(step), done);
        QQuickItem *confirm = nullptr;
        // The pointer is assigned inside the condition, so it is set as soon as the wait succeeds.
        ASSERT_TRUE(waitUntil([&] { return (confirm = popupItemNamed(m_window, QStringLiteral("confirmButton"))) != nullptr; }));
        // The button is triggered through its own method, so neither its position nor the focus
        // matters here.
        QMetaObject::invokeMethod(confirm, "activate");
        // The limit is set at 60 seconds because the step's database and service work comes after
        // the answer.
        ASSERT_TRUE(waitUntil([&] { return done; }, 60s));
    }
    // Delete my data from the About page, which is over one page above the first; answers the
    // page's notices.
    QStringList deleteFromTheAboutPage()
    {
        AboutSectionState about;
        about.attach(c());
        QStringList notices;
        // These are the page's own notices. Those shown on the window are read separately by
        // windowNotices, and the tests use the difference to tell where a message appeared.
        QObject::connect(&about, &AboutSectionState::notice, [&](const QString &text) { notices.append(text); });
        if (!nav())
            return notices;
        // The extra page brings the depth to 2. Afterwards a depth of 2 means that the page
        // stayed, and 1 that the step returned to the root.
        nav()->push(QVariant(settingsPageUrl(QStringLiteral("SettingsNotAvailablePage"))));
        confirming(about.deleteMyDataTask());
        // The state must be free again however the deletion ended, or its page would stay blocked.
        EXPECT_FALSE(about.busy());
        return notices;
    }
    // The texts of the window's notices now open.
    QStringList windowNotices()
    {
        QStringList texts;
        // A popup is a QObject and not an item, so it is found among children() and not
        // childItems(). It is recognised by class name and read through properties, as its C++
        // class is not public API. One that is closing is left out by the opened check.
        for (QObject *child : m_window.contentItem()->children()) {
            const auto *content = child->inherits("QQuickPopup") ? child->property("contentItem").value<QQuickItem *>() : nullptr;
            if (content && content->objectName() == QLatin1String("snackText") && child->property("opened").toBool())
                texts.append(content->property("text").toString());
        }
        return texts;
    }

    // The window is declared after the engine and so destroyed before it, while the view has
    // already been released in TearDown.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    Navigator *m_nav = nullptr;
};

TEST_F(SystemSectionsOnScreen, DeletingWithTheServiceDownKeepsEveryPlaylistAndSaysSoOnThePage)
{
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    // The service address is changed before the deletion starts, so the request meets a refused
    // connection and not an error status.
    setMakerServiceBase(QUrl(XtreamPanel::refusedBaseUrl()));
    EXPECT_EQ(deleteFromTheAboutPage(),
              QStringList{QStringLiteral("Couldn't delete your data right now — check your connection and try again.")});
    EXPECT_EQ(playlistIds(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(nav()->depth(), 2) << "the page stays";
    // A failure is told on the page, which is still there to show it, so nothing may appear on the
    // window as well.
    EXPECT_TRUE(windowNotices().isEmpty());
}

TEST_F(SystemSectionsOnScreen, ALocalDeletionFailingAfterTheServiceConfirmedSaysSoOverTheShell)
{
    // This has to come before the first use of nav(), because the navigator keeps the scope it is
    // shown with.
    failDeletionOf(QStringLiteral("b"));
    addRow(QStringLiteral("a"), true, 0);
    addRow(QStringLiteral("b"), false, 1);
    addRow(QStringLiteral("c"), false, 2);
    const QStringList onThePage = deleteFromTheAboutPage();
    // Back to the shell, with the notice on the window: the page it came from has gone.
    const QString partly = QStringLiteral("Your data was deleted from our servers, but some of it could not be removed from this computer.");
    // The whole list is compared, so a second notice open at the same time would fail the test
    // too.
    EXPECT_TRUE(waitUntil([&] { return windowNotices() == QStringList{partly}; })) << windowNotices().join(u'|').toStdString();
    EXPECT_FALSE(windowNotices().contains(QStringLiteral("Your data has been deleted.")));
    // The page is left on this path, so a message sent through its own signal would have nobody to
    // show it.
    EXPECT_TRUE(onThePage.isEmpty());
    EXPECT_EQ(nav()->depth(), 1);
    EXPECT_TRUE(playlistIds().isEmpty());
    EXPECT_EQ(m_service.callCount(QStringLiteral("delete-device")), 1);
}

TEST_F(SystemSectionsOnScreen, ClearingResyncingAndResettingKeepRecentSearches)
{
    addRow(QStringLiteral("a"), true, 0);
    // Shown before the steps run, because the reset asks its question as soon as it starts.
    ASSERT_TRUE(nav());
    AdvancedSectionState advanced;
    advanced.attach(c());
    QStringList notices;
    QObject::connect(&advanced, &AdvancedSectionState::notice, [&](const QString &text) { notices.append(text); });
    // The first two steps run straight through, while the reset goes through confirming because it
    // waits for an answer.
    const struct
    {
        const char *name;
        std::function<void()> run;
    } steps[] = {
        {"clear cache", [&] { runTask(advanced.clearCacheTask()); }},
        {"force resync", [&] { runTask(advanced.forceResyncTask()); }},
        {"reset app", [&] { confirming(advanced.resetAppTask()); }},
    };
    // Both entries are written again for every step. Without that, the check for an emptied cache
    // would pass after the first step whatever the later ones did.
    for (const auto &step : steps) {
        runTask(db().putCache(QStringLiteral("live_streams_a"), QStringLiteral("[]")));
        runTask(db().putCache(QStringLiteral("recent_search_default"), QStringLiteral("[\"news\"]")));
        step.run();
        EXPECT_FALSE(runTask(db().getCache(QStringLiteral("live_streams_a"), std::chrono::hours(1)))) << step.name;
        // The value is compared and not just its presence, so an entry that was emptied or
        // rewritten would be noticed.
        EXPECT_EQ(runTask(db().getCache(QStringLiteral("recent_search_default"), std::chrono::hours(1))),
                  QStringLiteral("[\"news\"]"))
            << step.name;
    }
    EXPECT_EQ(notices, (QStringList{QStringLiteral("Cache cleared"), QStringLiteral("Resyncing…"), QStringLiteral("App reset")}));
}

// The About page on screen, with the diagnostics switch's process-wide reveal forgotten before
// and after and its presses counted on a fake clock.
class AboutPageOnScreen : public SystemSectionsOnScreen
{
protected:
    void SetUp() override
    {
        // The process-wide state is cleared before the base builds the scope and, in TearDown,
        // after the base has taken it down.
        PlaybackDiag::resetForTests();
        PlaybackDiagTileState::resetForTests();
        SystemSectionsOnScreen::SetUp();
    }
    void TearDown() override
    {
        SystemSectionsOnScreen::TearDown();
        PlaybackDiagTileState::resetForTests();
        PlaybackDiag::resetForTests();
    }
    // Replaces the clock used to time the presses, so that the test sets the time between them and
    // does not have to sleep.
    std::vector<Override> extraOverrides() override
    {
        return {diagTileClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))};
    }
    static QQuickItem *aboutItem(QQuickItem *from, const QString &name)
    {
        // One test covers both ends of the search: a null start returns null, and a match returns
        // the item itself.
        if (!from || from->objectName() == name)
            return from;
        for (QQuickItem *child : from->childItems()) {
            if (QQuickItem *found = aboutItem(child, name))
                return found;
        }
        return nullptr;
    }

    FakeClock m_clock{1'700'000'000'000};
};

TEST_F(AboutPageOnScreen, TenPressesOfTheVersionByOkOrByMouseRevealTheDiagnosticsSwitch)
{
    const struct
    {
        const char *name;
        // Takes the window and the row so that both ways fit one type. The key press ignores the
        // row and relies on it having the focus, while the mouse works out the row's centre.
        std::function<void(QQuickWindow &, QQuickItem &)> press;
    } ways[] = {
        {"OK", [](QQuickWindow &window, QQuickItem &) { QTest::keyClick(&window, Qt::Key_Return); }},
        {"mouse",
         [](QQuickWindow &window, QQuickItem &row) {
             const QPoint centre = row.mapToScene(QPointF(row.width() / 2, row.height() / 2)).toPoint();
             QTest::mouseClick(&window, Qt::LeftButton, {}, centre);
         }},
    };
    ASSERT_TRUE(nav());
    for (const auto &way : ways) {
        // The reveal lasts for the process, so without this the second way would find the switch
        // already shown.
        PlaybackDiagTileState::resetForTests();
        NavRoute *route = nav()->push(QVariant(settingsRoute(QStringLiteral("about"))->page));
        ASSERT_TRUE(waitUntil([&] { return route->item() != nullptr; })) << way.name;
        QQuickItem *page = route->item();
        QQuickItem *version = aboutItem(page, QStringLiteral("appVersionRow"));
        QQuickItem *updates = aboutItem(page, QStringLiteral("checkUpdatesRow"));
        QQuickItem *tile = aboutItem(page, QStringLiteral("playbackDiagTile"));
        // The tile must be found even while hidden: it is part of the page from the start and only
        // its visibility changes.
        ASSERT_TRUE(version && updates && tile) << way.name;
        // Up is pressed from the updates row, so that row must have the focus first.
        ASSERT_TRUE(waitUntil([&] { return updates->hasActiveFocus(); })) << way.name;
        EXPECT_FALSE(tile->isVisible()) << way.name;

        // The version lies straight above: the switch takes no space yet.
        QTest::keyClick(&m_window, Qt::Key_Up);
        ASSERT_TRUE(waitUntil([&] { return version->hasActiveFocus(); })) << way.name;
        // The clock moves 300 ms after each press, so the ninth comes at 2400 ms and the tenth at
        // 2700 ms after the first.
        for (int i = 0; i < 9; ++i) {
            way.press(m_window, *version);
            m_clock.advanceMs(300);
        }
        EXPECT_FALSE(tile->isVisible()) << way.name << ": nine presses";
        way.press(m_window, *version);
        EXPECT_TRUE(waitUntil([&] { return tile->isVisible(); })) << way.name;
        // Showing the switch must not pull the focus away from the row being pressed.
        EXPECT_TRUE(version->hasActiveFocus()) << way.name;
        EXPECT_EQ(nav()->currentRoute(), route) << way.name << ": no press left the page";
        nav()->pop();
        ASSERT_TRUE(waitUntil([&] { return nav()->depth() == 1; })) << way.name;
    }
}

TEST_F(SystemSectionsTest, RefreshChoiceIsStoredOnlyWhenItChanges)
{
    AdvancedSectionState advanced;
    advanced.attach(c());
    // Nothing has been stored yet, so 1 is the default, shown as once a day.
    EXPECT_EQ(advanced.catalogRefresh(), 1);
    EXPECT_EQ(advanced.refreshSubtitle(), QStringLiteral("How often to refresh the channel & content lists · Once a day"));
    advanced.setCatalogRefresh(1);
    // Choosing the value already in force writes nothing, so the preference still counts as never
    // set.
    EXPECT_FALSE(m_prefs->getInt(CatalogRefreshNotifier::key).has_value());
    advanced.setCatalogRefresh(3);
    EXPECT_TRUE(waitUntil([&] { return advanced.catalogRefresh() == 3; }));
    // A real change is stored as the number itself: 3, shown as once a week.
    EXPECT_EQ(m_prefs->getInt(CatalogRefreshNotifier::key), 3);
    EXPECT_TRUE(advanced.refreshSubtitle().endsWith(QStringLiteral("Once a week")));
}

TEST(SystemSections, LicencesNameEveryLinkedLibraryWithItsLicence)
{
    const QVariantList libraries = linkedLibraries();
    QStringList names;
    for (const QVariant &entry : libraries) {
        const QVariantMap m = entry.toMap();
        names.append(m.value(QStringLiteral("name")).toString());
        // Holds for every entry in the list, including those not named below.
        EXPECT_FALSE(m.value(QStringLiteral("licence")).toString().isEmpty());
    }
    // Only the presence of these names is required, so the list may hold more libraries and in
    // another order.
    for (const char *name : {"Qt", "QCoro", "QtKeychain", "libmpv", "SQLite", "OpenSSL", "zlib", "libqrencode"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
}

} // namespace
} // namespace zv::test
