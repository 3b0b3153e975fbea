/*
 * Builds SQLite files as older, newer or incomplete versions would leave them, opens them through
 * AppDatabase and checks what results: schema, seeds, kept rows, version number and errors. The
 * helpers write the files with a plain SqlConnection, and the first typed call, often getSettings,
 * makes AppDatabase open and upgrade the file. Order matters: a file is filled before that call,
 * and AppDatabase is closed before a raw connection prepares the file for another open.
 * schemaShape turns a schema into comparable text, so that an upgraded file can be held against
 * freshShape. The last tests cover write checks and closing.
 */
#include "data/database/app_database.h"

#include "data/database/database_error.h"
#include "data/database/schema_migrations.h"
#include "data/database/table_schema.h"
#include "data/db_test_util.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

using namespace zv;
using namespace zv::test;

namespace {

QString dataFixture(const QString &name)
{
    return test::fixturePath(QStringLiteral("data/") + name);
}

// Runs the sqlite3 command-line program, which has to be found on the PATH. If it cannot start or
// needs more than 20 seconds, the marker text comes back in place of a schema, so the comparison
// with the golden file shows what went wrong.
QString sqliteSchema(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".schema")});
    if (!p.waitForFinished(20000))
        return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Tables, their columns (name, type, NOT NULL, default, key position) and the indexes, in
