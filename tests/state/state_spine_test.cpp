/*
 * Drives the providers for the active playlist, current profile, app database and content
 * repository against a real SQLite file and local test panels. Tests change state from outside,
 * through database rows, stored secrets or a setting, and then read the providers through the
 * container. Such changes reach the providers asynchronously, so a test waits for an expected
 * value with settle or waitUntil, and uses a fixed spin where the point is that nothing changes.
 * Secrets are written before the playlist that needs them is first used. The last test needs no
 * app scope and checks how a stored refresh choice is read.
 */
#include "state/state_spine.h"

#include "app_scope_fixture.h"

#include "core/prefs/preferences_store.h"
#include "core/reactive/provider_container.h"
#include "core/secure/memory_secure_backend.h"
#include "core/secure/secure_store.h"
#include "core/shell/desktop_exit.h"
#include "data/sync_signal.h"
#include "data/database/sql_connection.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/content_repository.h"
#include "data/repositories/demo_content_repository.h"
#include "data/repositories/m3u_content_repository.h"
#include "state/active_content.h"
#include "support/run_task.h"
#include "support/xtream_panel.h"

#include <QCoroTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace zv::test {
namespace {

using StateSpineTest = AppScopeTest;

TEST_F(StateSpineTest, TheActivePlaylistIsTheFirstFlaggedElseTheFirstListed)
{
    // Loading first, then no playlists.
    EXPECT_TRUE(c().read(premiumLockedProvider));
    // With no playlist, and even before the list has loaded, the premium lock reads as on and the
    // multi-playlist flag as off.
    EXPECT_FALSE(c().read(multiPlaylistActiveProvider));
    ASSERT_TRUE(settle(activePlaylistProvider, [](const std::optional<Playlist> &p) { return !p; }));
    EXPECT_TRUE(c().read(premiumLockedProvider));

    // Neither row is flagged, so the order of the list decides and a wins over b. Two rows are
    // enough to turn the multi-playlist flag on and lift the lock.
    addRow(QStringLiteral("a"), false, 0);
    addRow(QStringLiteral("b"), false, 1);
    ASSERT_TRUE(settle(activePlaylistProvider, [](const std::optional<Playlist> &p) { return p && p->id == QLatin1String("a"); }));
    EXPECT_TRUE(c().read(multiPlaylistActiveProvider));
    EXPECT_FALSE(c().read(premiumLockedProvider));

    // Two rows are flagged at once, behind two unflagged ones. The flag beats the position, so a
    // and b are passed over, and of the flagged rows the first listed, c, wins over d.
    addRow(QStringLiteral("c"), true, 2);
    addRow(QStringLiteral("d"), true, 3);
    EXPECT_TRUE(settle(activePlaylistProvider, [](const std::optional<Playlist> &p) { return p && p->id == QLatin1String("c"); }));
}

TEST_F(StateSpineTest, TheCurrentProfileFallsBackToDefaultAndSwitchingRebuildsTheRepositories)
{
    // A second profile, written before anything watches the profiles.
    runTask(db().getSettings());
    {
        // The getSettings call above has already used the app's database, so the file and its
        // profiles table exist when this second connection writes to them. The inner block ends
        // the connection before the providers are read.
        SqlConnection raw;
        raw.open(m_dir.filePath(QStringLiteral("zelvoview.sqlite")));
        // The app's own connection may hold a lock on the same file. With the timeout SQLite
        // retries for up to 8 seconds instead of failing the insert at once.
        raw.execute(QStringLiteral("PRAGMA busy_timeout = 8000"));
        raw.execute(QStringLiteral("INSERT INTO profiles (id, name, avatar, is_kid, adult_content_visible, created_at) "
                                   "VALUES ('kid', 'Kid', 'a', 1, 0, 5)"));
    }
    ASSERT_TRUE(settle(currentProfileProvider, [](const std::optional<Profile> &p) { return p && p->id == QLatin1String("default"); }));
    // Kept from the default profile, to compare with what the providers return after the switch.
    const auto history = c().read(historyRepositoryProvider);
    const auto favourites = c().read(favouritesRepositoryProvider);

    runTask(db().updateSettings({.currentProfileId = OptText(QStringLiteral("kid"))}));
    ASSERT_TRUE(settle(currentProfileProvider, [](const std::optional<Profile> &p) { return p && p->id == QLatin1String("kid"); }));
    // These reads come after the wait for the new profile; before it, the providers could still
    // hand out the old profile's repositories.
    EXPECT_NE(c().read(historyRepositoryProvider), history);
    EXPECT_NE(c().read(favouritesRepositoryProvider), favourites);

    // A current id naming a missing profile: back to "default".
    runTask(db().updateSettings({.currentProfileId = OptText(QStringLiteral("gone"))}));
    EXPECT_TRUE(settle(currentProfileProvider, [](const std::optional<Profile> &p) { return p && p->id == QLatin1String("default"); }));
}

TEST_F(StateSpineTest, TheDatabaseClosesOnceWhicheverComesFirst)
{
    // The quit sequence's database step first, then the scope's disposal.
    const auto first = c().read(appDatabaseProvider);
    // Running a query makes sure the database is really in use before its place in the exit
    // sequence is checked.
    runTask(first->getSettings());
    EXPECT_TRUE(DesktopExit::sequence().hasDatabase());
    // Only the database's own step runs here, not the whole exit sequence, so the test process
    // carries on.
    runTask(first->quitStep().run());
    EXPECT_TRUE(first->isClosed());
    // The container now disposes of a database that is already closed. The short spin gives any
    // close started by the disposal time to run, so a second one would have its chance to do harm.
    m_container->dispose();
    spin(100);
    EXPECT_TRUE(first->isClosed());

    // A new scope opens a new database, and its disposal alone closes it.
    m_container = makeContainer();
    const auto second = c().read(appDatabaseProvider);
    EXPECT_NE(second, first);
    runTask(second->getSettings());
    m_container->dispose();
    // Disposal does not wait for the close to finish, so the test polls for it.
    EXPECT_TRUE(waitUntil([&] { return second->isClosed(); }));
    m_container.reset();
}

// The race is made certain rather than likely: A's authentication is held for 400 ms, the switch
// to B happens inside that time, and A's late answer must not replace B's repository.
TEST_F(StateSpineTest, SwitchingPlaylistsQuicklyYieldsOnlyTheNewestRepository)
{
    XtreamPanel slow;
    XtreamPanel fast;
    // A's client is still authenticating when B becomes active.
    slow.queueFaults(XtreamPanel::authAction, {PanelFault::stall(400)});
    const Playlist a = addRow(QStringLiteral("a"), true, 0, slow.baseUrl());
    const Playlist b = addRow(QStringLiteral("b"), false, 1, fast.baseUrl());
    // Each playlist gets the account of its own panel, stored under its id. This comes before the
    // provider is listened to, because building a repository needs the credentials.
    for (const auto &[id, panel] : {std::pair{a.id, &slow}, std::pair{b.id, &fast}}) {
        const auto account = panel->account();
        runTask(m_secure->write(playlistSecretKey(id), XtreamCreds{account.username, account.password, {}, {}}.toJson()));
    }

    // The callback does nothing; the subscription is there to start the provider and keep it
    // listened to while the active playlist changes.
    auto subscription = c().listen(contentRepoForActivePlaylistProvider, [](const auto *, const auto &) {});
    // Without this wait the switch could come before A's request was sent, and the test would pass
    // without any overlap.
    ASSERT_TRUE(waitUntil([&] { return !slow.requests(XtreamPanel::authAction).isEmpty(); }));
    runTask(db().setActivePlaylist(b.id));

    // Gives the repository's scope only once the provider has settled. Loading, an error or a null
    // repository gives an empty string, which cannot be taken for b's id. The value is itself a
    // pointer that may be null, hence the check before the second dereference.
    const auto repoScope = [&]() -> QString {
        const auto v = c().read(contentRepoForActivePlaylistProvider);
        return v.hasValue() && !v.isLoading() && *v.valueOrNull() ? (*v.valueOrNull())->scope() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return repoScope() == b.id; }));
    const auto repo = *c().read(contentRepoForActivePlaylistProvider).valueOrNull();
    // 600 ms is longer than the 400 ms stall, so A's answer has arrived by the end even if the
    // stall had only just begun.
    spin(600); // A's probe ends meanwhile
    EXPECT_EQ(repoScope(), b.id);

    // A rename alone keeps the repository.
    PlaylistsCompanion rename;
    // Only the name is set, so the patch leaves the address and the active flag of the row as they
    // were.
    rename.name = QStringLiteral("Renamed");
    runTask(db().patchPlaylist(b.id, rename));
    // The expected result is no change, which cannot be waited for, so a fixed time has to do.
    spin(200);
    EXPECT_EQ(*c().read(contentRepoForActivePlaylistProvider).valueOrNull(), repo);
}

