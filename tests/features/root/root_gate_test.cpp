#include "features/root/root_gate.h"

#include "../../state/app_scope_fixture.h"

#include "data/database/sql_connection.h"
#include "data/playlist_secret_key.h"

namespace zv::test {
namespace {

using Phase = RootGateController::Phase;

class RootGateTest : public AppScopeTest
{
protected:
    bool reaches(RootGateController &gate, Phase phase)
    {
        return waitUntil([&] { return gate.phase() == phase; }, std::chrono::seconds(15));
    }
};

TEST_F(RootGateTest, NoPlaylistOnboardsUnlessDemoModeIsOn)
{
    RootGateController gate;
    gate.attach(c());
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

TEST_F(RootGateTest, ALockedDatabaseShowsTheAlreadyOpenTextAndRetrySucceedsOnceItIsFree)
{
    // Another connection holds the file exclusively before the app opens it.
    auto holder = std::make_unique<SqlConnection>();
    holder->open(m_dir.filePath(QStringLiteral("zelvoview.sqlite")));
    holder->execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    holder->execute(QStringLiteral("CREATE TABLE IF NOT EXISTS hold (x)"));
    holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));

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

TEST(StartupErrorText, DatabaseLocksGetTheAlreadyOpenText)
{
    const auto error = [](const char *text) { return std::make_exception_ptr(std::runtime_error(text)); };
    EXPECT_TRUE(startupErrorText(error("SQL: database is locked"), QStringLiteral("en")).startsWith(QStringLiteral("ZelvoView is already open")));
    EXPECT_TRUE(startupErrorText(error("disk I/O error"), QStringLiteral("en")).startsWith(QStringLiteral("ZelvoView is already open")));
    EXPECT_EQ(startupErrorText(error("no space"), QStringLiteral("en")), QStringLiteral("Could not start ZelvoView.\nno space"));
}

} // namespace
} // namespace zv::test
