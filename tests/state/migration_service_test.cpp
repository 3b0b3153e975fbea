/*
 * Checks that playlist credentials move out of the database rows into the secure store, and that a
 * marker ends the work for later starts. The tests seed rows, run the migration and compare the
 * columns, the secrets and the marker. Rows come either from an old database file, written before
 * db() is first used so that opening it upgrades it, or from addRow and setColumns. A backend that
 * refuses chosen keys lets a run break off at a known point.
 */
#include "state/migration_service.h"

#include "app_scope_fixture.h"
#include "support/refusing_secure_backend.h"

#include "data/database/sql_connection.h"
#include "data/playlist_secret_key.h"
#include "data/repositories/playlist_repository.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace zv::test {
namespace {

class MigrationServiceTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        AppScopeTest::SetUp();
        auto backend = std::make_unique<RefusingSecureBackend>();
        m_keychain = backend.get();
        // The old container is disposed before its store is replaced, and the new one is made only
        // once m_secure holds the refusing backend.
        m_container->dispose();
        m_secure = std::make_unique<SecureStore>(std::move(backend));
        m_container = makeContainer();
    }

    // A database file as the first release left it: playlists kept their address in the row.
    void writeVersion1File(const QStringList &urls)
    {
        SqlConnection old;
        old.open(m_dir.filePath(QStringLiteral("zelvoview.sqlite")));
        old.execute(QStringLiteral("CREATE TABLE playlists (title TEXT, source_type TEXT, url TEXT)"));
        old.execute(QStringLiteral("CREATE TABLE channels (name TEXT)"));
        for (int i = 0; i < urls.size(); ++i)
            old.execute(QStringLiteral("INSERT INTO playlists VALUES (?, 'm3u', ?)"), {QStringLiteral("List %1").arg(i), urls[i]});
        old.execute(QStringLiteral("PRAGMA user_version = 1"));
        old.close();
    }

    // Writes the row directly, so a test can put credentials back beside an existing secret. An
    // invalid QVariant leaves NULL in the column, while an empty string stays a value.
    void setColumns(const QString &id, const QVariant &user, const QVariant &password, const QVariant &m3u)
    {
        runTask(db().run([=](SqlConnection &conn) {
            conn.execute(QStringLiteral("UPDATE playlists SET username = ?, password = ?, m3u_url = ? WHERE id = ?"),
                         {user, password, m3u, id});
        }));
    }

    // Comparison covers all three fields, so equality with Columns{} means that each column is
    // NULL, not merely empty.
    struct Columns
    {
        OptText username, password, m3uUrl;
        bool operator==(const Columns &) const = default;
    };
    Columns columnsOf(const QString &id)
    {
        const auto row = runTask(db().playlistById(id));
        return {row->username, row->password, row->m3uUrl};
    }

    std::optional<QString> secretOf(const QString &id) { return runTask(m_secure->read(playlistSecretKey(id))); }
    std::optional<QString> marker() { return runTask(m_secure->read(MigrationService::kDoneKey)); }

    // Uses a new service each time, as a fresh start of the app would, so only the database and
    // the secure store carry state between runs.
    int run()
    {
        MigrationService migration(db(), *m_secure);
        return runTask(migration.runIfNeeded());
    }

    RefusingSecureBackend *m_keychain = nullptr;
};

TEST_F(MigrationServiceTest, TwoOldM3uPlaylistsMoveIntoTheKeychainOnce)
{
    writeVersion1File({QStringLiteral("http://a.example/list.m3u"), QStringLiteral("http://b.example/get.php?username=u&password=p")});
    const auto playlists = runTask(db().allPlaylists());
    ASSERT_EQ(playlists.size(), 2);

    EXPECT_EQ(run(), 2);
    const auto first = XtreamCreds::fromJson(secretOf(playlists[0].id).value_or(QString()));
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (XtreamCreds{QString(), QString(), QStringLiteral("http://a.example/list.m3u"), std::nullopt}));
    // Parsed as plain JSON to pin the exact key set: keys() returns sorted names, and an unset
    // fourth field must not appear. The login inside the address stays part of m3uUrl.
    const QJsonObject stored = QJsonDocument::fromJson(secretOf(playlists[1].id)->toUtf8()).object();
    EXPECT_EQ(stored.keys(), (QStringList{QStringLiteral("m3uUrl"), QStringLiteral("password"), QStringLiteral("username")}));
    EXPECT_EQ(stored.value(QStringLiteral("m3uUrl")).toString(), QStringLiteral("http://b.example/get.php?username=u&password=p"));
    for (const auto &p : playlists)
        EXPECT_EQ(columnsOf(p.id), Columns{}) << p.id.toStdString();
    EXPECT_EQ(marker(), std::optional<QString>(QStringLiteral("1")));

    // Once done, a later start reads the marker and nothing else.
    setColumns(playlists[0].id, QStringLiteral("late"), QStringLiteral("late"), QStringLiteral("http://late.example"));
    // Installed after setColumns, whose UPDATE would otherwise be recorded. An empty list then
    // shows that the marker is checked before the database is touched.
    std::vector<QString> statements;
    db().setStatementTrace([&statements](const QString &sql) { statements.push_back(sql); });
    EXPECT_EQ(run(), 0);
    db().setStatementTrace({});
    EXPECT_TRUE(statements.empty());
    EXPECT_EQ(columnsOf(playlists[0].id).username, OptText(QStringLiteral("late")));
}

