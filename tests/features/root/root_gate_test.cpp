/*
 * Runs the start-up gate against a real database file and a test keychain, and checks which phase
 * it settles in: onboarding, shell or error. A test prepares rows, keychain entries or a lock
 * first, attaches a gate to the fixture's container, and waits for the phase, because start-up
 * work is asynchronous. The later tests also look at what start-up left behind: moved credentials,
 * the selected profile, deleted entries and log lines. Whatever replaces the container must happen
 * before the gate is attached, since the gate works on the container it was given.
 */
#include "features/root/root_gate.h"

#include "../../data/db_test_util.h"
#include "../../state/app_scope_fixture.h"
#include "support/refusing_secure_backend.h"

#include "data/database/sql_connection.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/playlist_repository.h"
#include "state/migration_service.h"

#include <mutex>

namespace zv::test {
namespace {

using Phase = RootGateController::Phase;

class RootGateTest : public AppScopeTest
{
protected:
    // Gives false when the phase has not come within 15 seconds, so a stuck start-up fails the
    // test and does not hang it.
    bool reaches(RootGateController &gate, Phase phase)
    {
        return waitUntil([&] { return gate.phase() == phase; }, std::chrono::seconds(15));
    }

    // The start-up's keychain becomes one that can be told to refuse.
    RefusingSecureBackend &useRefusingKeychain()
    {
        // The reference is taken before the backend moves into the store and stays valid as long
        // as m_secure holds that store. The old container is disposed before its store is
        // replaced, and only a container made afterwards works with the new one; call this before
        // adding rows or attaching a gate.
        auto backend = std::make_unique<RefusingSecureBackend>();
        RefusingSecureBackend &keychain = *backend;
        m_container->dispose();
        m_secure = std::make_unique<SecureStore>(std::move(backend));
        m_container = makeContainer();
        return keychain;
    }

    // A playlist row as older installations wrote it, with its address in the clear.
    void addLegacyRow(const QString &id)
    {
        addRow(id, true, 0, QStringLiteral("http://h.example"), QStringLiteral("m3u"));
        // The address is written with plain SQL after the row exists, so the keychain gets no
        // entry for it and the migration has something to move.
        runTask(db().run([id](SqlConnection &conn) {
            conn.execute(QStringLiteral("UPDATE playlists SET m3u_url = 'http://h.example/a.m3u' WHERE id = ?"), {id});
        }));
    }
    // An empty optional means the column has been cleared. The row itself must exist, as the
    // result is dereferenced unchecked.
    OptText legacyColumn(const QString &id) { return runTask(db().playlistById(id))->m3uUrl; }