TEST_F(StateSpineTest, PlainListsAndTheDemoCatalogue)
{
    // A settled value holding a null repository is a result of its own, different from loading or
    // an error, so all three conditions are checked.
    EXPECT_TRUE(waitUntil([&] {
        const auto v = c().read(contentRepoForActivePlaylistProvider);
        return v.hasValue() && !v.isLoading() && !*v.valueOrNull();
    })) << "no playlist, no demo: none";
    c().set(demoModeProvider, true);
    // The cast of a null repository gives null, so the wait simply goes on until the demo
    // repository is there.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(contentRepoForActivePlaylistProvider);
        return v.hasValue() && !v.isLoading() && dynamic_cast<DemoContentRepository *>(v.valueOrNull()->get());
    }));

    // Demo mode is still on from the step above. The stored playlist must nevertheless take the
    // place of the demo catalogue.
    PlaylistsCompanion row;
    row.id = QStringLiteral("m");
    row.name = QStringLiteral("List");
    row.type = QStringLiteral("m3u");
    row.isActive = true;
    row.createdAt = 1;
    // The secret goes in before the row, since the row is what makes the provider build a
    // repository. The spaces around the address are deliberate: the repository must report it
    // trimmed.
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("m")), XtreamCreds{{}, {}, QStringLiteral("  http://l.example/a.m3u "), {}}.toJson()));
    runTask(db().upsertPlaylist(row));
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(contentRepoForActivePlaylistProvider);
        const auto *m3u = v.hasValue() && !v.isLoading() ? dynamic_cast<M3uContentRepository *>(v.valueOrNull()->get()) : nullptr;
        // A plain list's scope is its id with the prefix "m3u:", whereas the panel playlists above
        // use the bare id.
        return m3u && m3u->m3uUrl() == QLatin1String("http://l.example/a.m3u") && m3u->scope() == QLatin1String("m3u:m");
    }));

    // The refresh interval does not touch a plain list's repository.
    const auto repo = *c().read(contentRepoForActivePlaylistProvider).valueOrNull();
    c().read(catalogRefreshProvider.notifier()).set(CatalogRefresh::weekly);
    spin(100);
    EXPECT_EQ(*c().read(contentRepoForActivePlaylistProvider).valueOrNull(), repo);
    // The weekly choice is stored as the number 3, the same number the next test reads back.
    EXPECT_EQ(m_prefs->getInt(QStringLiteral("catalog_refresh_interval")), std::optional<qint64>(3));
}

TEST(CatalogRefresh, StoredChoicesOutsideTheRangeAreIgnored)
{
    QTemporaryDir dir;
    PreferencesStore prefs(dir.filePath(QStringLiteral("p.json")));
    // 0 and 3 are valid stored values. 7 and -1 lie outside the range on either side and fall back
    // to daily.
    for (const auto &[stored, expected] : {std::pair{3, CatalogRefresh::weekly}, std::pair{7, CatalogRefresh::daily},
                                           std::pair{-1, CatalogRefresh::daily}, std::pair{0, CatalogRefresh::automatic}}) {
        prefs.setInt(CatalogRefreshNotifier::key, stored);
        // A new notifier is built for each value, because the stored choice is read at
        // construction.
        EXPECT_EQ(CatalogRefreshNotifier(prefs).state(), expected) << stored;
    }
    // Seven days of 86,400 seconds make 604,800.
    EXPECT_EQ(listTtlFor(CatalogRefresh::weekly), 604'800s);
    EXPECT_EQ(listTtlFor(CatalogRefresh::daily), 86'400s);
}

} // namespace
} // namespace zv::test