// name order: what a fresh and an upgraded file must agree on. Physical column order and
// the CHECKs of added columns legitimately differ.
QStringList schemaShape(SqlConnection &c)
{
    QStringList shape;
    // The filter drops SQLite's internal objects, such as the sqlite_autoindex entries it makes
    // for key constraints. Sorting by name makes the result independent of the order in which the
    // objects were created.
    for (const auto &obj : c.query(QStringLiteral("SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE "
                                                  "'sqlite%' ORDER BY name"))) {
        const QString name = obj.text(QStringLiteral("name"));
        if (obj.text(QStringLiteral("type")) == QStringLiteral("index")) {
            QStringList cols;
            // Sorted by seqno and not by name, because column order is part of an index: one on
            // (a, b) serves other lookups than one on (b, a).
            for (const auto &r : c.query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"), {name}))
                cols << r.text(QStringLiteral("name"));
            shape << QStringLiteral("index %1 on %2 (%3)").arg(name, obj.text(QStringLiteral("tbl_name")), cols.join(','));
            continue;
        }
        QStringList cols;
        // Sorted by name because ALTER TABLE appends an added column at the end, while a fresh
        // table has it where its definition lists it. The quotes around notnull are needed since
        // NOTNULL is an SQLite keyword. A column without a default is written as "-".
        for (const auto &r : c.query(QStringLiteral("SELECT name, type, \"notnull\" AS nn, dflt_value, pk FROM "
                                                    "pragma_table_info(?) ORDER BY name"),
                                     {name}))
            cols << QStringLiteral("%1 %2 nn=%3 d=%4 pk=%5")
                        .arg(r.text(QStringLiteral("name")), r.text(QStringLiteral("type")))
                        .arg(r.integer(QStringLiteral("nn")))
                        .arg(r.optText(QStringLiteral("dflt_value")).value_or(QStringLiteral("-")))
                        .arg(r.integer(QStringLiteral("pk")));
        shape << QStringLiteral("table %1: %2").arg(name, cols.join(QStringLiteral("; ")));
    }
    return shape;
}

// Creates a table as it was before some of its columns existed. The names in omit are column names
// as the TableDef spells them; a name that matches no column is ignored without an error, so a
// typo here leaves the column in.
void createWithout(SqlConnection &c, const TableDef &table, const QStringList &omit)
{
    // Works on a copy, so the caller's definition keeps its full column list.
    TableDef copy = table;
    copy.columns.removeIf([&](const ColumnDef &col) { return omit.contains(col.name); });
    c.execute(copy.createStatement());
}

// The tables of a version-2 file: today's tables without the columns and tables that later
// upgrade steps add, plus the old channel groups.
void createVersion2(SqlConnection &c)
{
    c.execute(tables::profiles().createStatement());
    createWithout(c, tables::playlists(), {QStringLiteral("position")});
    // The columns left out here are the ones the upgrade steps have to add. A column added to a
    // definition by a later step must be listed here too, or the version-2 file would already
    // contain it.
    createWithout(c, tables::favourites(),
                  {"is_adult", "title", "image_url", "year", "container_ext", "category_id", "position"});
    createWithout(c, tables::watchHistory(),
                  {"is_adult", "title", "image_url", "container_ext", "year", "category_id", "episode_label"});
    c.execute(tables::epgEntries().createStatement());
    c.execute(tables::reminders().createStatement());
    c.execute(tables::contentCache().createStatement());
    c.execute(tables::appSettings().createStatement());
    c.execute(QStringLiteral("CREATE TABLE channel_groups (id TEXT PRIMARY KEY, name TEXT)"));
    c.execute(QStringLiteral("CREATE TABLE channel_group_members (group_id TEXT, channel_id TEXT)"));
    // One row in the old group table gives the upgrade real data to deal with when it removes that
    // table.
    c.execute(QStringLiteral("INSERT INTO channel_groups VALUES ('g', 'Old')"));
}

// Writes a file in the shape of the given version. Version 1 has two hand-written tables; higher
// versions start from version 2 and run the real upgrade steps up to the wanted number, so version
// 6 means the steps from 2 to 6. The connection is local and goes out of scope before the caller
// opens the file through AppDatabase.
void buildVersion(const QString &path, int version, const std::function<void(SqlConnection &)> &fill)
{
    SqlConnection c;
    c.open(path);
    if (version == 1) {
        c.execute(QStringLiteral("CREATE TABLE channels (id TEXT, name TEXT)"));
        c.execute(QStringLiteral("CREATE TABLE playlists (title TEXT, source_type TEXT, url TEXT)"));
    } else {
        createVersion2(c);
        schema::applyUpgradeSteps(c, 2, version);
    }
    // An empty function is allowed and means no rows; calling it unchecked would throw
    // std::bad_function_call. The rows go in after the tables have reached the version's shape, so
    // fill must use the columns of that version.
    if (fill)
        fill(c);
    c.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// Lets AppDatabase create a new file in a directory of its own and returns the shape as plain
// strings, which outlive that directory. The objects are destroyed in reverse order, so the
// connection and the database go before the sync signal and the directory they use.
QStringList freshShape()
{
    QTemporaryDir dir;
    AppDatabase::Options options;
    options.directory = dir.path();
    SyncSignal sync;
    options.syncSignal = &sync;
    AppDatabase db(options);
    // The settings themselves are not needed; the call makes AppDatabase create the file and its
    // schema.
    runTask(db.getSettings());
    runTask(db.close());
    SqlConnection c;
    c.open(db.filePath());
    return schemaShape(c);
}

} // namespace

// Adds nothing to DbTest; it gives the tests their own suite name. GoogleTest builds a new fixture
// object for each test.
class AppDatabaseSchema : public DbTest
{
};

TEST_F(AppDatabaseSchema, FreshFileHoldsTheSchemaSeedsAndVersion)
{
    // This first read opens the file, so the values seen here and in the profile below are the
    // seeded ones.
    const auto settings = runTask(db().getSettings());
    EXPECT_EQ(settings.id, 1);
    EXPECT_EQ(settings.currentProfileId, QStringLiteral("default"));
    EXPECT_EQ(settings.theme, QStringLiteral("dark"));
    EXPECT_FALSE(settings.showStreamStats);
    EXPECT_FALSE(settings.subtitlesEnabled);

    const auto profiles = runTask(db().allProfiles());
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_EQ(profiles[0].id, QStringLiteral("default"));
    EXPECT_EQ(profiles[0].name, QStringLiteral("Default"));
    EXPECT_EQ(profiles[0].avatar, QStringLiteral("letter:D:0"));
    EXPECT_TRUE(profiles[0].adultContentVisible);
    EXPECT_FALSE(profiles[0].isKid);
    EXPECT_FALSE(profiles[0].parentalPin.has_value());

    // The current schema version. It is also expected after the upgrades below, so a new upgrade
    // step means changing this number in several tests.
    EXPECT_EQ(userVersion(), 14);
    // WAL mode is recorded in the database file, so a second connection sees the mode that
    // AppDatabase set.
    EXPECT_EQ(raw().queryOne(QStringLiteral("PRAGMA journal_mode"))->text(QStringLiteral("journal_mode")), QStringLiteral("wal"));

    QFile golden(dataFixture(QStringLiteral("schema_v14.sql")));
    // ZV_UPDATE_GOLDEN=1 rewrites the golden file after a deliberate schema change.
    if (qEnvironmentVariableIntValue("ZV_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
        golden.write(sqliteSchema(path()).toUtf8());
        // The file must be closed here because the open for reading below fails on a QFile that is
        // still open. In update mode the comparison then reads back what was just written.
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    // Compared as std::string so that GoogleTest prints a mismatch as readable text.
    EXPECT_EQ(sqliteSchema(path()).toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
}

TEST_F(AppDatabaseSchema, BooleanChecksOnlyOnFreshColumns)
{
    runTask(db().getSettings());
    try {
        // The value 2 for is_active breaks the CHECK that a freshly created boolean column
        // carries.
        raw().execute(QStringLiteral("INSERT INTO playlists (id, name, type, is_active, created_at) VALUES ('p', 'P', 'm3u', 2, 1)"));
        FAIL() << "a fresh boolean column took 2";
    } catch (const DatabaseError &e) {
        // The primary code is the low byte of SQLite's extended code: a failed CHECK is 275, and
        // 275 - 256 gives 19, SQLITE_CONSTRAINT.
        EXPECT_EQ(e.primaryCode(), SQLITE_CONSTRAINT);
    }

    QTemporaryDir dir;
    // A version-2 favourites table has no is_adult column, so the upgrade must add it. The added
    // column has no CHECK, which is why the same value 2 is accepted in the insert below.
    buildVersion(dir.filePath(QStringLiteral("zelvoview.sqlite")), 2, {});
    AppDatabase::Options options;
    options.directory = dir.path();
    options.syncSignal = &m_sync;
    AppDatabase upgraded(options);
    runTask(upgraded.getSettings());
    SqlConnection c;
    c.open(upgraded.filePath());
    EXPECT_NO_THROW(c.execute(QStringLiteral("INSERT INTO favourites (profile_id, content_type, content_id, playlist_id, "
                                             "added_at, is_adult) VALUES ('default', 'movie', '1', 'p', 1, 2)")));
}

TEST_F(AppDatabaseSchema, OlderVersionsUpgradeToTheFreshSchemaAndKeepTheirRows)
{
    // Computed once, since every case is measured against the same fresh schema.
    const QStringList fresh = freshShape();
    // One starting version with its data. fill runs on the old file before the upgrade and uses
    // the old columns; check runs afterwards and gets both the typed database and a plain
    // connection, the latter for questions about the schema.
    struct Case
    {
        int version;
        std::function<void(SqlConnection &)> fill;
        std::function<void(AppDatabase &, SqlConnection &)> check;
    };
    const QList<Case> cases{
        {1,
         [](SqlConnection &c) {
             // Version 1 has no playlist ids. The upgrade builds them from the row's place, so A
             // becomes "m1-0" and B "m1-1", turns the 'url' source into type "m3u" and marks just
             // the first list active.
             c.execute(QStringLiteral("INSERT INTO playlists VALUES ('A', 'url', 'http://a/list.m3u'), "
                                      "('B', 'url', 'http://b/list.m3u')"));
             c.execute(QStringLiteral("INSERT INTO channels VALUES ('1', 'One')"));
         },
         [](AppDatabase &db, SqlConnection &c) {
             const auto lists = runTask(db.allPlaylists());
             ASSERT_EQ(lists.size(), 2);
             EXPECT_EQ(lists[0].id, QStringLiteral("m1-0"));
             EXPECT_EQ(lists[0].name, QStringLiteral("A"));
             EXPECT_TRUE(lists[0].isActive);
             EXPECT_EQ(lists[1].id, QStringLiteral("m1-1"));
             EXPECT_EQ(lists[1].name, QStringLiteral("B"));
             EXPECT_FALSE(lists[1].isActive);
             for (const auto &p : lists) {
                 EXPECT_EQ(p.type, QStringLiteral("m3u"));
                 EXPECT_EQ(p.position, 0);
                 // The old table held no creation time, so the upgrade gives both rows one shared
                 // value.
                 EXPECT_EQ(p.createdAt, lists[0].createdAt);
             }
             EXPECT_EQ(lists[1].m3uUrl, QStringLiteral("http://b/list.m3u"));
             // queryOne yields an empty result when no row matches, so this states that the old
             // channels table is gone.
             EXPECT_FALSE(c.queryOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'channels'")));
         }},
        {2,
         [](SqlConnection &c) {
             // Subtitles are switched on here on purpose: the check expects them off, because the
             // upgrade resets this setting.
             c.execute(QStringLiteral("INSERT INTO app_settings (id, current_profile_id, subtitles_enabled) VALUES (1, 'default', 1)"));
             // No column list is given, so the table must have exactly these five columns. That
             // holds at version 2, where createVersion2 leaves out all the later ones.
             c.execute(QStringLiteral("INSERT INTO favourites VALUES ('default', 'movie', '7', 'p1', 500)"));
             c.execute(QStringLiteral("INSERT INTO watch_history (profile_id, content_type, content_id, playlist_id, "
                                      "position_seconds, watched_at) VALUES ('default', 'movie', '7', 'p1', 42, 900)"));
         },
         [](AppDatabase &db, SqlConnection &c) {
             const auto favs = runTask(db.favouritesFor(QStringLiteral("default"), QStringLiteral("movie")));
             ASSERT_EQ(favs.size(), 1);
             EXPECT_EQ(favs[0].addedAt, 500);
             // The old row has no position or adult flag; it takes the defaults of the added
             // columns, 0 and false.
             EXPECT_EQ(favs[0].position, 0);
             EXPECT_FALSE(favs[0].isAdult);
             const auto h = runTask(db.historyFor(QStringLiteral("default"), QStringLiteral("movie"), QStringLiteral("7"),
                                                  QStringLiteral("p1")));
             ASSERT_TRUE(h);
             EXPECT_EQ(h->positionSeconds, 42);
             EXPECT_FALSE(runTask(db.getSettings()).subtitlesEnabled);
             EXPECT_FALSE(c.queryOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'channel_groups'")));
         }},
        {6,
         [](SqlConnection &c) {
             c.execute(QStringLiteral("INSERT INTO watch_history (profile_id, content_type, content_id, playlist_id, "
                                      "position_seconds, watched_at, title) VALUES ('default', 'episode', 'e1', 'p1', 10, 5, 'Pilot')"));
         },
         [](AppDatabase &db, SqlConnection &) {
             const auto h = runTask(db.recentHistory(QStringLiteral("default"), 10));
             ASSERT_EQ(h.size(), 1);
             EXPECT_EQ(h[0].title, QStringLiteral("Pilot"));
             // A row written without a label reads back as having none, which is different from an
             // empty label.
             EXPECT_FALSE(h[0].episodeLabel.has_value());
             // The group 'Old' that createVersion2 wrote into channel_groups is not carried over
             // into the media groups.
             EXPECT_TRUE(runTask(db.mediaGroupsFor(QStringLiteral("default"), QStringLiteral("channel"))).isEmpty());
         }},
        {10,
         [](SqlConnection &c) {
             // A favourites list whose stored order disagrees with its adding times, and a
             // group whose members all sit at position 0.
             c.execute(QStringLiteral("INSERT INTO favourites (profile_id, content_type, content_id, playlist_id, added_at, "
                                      "position) VALUES ('default', 'channel', 'a', 'p', 300, 0), "
                                      "('default', 'channel', 'b', 'p', 100, 1), ('default', 'channel', 'c', 'p', 200, 2), "
                                      "('default', 'movie', 'x', 'p', 10, 0), ('default', 'movie', 'y', 'p', 20, 1)"));
             c.execute(QStringLiteral("INSERT INTO media_group_members (group_id, content_id, playlist_id, added_at) VALUES "
                                      "('g', 'm1', 'p', 10), ('g', 'm2', 'p', 30), ('g', 'm3', 'p', 20)"));
             c.execute(QStringLiteral("INSERT INTO epg_sources (id, playlist_id, url, label) VALUES ('s', 'p', 'http://g', 'G')"));
         },
         [](AppDatabase &db, SqlConnection &) {
             const auto favs = runTask(db.favouritesFor(QStringLiteral("default"), QStringLiteral("channel")));
             ASSERT_EQ(favs.size(), 3);
             QList<std::tuple<QString, qint64, qint64>> got;
             for (const auto &f : favs)
                 got.append({f.contentId, f.position, f.addedAt});
             // The stored positions win and the times are rewritten to fit them. The smallest
             // time, 100, becomes the base and each place adds one: a, b and c had 300, 100 and
             // 200 and now have 100, 101 and 102.
             EXPECT_EQ(got, (QList<std::tuple<QString, qint64, qint64>>{{"a", 0, 100}, {"b", 1, 101}, {"c", 2, 102}}));
             const auto movies = runTask(db.favouritesFor(QStringLiteral("default"), QStringLiteral("movie")));
             EXPECT_EQ(movies[0].addedAt, 10); // already in agreement: untouched
             const auto members = runTask(db.groupMembersFor(QStringLiteral("g")));
             QList<std::tuple<QString, qint64, qint64>> m;
             for (const auto &x : members)
                 m.append({x.contentId, x.position, x.addedAt});
             // With all positions at 0 the adding times decide, newest first: m2 (30), m3 (20), m1
             // (10). They are then numbered 0 to 2, and the times restart from the smallest,
             // giving 10, 11 and 12.
             EXPECT_EQ(m, (QList<std::tuple<QString, qint64, qint64>>{{"m2", 0, 10}, {"m3", 1, 11}, {"m1", 2, 12}}));
             EXPECT_EQ(runTask(db.epgSourcesFor(QStringLiteral("p"))).size(), 1);
         }},
        {13,
         [](SqlConnection &c) {
             c.execute(QStringLiteral("INSERT INTO favourites (profile_id, content_type, content_id, playlist_id, added_at, "
                                      "position) VALUES ('default', 'series', 's1', 'p', 300, 0), ('default', 'series', 's2', 'p', 100, 1)"));
             c.execute(QStringLiteral("INSERT INTO playlists (id, name, type, created_at, position) VALUES ('p', 'P', 'xtream', 1, 3)"));
         },
         [](AppDatabase &db, SqlConnection &) {
             // From 11 on no adoption runs: the disagreeing list stays as stored.
             const auto favs = runTask(db.favouritesFor(QStringLiteral("default"), QStringLiteral("series")));
             ASSERT_EQ(favs.size(), 2);
             EXPECT_EQ(favs[0].addedAt, 300);
             // A position stored before the upgrade is kept and not set back to the default.
             EXPECT_EQ(runTask(db.playlistById(QStringLiteral("p")))->position, 3);
             EXPECT_TRUE(runTask(db.channelOrderFor(QStringLiteral("p"), QStringLiteral("c"))).isEmpty());
         }},
    };

    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.version);
        QTemporaryDir dir;
        // The file name must be the one AppDatabase uses inside options.directory. With another
        // name it would create a new file and the old one would never be upgraded.
        buildVersion(dir.filePath(QStringLiteral("zelvoview.sqlite")), tc.version, tc.fill);
        AppDatabase::Options options;
        options.directory = dir.path();
        options.syncSignal = &m_sync;
        // Must exist before the upgrade runs, since the adoption message is logged while the file
        // is being opened.
        LogCapture log;
        auto upgraded = std::make_unique<AppDatabase>(options);
        // The first statement triggers the open and with it the whole upgrade; all the checks
        // below rely on it having finished.
        runTask(upgraded->getSettings());
        SqlConnection c;
        c.open(upgraded->filePath());
        EXPECT_EQ(c.queryOne(QStringLiteral("PRAGMA user_version"))->integer(QStringLiteral("user_version")), 14);
        EXPECT_EQ(schemaShape(c), fresh);
        tc.check(*upgraded, c);
        const auto adopted = log.matching(QStringLiteral("DB 1363"));
        // The version-10 file has two lists to adopt, the channel favourites and group g. Its
        // movie favourites already agree and are not counted. The other cases must log nothing.
        if (tc.version == 10)
            EXPECT_EQ(adopted, QStringList{QStringLiteral("DB 1363 order adopted \u2014 2 list(s)")});
        else
            EXPECT_TRUE(adopted.isEmpty()) << adopted.join('\n').toStdString();
    }
}

TEST_F(AppDatabaseSchema, VersionOneWithoutPlaylistsAndVersionsAboveCurrent)
{
    {
        // The inner block ends this connection's life before AppDatabase opens the same file.
        SqlConnection c;
        c.open(path());
        c.execute(QStringLiteral("CREATE TABLE channels (id TEXT)"));
        c.execute(QStringLiteral("PRAGMA user_version = 1"));
    }
    // A version-1 file may lack the playlists table; the upgrade then goes through with nothing to
    // convert.
    EXPECT_TRUE(runTask(db().allPlaylists()).isEmpty());
    EXPECT_EQ(userVersion(), 14);

    // A file from a newer program runs no upgrade step, only the before-open step.
    runTask(db().close());
    // The missing index is the probe: if it is back after the next open, the schema was completed
    // although no upgrade step ran.
    raw().execute(QStringLiteral("DROP INDEX idx_fav_profile_type"));
    raw().execute(QStringLiteral("PRAGMA user_version = 15"));
    resetDb();
    runTask(db().getSettings());
    // The higher number is not kept: opening the file stamps it with 14 again.
    EXPECT_EQ(userVersion(), 14);
    EXPECT_TRUE(raw().queryOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'idx_fav_profile_type'")));
}

TEST_F(AppDatabaseSchema, FailedUpgradeKeepsVersionAndTheNextOpenFinishesIt)
{
    // Version 10 without a playlists table: the step that adds playlists.position fails.
    buildVersion(path(), 10, [](SqlConnection &c) {
        c.execute(QStringLiteral("DROP TABLE playlists"));
        c.execute(QStringLiteral("INSERT INTO favourites (profile_id, content_type, content_id, playlist_id, added_at) "
                                 "VALUES ('default', 'movie', 'm', 'p', 5)"));
    });
    // Kept so that the second failure can be compared with the first one word for word.
    QString firstError;
    try {
        runTask(db().getSettings());
        FAIL() << "the upgrade should have failed";
    } catch (const DatabaseError &e) {
        firstError = e.message();
    }
    // The version stays at 10, so the next open starts again from the same step.
    EXPECT_EQ(userVersion(), 10);
    // Remembered for the rest of the process: the same error, no new attempt.
    try {
        runTask(db().allPlaylists());
        FAIL() << "a later statement should fail too";
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), firstError);
    }

    runTask(db().close());
    // Puts back the table the failed step was looking for, in its version-10 shape. It must lack
    // position, because adding that column is the step's own work.
    createWithout(raw(), tables::playlists(), {QStringLiteral("position")});
    resetDb();
    // The favourite written before the failed attempt is still there after the successful one.
    EXPECT_EQ(runTask(db().favouritesFor(QStringLiteral("default"), QStringLiteral("movie"))).size(), 1);
    EXPECT_EQ(userVersion(), 14);
    // Equal shapes show that the failed attempt left nothing behind that disturbs the second.
    EXPECT_EQ(schemaShape(raw()), freshShape());
}

TEST_F(AppDatabaseSchema, SeedAddsOnlyTheMissingRows)
{
    runTask(db().getSettings());
    runTask(db().close());
    raw().execute(QStringLiteral("DELETE FROM app_settings"));
    // The profile is renamed, not deleted, so the table is not empty but holds no row with the
    // seeded id.
    raw().execute(QStringLiteral("UPDATE profiles SET id = 'kid'"));
    resetDb();
    const auto settings = runTask(db().getSettings());
    EXPECT_EQ(settings.currentProfileId, QStringLiteral("default"));
    const auto profiles = runTask(db().allProfiles());
    ASSERT_EQ(profiles.size(), 1);
    // The two seeds are decided separately. The settings row was missing and comes back, while the
    // one existing profile, whatever its id, is enough to keep a second from being added.
    EXPECT_EQ(profiles[0].id, QStringLiteral("kid"));
}

TEST_F(AppDatabaseSchema, TypedWritesCheckRequiredColumnsAndLengths)
{
    // Expects the task to fail with InvalidDataError for the given column. Any other exception
    // leaves the lambda and fails the test. A null reason means that the wording is not checked.
    // The column is named as in the companion struct, so createdAt and not created_at.
    const auto refused = [&](auto task, const char *column, const char *reason) {
        try {
            runTask(std::move(task));
            ADD_FAILURE() << "accepted a write that breaks " << column;
        } catch (const InvalidDataError &e) {
            EXPECT_EQ(e.column().toStdString(), column);
            if (reason) {
                EXPECT_EQ(e.reason().toStdString(), reason);
            }
        }
    };
    runTask(db().getSettings());
    // Exactly the longest allowed name. The limits are tested on both sides: 20 characters pass,
    // 21 and 0 are refused.
    const QString twenty(20, QLatin1Char('n'));
    EXPECT_EQ(runTask(db().patchProfile(QStringLiteral("default"), {.name = twenty})), 1);
    refused(db().patchProfile(QStringLiteral("default"), {.name = QString(21, 'n')}),
            "name", "Must at most be 20 characters long.");
    refused(db().patchProfile(QStringLiteral("default"), {.name = QString()}),
            "name", "Must at least be 1 characters long.");
    // The refused patches changed nothing; the last accepted name is still stored.
    EXPECT_EQ(runTask(db().profileById(QStringLiteral("default")))->name, twenty);

    const MediaGroupsCompanion group{.id = QStringLiteral("g"), .profileId = QStringLiteral("default"),
                                     .contentType = QStringLiteral("movie"), .name = QString(30, 'g'), .createdAt = qint64(1)};
    runTask(db().upsertMediaGroup(group));
    // Renaming has the same limit as creating: the group was stored with 30 characters, and 31 are
    // refused.
    refused(db().renameMediaGroup(QStringLiteral("g"), QString(31, 'g')),
            "name", "Must at most be 30 characters long.");

    // createdAt has no default, so leaving it out is an error and not a silent zero.
    refused(db().upsertPlaylist({.id = QStringLiteral("p"), .name = QStringLiteral("P"), .type = QStringLiteral("m3u")}),
            "createdAt", nullptr);
    // Defaults of absent columns.
    runTask(db().addGroupMember({.groupId = QStringLiteral("g"), .contentId = QStringLiteral("c"),
                                 .playlistId = QStringLiteral("p"), .addedAt = qint64(5)}));
    EXPECT_EQ(runTask(db().groupMembersFor(QStringLiteral("g")))[0].position, 0);
    runTask(db().upsertEpgSource({.id = QStringLiteral("s"), .playlistId = QStringLiteral("p"),
                                  .url = QStringLiteral("http://g"), .label = QStringLiteral("G")}));
    EXPECT_TRUE(runTask(db().epgSourcesFor(QStringLiteral("p")))[0].enabled);
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM channel_order")), 0);
    // Calls insertRow directly on the database's own connection, which shows that the check sits
    // in the row writing itself. position is required here, whereas a group member without one
    // gets 0.
    refused(db().run([](SqlConnection &c) {
        insertRow(c, tables::channelOrder(),
                  ChannelOrderCompanion{.playlistId = QStringLiteral("p"), .kind = QStringLiteral("live"),
                                        .categoryId = QStringLiteral("c"), .itemId = QStringLiteral("i")}
                      .toColumns());
    }), "position", nullptr);
}

TEST_F(AppDatabaseSchema, CloseOnceClosesOnceAndLaterStatementsFail)
{
    runTask(db().getSettings());
    // The step wraps closing for the program's shutdown; its name and its limit of 8 seconds are
    // part of what is checked.
    auto step = db().quitStep();
    EXPECT_EQ(step.name, QStringLiteral("database"));
    EXPECT_EQ(step.limit, std::chrono::seconds(8));
    runTask(step.run());
    // The step has already closed the database, so this second request must finish without an
    // error.
    runTask(db().closeOnce());
    EXPECT_TRUE(db().isClosed());
    // A closed database refuses further statements; it does not open the file again.
    EXPECT_THROW(runTask(db().allPlaylists()), DatabaseError);
}