    void addKidProfileAsCurrent()
    {
        runTask(db().run([](SqlConnection &conn) {
            conn.execute(QStringLiteral("INSERT INTO profiles (id, name, avatar, is_kid, adult_content_visible, created_at) "
                                        "VALUES ('kids', 'Kids', 'icon:kid:1', 1, 0, 0)"));
            // The profile row goes in first, so that the settings never point to a profile that
            // does not exist.
            conn.execute(QStringLiteral("UPDATE app_settings SET current_profile_id = 'kids'"));
        }));
    }
    OptText currentProfile() { return runTask(db().getSettings()).currentProfileId; }
};

TEST_F(RootGateTest, NoPlaylistOnboardsUnlessDemoModeIsOn)
{
    RootGateController gate;
    gate.attach(c());
    // Splash is visible at once, before the event loop has had a chance to finish any start-up
    // work.
    EXPECT_EQ(gate.phase(), Phase::Splash);
    ASSERT_TRUE(reaches(gate, Phase::Onboarding));
    c().set(demoModeProvider, true);
    EXPECT_TRUE(reaches(gate, Phase::Shell));
}

TEST_F(RootGateTest, APlaylistGoesStraightToTheShell)
{
    addRow(QStringLiteral("a"), true, 0);
    RootGateController gate;
    gate.attach(c());
    EXPECT_TRUE(reaches(gate, Phase::Shell));
}

TEST_F(RootGateTest, APlaylistAddedDuringOnboardingWaitsUntilTheFlowLetsGo)
{
    RootGateController gate;
    gate.attach(c());
    ASSERT_TRUE(reaches(gate, Phase::Onboarding));
    // The hold is set before the playlist appears; the other way round the gate could move to the
    // shell in between.
    gate.setOnboardingHeld(true);
    addRow(QStringLiteral("a"), true, 0);
    c().invalidate(playlistsProvider);
    // The gate gets 300 ms to react to the new list, so staying in onboarding is the work of the
    // hold and not of a slow read.
    spin(300);
    EXPECT_EQ(gate.phase(), Phase::Onboarding);
    gate.setOnboardingHeld(false);
    EXPECT_TRUE(reaches(gate, Phase::Shell));
}

TEST_F(RootGateTest, ALockedDatabaseShowsTheAlreadyOpenTextAndRetrySucceedsOnceItIsFree)
{
    // Another connection holds the file exclusively before the app opens it.
    auto holder = std::make_unique<SqlConnection>();
    holder->open(m_dir.filePath(QStringLiteral("zelvoview.sqlite")));
    // In exclusive locking mode SQLite keeps its file lock after a transaction ends. COMMIT alone
    // would therefore not free the file, which is why the holder is also destroyed before the
    // retry.
    holder->execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    holder->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS hold (x)"));
    holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    // The lock is not let go within any wait: the app's eight seconds would only pass idly.
    m_container->dispose();
    // The timeout is changed before the container is made again, so that the new container's
    // database opens with it.
    m_busyTimeout = std::chrono::milliseconds(100);
    m_container = makeContainer();

    RootGateController gate;
    gate.attach(c());
    ASSERT_TRUE(reaches(gate, Phase::Error));
    EXPECT_TRUE(gate.errorText().startsWith(QStringLiteral("ZelvoView is already open"))) << gate.errorText().toStdString();

    holder->execute(QStringLiteral("COMMIT"));
    holder.reset();
    gate.retry();
    EXPECT_TRUE(reaches(gate, Phase::Onboarding));
}

TEST_F(RootGateTest, TheKeychainCheckDeletesOnlyDamagedEntries)
{
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("good")), QStringLiteral("{\"username\":\"u\",\"password\":\"p\"}")));
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("bad")), QStringLiteral("not json")));
    // The device id is no JSON either, yet it must stay: the check judges only the entries stored
    // under a playlist key.
    runTask(m_secure->write(QStringLiteral("zelvoview_device_id"), QStringLiteral("A1B2C3D4E5F6")));
    RootGateController gate;
    gate.attach(c());
    ASSERT_TRUE(reaches(gate, Phase::Onboarding));
    EXPECT_FALSE(gate.keychainUnavailable());
    const auto entries = runTask(m_secure->readAll());
    EXPECT_TRUE(entries.contains(playlistSecretKey(QStringLiteral("good"))));
    EXPECT_FALSE(entries.contains(playlistSecretKey(QStringLiteral("bad"))));
    EXPECT_TRUE(entries.contains(QStringLiteral("zelvoview_device_id")));
}

TEST_F(RootGateTest, StartUpMovesOldCredentialsThenOpensTheMainProfile)
{
    addLegacyRow(QStringLiteral("old"));
    addKidProfileAsCurrent();
    std::mutex lock;
    QStringList writes;
    // The trace starts after the rows are prepared, so the fixture's own UPDATE statements are not
    // counted. The mutex guards the list, which both the trace and the test touch.
    db().setStatementTrace([&](const QString &sql) {
        if (!sql.startsWith(QLatin1String("UPDATE")))
            return;
        std::lock_guard guard(lock);
        writes << sql;
    });
    RootGateController gate;
    gate.attach(c());
    ASSERT_TRUE(reaches(gate, Phase::Shell));
    // The trace refers to locals of this test and is removed before the queries below add
    // statements of their own.
    db().setStatementTrace({});

    EXPECT_EQ(legacyColumn(QStringLiteral("old")), std::nullopt);
    const auto creds = XtreamCreds::fromJson(runTask(m_secure->read(playlistSecretKey(QStringLiteral("old")))).value_or(QString()));
    ASSERT_TRUE(creds);
    EXPECT_EQ(creds->m3uUrl, OptText(QStringLiteral("http://h.example/a.m3u")));
    EXPECT_EQ(runTask(m_secure->read(MigrationService::kDoneKey)), OptText(QStringLiteral("1")));
    EXPECT_EQ(currentProfile(), OptText(QStringLiteral("default")));

    std::lock_guard guard(lock);
    // Gives the position of the first UPDATE that names the table, or -1 for none. The two
    // ASSERT_GE lines are needed because a missing playlists update would give -1 and pass the
    // comparison. With the playlists update at 0 and the settings update at 1, the order is right:
    // credentials first, then the profile.
    const auto at = [&](const char *table) {
        for (int i = 0; i < writes.size(); ++i)
            if (writes[i].contains(QLatin1String(table)))
                return i;
        return -1;
    };
    ASSERT_GE(at("\"playlists\""), 0) << writes.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(at("\"app_settings\""), 0);
    EXPECT_LT(at("\"playlists\""), at("\"app_settings\""));
}