TEST_F(MigrationServiceTest, ExistingEntriesAreKeptAndEveryCredentialLeavesTheColumns)
{
    addRow(QStringLiteral("kept"), true, 0);
    addRow(QStringLiteral("panel"), false, 1);
    addRow(QStringLiteral("clean"), false, 2);
    addRow(QStringLiteral("blank"), false, 3);
    setColumns(QStringLiteral("kept"), QStringLiteral("old"), QStringLiteral("oldpw"), QStringLiteral("http://old.example/x.m3u"));
    const QString current = XtreamCreds{QStringLiteral("new"), QStringLiteral("newpw"), std::nullopt, std::nullopt}.toJson();
    runTask(m_secure->write(playlistSecretKey(QStringLiteral("kept")), current));
    // A panel login with no address: moved too, so no password stays in the clear.
    setColumns(QStringLiteral("panel"), QStringLiteral("user"), QStringLiteral("pw"), QVariant());
    setColumns(QStringLiteral("blank"), QString(QLatin1String("")), QString(QLatin1String("")), QString(QLatin1String("")));

    // Kept and panel make the 2: kept keeps its secret and only loses its columns, while panel
    // gets a new entry. Clean has nothing to move, and blank holds only empty strings, which do
    // not count.
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(secretOf(QStringLiteral("kept")), std::optional<QString>(current));
    EXPECT_EQ(columnsOf(QStringLiteral("kept")), Columns{});
    EXPECT_EQ(XtreamCreds::fromJson(*secretOf(QStringLiteral("panel"))),
              (XtreamCreds{QStringLiteral("user"), QStringLiteral("pw"), std::nullopt, std::nullopt}));
    EXPECT_EQ(columnsOf(QStringLiteral("panel")), Columns{});
    EXPECT_EQ(secretOf(QStringLiteral("clean")), std::nullopt);
    EXPECT_EQ(secretOf(QStringLiteral("blank")), std::nullopt);
    EXPECT_EQ(columnsOf(QStringLiteral("blank")).m3uUrl, OptText(QString()));
    EXPECT_EQ(marker(), std::optional<QString>(QStringLiteral("1")));
}

TEST_F(MigrationServiceTest, ARefusingKeychainKeepsTheRowAndTheNextStartFinishes)
{
    writeVersion1File({QStringLiteral("http://a.example/1.m3u"), QStringLiteral("http://a.example/2.m3u"),
                       QStringLiteral("http://a.example/3.m3u")});
    const auto playlists = runTask(db().allPlaylists());
    ASSERT_EQ(playlists.size(), 3);
    m_keychain->refuse(playlistSecretKey(playlists[1].id));

    MigrationService migration(db(), *m_secure);
    EXPECT_THROW(runTask(migration.runIfNeeded()), SecureStoreError);
    // The run stops at the first refusal: row 0 is finished, row 1 keeps its address because its
    // secret was not stored, and row 2 is not reached. The marker stays unset, so the next start
    // tries again.
    EXPECT_EQ(columnsOf(playlists[0].id), Columns{});
    EXPECT_TRUE(secretOf(playlists[0].id));
    EXPECT_EQ(columnsOf(playlists[1].id).m3uUrl, OptText(QStringLiteral("http://a.example/2.m3u")));
    EXPECT_EQ(secretOf(playlists[1].id), std::nullopt);
    EXPECT_EQ(columnsOf(playlists[2].id).m3uUrl, OptText(QStringLiteral("http://a.example/3.m3u")));
    EXPECT_EQ(marker(), std::nullopt);

    // Refusing the marker itself leaves the run to be done again, harmlessly.
    m_keychain->allow();
    m_keychain->refuse(MigrationService::kDoneKey);
    // Rows 1 and 2 move now, and the run fails only at the marker. The next one therefore finds
    // nothing to move, returns 0 and writes the marker.
    EXPECT_THROW(run(), SecureStoreError);
    EXPECT_EQ(columnsOf(playlists[2].id), Columns{});
    EXPECT_EQ(marker(), std::nullopt);

    m_keychain->allow();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(marker(), std::optional<QString>(QStringLiteral("1")));
    // The list was read before the first run, so p.m3uUrl still holds the address each secret has
    // to match.
    for (const auto &p : playlists)
        EXPECT_EQ(XtreamCreds::fromJson(secretOf(p.id).value_or(QString())).value_or(XtreamCreds{}).m3uUrl, p.m3uUrl);
}

} // namespace
} // namespace zv::test