TEST_F(RootGateTest, AProfileSwitchThatFailsIsLoggedAndStartUpGoesOn)
{
    addRow(QStringLiteral("a"), true, 0);
    addKidProfileAsCurrent();
    // The trigger aborts any update of the current profile, so it has to be created after the kid
    // profile was made current by just such an update.
    runTask(db().run([](SqlConnection &conn) {
        conn.execute(QStringLiteral("CREATE TRIGGER no_switch BEFORE UPDATE OF current_profile_id ON app_settings "
                                    "BEGIN SELECT RAISE(ABORT, 'switch refused'); END"));
    }));
    LogCapture log;
    RootGateController gate;
    gate.attach(c());
    ASSERT_TRUE(reaches(gate, Phase::Shell));
    const QStringList lines = log.matching(QStringLiteral("PROFILES off: could not select the main profile: "));
    ASSERT_EQ(lines.size(), 1) << log.taken().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("switch refused")));
    // The aborted update leaves the kid profile selected; start-up reports the failure and does
    // not undo or repeat anything.
    EXPECT_EQ(currentProfile(), OptText(QStringLiteral("kids")));
}

TEST_F(RootGateTest, AKeychainThatRefusesStopsStartUpAndKeepsTheOldColumns)
{
    RefusingSecureBackend &keychain = useRefusingKeychain();
    addLegacyRow(QStringLiteral("old"));
    // Only the entry for this one playlist is refused. The old column may be cleared only once the
    // keychain has taken the credentials, or the address would be lost.
    keychain.refuse(playlistSecretKey(QStringLiteral("old")));
    RootGateController gate;
    gate.attach(c());
    ASSERT_TRUE(reaches(gate, Phase::Error));
    EXPECT_TRUE(gate.errorText().startsWith(QStringLiteral("Could not start ZelvoView.\n"))) << gate.errorText().toStdString();
    EXPECT_EQ(legacyColumn(QStringLiteral("old")), OptText(QStringLiteral("http://h.example/a.m3u")));

    // The retry runs on the same gate and container, and finishes the move that the first attempt
    // had to leave.
    keychain.allow();
    gate.retry();
    ASSERT_TRUE(reaches(gate, Phase::Shell));
    EXPECT_EQ(legacyColumn(QStringLiteral("old")), std::nullopt);
    EXPECT_TRUE(keychain.entries().contains(playlistSecretKey(QStringLiteral("old"))));
}

TEST_F(RootGateTest, WithNoKeychainTheMigrationWaitsForALaterStart)
{
    RefusingSecureBackend &keychain = useRefusingKeychain();
    addLegacyRow(QStringLiteral("old"));
    // A keychain that is not available at all is treated differently from one that refuses an
    // entry: start-up goes on to the shell, sets keychainUnavailable and leaves the address in its
    // old column.
    keychain.refuseEverything(SecureStoreError::Kind::NotAvailable);
    RootGateController gate;
    gate.attach(c());
    ASSERT_TRUE(reaches(gate, Phase::Shell));
    EXPECT_TRUE(gate.keychainUnavailable());
    EXPECT_EQ(legacyColumn(QStringLiteral("old")), OptText(QStringLiteral("http://h.example/a.m3u")));
}

// Both "database is locked" and "disk I/O error" count as the file being held by another instance.
// Other errors get the general line with their own message under it, as "no space" shows.
TEST(StartupErrorText, DatabaseLocksGetTheAlreadyOpenText)
{
    const auto error = [](const char *text) { return std::make_exception_ptr(std::runtime_error(text)); };
    EXPECT_TRUE(startupErrorText(error("SQL: database is locked"), QStringLiteral("en")).startsWith(QStringLiteral("ZelvoView is already open")));
    EXPECT_TRUE(startupErrorText(error("disk I/O error"), QStringLiteral("en")).startsWith(QStringLiteral("ZelvoView is already open")));
    EXPECT_EQ(startupErrorText(error("no space"), QStringLiteral("en")), QStringLiteral("Could not start ZelvoView.\nno space"));
}

} // namespace
} // namespace zv::test
