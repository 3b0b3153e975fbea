/*
 * Creates a database, or upgrades and seeds one, until its user_version can be stamped 14.
 * openSequence reads the stored version and takes one of three paths: a fresh schema for 0,
 * upgrade for an older version, nothing for 14. All three then pass through beforeOpen, which
 * repeats on every open whatever has to be present each time. The version is written last, so a
 * step that throws leaves the old number and the next open tries again. The position writers at
 * the end serve the order adoption and keep position and, on request, added_at in step with a
 * list's order.
 */
#include "data/database/schema_migrations.h"

#include "data/database/db_log.h"
#include "data/database/sql_connection.h"
#include "data/database/table_schema.h"

#include <algorithm>

namespace zv {

Q_LOGGING_CATEGORY(lcDatabase, "zv.data.database")

namespace schema {

namespace {

void createTable(SqlConnection &conn, const TableDef &table)
{
    conn.execute(table.createStatement());
}

// The playlists of a version-1 database, read before its tables are dropped.
struct M1Playlist
{
    QString title;
    QString url;
};

// Collects title and url of each playlist whose three columns all hold text. A failed read is
// swallowed, so the result then has just the rows gathered before the failure, or none.
QList<M1Playlist> readVersion1Playlists(SqlConnection &conn)
{
    QList<M1Playlist> out;
    try {
        // source_type is selected only so that the type check below covers it too; its value is
        // not carried over.
        conn.forEachRow(QStringLiteral("SELECT title, source_type, url FROM playlists"), {}, [&out](const SqlRow &row) {
            for (const auto &v : row.values()) {
                if (v.isNull() || v.typeId() != QMetaType::QString)
                    return false;
            }
            out.append({row.text(QStringLiteral("title")), row.text(QStringLiteral("url"))});
            return true;
        });
    } catch (const std::exception &) {
        // An old file without a readable playlists table simply has nothing to carry over.
    }
    return out;
}

// Replaces a version-1 schema by the current one and carries its playlists over. The old rows must
// be read first, because the drops destroy them, and the drops must come before createAll, which
// makes a new table named playlists.
void rebuildVersion1(SqlConnection &conn, qint64 nowMs)
{
    const auto old = readVersion1Playlists(conn);
    conn.execute(QStringLiteral("DROP TABLE IF EXISTS channels"));
    conn.execute(QStringLiteral("DROP TABLE IF EXISTS playlists"));
    createAll(conn);
    seedDefaults(conn, nowMs);
    // Ids come from the row's place: two old playlists become m1-0 and m1-1. Only the first is
    // made active.
    for (int i = 0; i < old.size(); ++i) {
        insertRow(conn, tables::playlists(),
                  {{QStringLiteral("id"), QStringLiteral("m1-%1").arg(i)},
                   {QStringLiteral("name"), old[i].title},
                   {QStringLiteral("type"), QStringLiteral("m3u")},
                   {QStringLiteral("m3u_url"), old[i].url},
                   {QStringLiteral("is_active"), i == 0},
                   {QStringLiteral("created_at"), nowMs}});
    }
}

// Whether ordering the list by added_at alone (ties by key) already gives its stored order.
template<typename Row>
bool addedAtAgrees(const QList<Row> &rows)
{
    QList<std::pair<qint64, QString>> sorted;
    for (const auto &r : rows)
        sorted.append({r.addedAt, r.contentId + QLatin1Char('|') + r.playlistId});
    // Only the keys are compared with the stored order. Stored times 5, 3 sort to 3, 5, so the
    // keys change places and the answer is false. With equal times the key decides: "b|p" stored
    // before "a|p" is a disagreement too.
    const auto stored = sorted;
    std::stable_sort(sorted.begin(), sorted.end());
    for (int i = 0; i < sorted.size(); ++i)
        if (sorted[i].second != stored[i].second)
            return false;
    return true;
}

// Runs the query and converts each result through Row::fromRow, keeping the order the SQL gave.
// The two order adoptions depend on that order.
template<typename Row>
QList<Row> readRows(SqlConnection &conn, const QString &sql, const QVariantList &params)
{
    QList<Row> out;
    for (const auto &row : conn.query(sql, params))
        out.append(Row::fromRow(row));
    return out;
}

} // namespace

// SQLite reports 0 for a file that never had a version set, which is why openSequence takes 0 to
// mean a new database.
int userVersion(SqlConnection &conn)
{
    const auto row = conn.queryOne(QStringLiteral("PRAGMA user_version"));
    return row ? int(row->integer(QStringLiteral("user_version"))) : 0;
}

// beforeOpen runs on every path, so what it does must be harmless to repeat: a new database is
// seeded here and then again there.
void openSequence(SqlConnection &conn, qint64 nowMs)
{
    const int version = userVersion(conn);
    if (version == 0) {
        createAll(conn);
        seedDefaults(conn, nowMs);
    } else if (version != 14) {
        upgrade(conn, version, nowMs);
    }
    beforeOpen(conn, nowMs);
    // This has to stay the last statement. Stamped earlier, a database whose later step failed
    // would pass for finished at the next open.
    if (version != 14)
        conn.execute(QStringLiteral("PRAGMA user_version = 14"));
}

void createAll(SqlConnection &conn)
{
    for (const auto *table : tables::all())
        createTable(conn, *table);
}

// Below version 2 the tables are rebuilt from the current definitions, so the numbered steps have
// nothing left to add and are skipped.
void upgrade(SqlConnection &conn, int from, qint64 nowMs)
{
    if (from < 2) {
        rebuildVersion1(conn, nowMs);
        return;
    }
    applyUpgradeSteps(conn, from, 14);
    // Adoption comes after the steps because it sorts by the position columns, which steps 8 and 9
    // add.
    if (from < 11)
        adoptLegacyOrder(conn);
}

// The steps run in rising order and are not wrapped in a common transaction. After a failure some
// may already be done while user_version is still old, so they meet their own results when the
// upgrade is repeated; addColumnIfMissing allows for that.
void applyUpgradeSteps(SqlConnection &conn, int from, int to)
{
    // From 6 to 14, reaches(7) holds because 6 < 7 <= 14, while reaches(5) does not. From 6 to 8
    // only steps 7 and 8 run.
    const auto reaches = [from, to](int below) { return from < below && below <= to; };
    const QString text = QStringLiteral("TEXT");
    // SQLite accepts a NOT NULL column in ALTER TABLE only with a non-null default; existing rows
    // then read as 0. The plain TEXT columns read as NULL in old rows.
    const QString flag = QStringLiteral("INTEGER NOT NULL DEFAULT 0");
    const QString history = QStringLiteral("watch_history");
    const QString favourites = QStringLiteral("favourites");

    if (reaches(3)) {
        addColumnIfMissing(conn, history, QStringLiteral("is_adult"), flag);
        addColumnIfMissing(conn, favourites, QStringLiteral("is_adult"), flag);
    }
    if (reaches(4)) {
        for (const char *column : {"title", "image_url", "container_ext", "year", "category_id"})
            addColumnIfMissing(conn, history, QString::fromLatin1(column), text);
    }
    if (reaches(5)) {
        for (const char *column : {"title", "image_url", "year", "container_ext", "category_id"})
            addColumnIfMissing(conn, favourites, QString::fromLatin1(column), text);
    }
    // The old group tables are dropped with their rows; nothing is copied into the new ones.
    if (reaches(7)) {
        conn.execute(QStringLiteral("DROP TABLE IF EXISTS channel_group_members"));
        conn.execute(QStringLiteral("DROP TABLE IF EXISTS channel_groups"));
        createTable(conn, tables::mediaGroups());
        createTable(conn, tables::mediaGroupMembers());
    }
    if (reaches(8))
        addColumnIfMissing(conn, favourites, QStringLiteral("position"), flag);
    // A database that has just passed step 7 got this table from the definition in table_schema,
    // which may already have the column; the check for an existing one covers both cases.
    if (reaches(9))
        addColumnIfMissing(conn, QStringLiteral("media_group_members"), QStringLiteral("position"), flag);
    if (reaches(10))
        createTable(conn, tables::epgSources());
    if (reaches(11))
        addColumnIfMissing(conn, history, QStringLiteral("episode_label"), text);
    // Overwrites the stored choice once. A later choice survives, since a database stamped 14 does
    // not come here again.
    if (reaches(12))
        conn.execute(QStringLiteral("UPDATE app_settings SET subtitles_enabled = 0"));
    if (reaches(13))
        addColumnIfMissing(conn, QStringLiteral("playlists"), QStringLiteral("position"), flag);
    if (reaches(14))
        conn.execute(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS channel_order (playlist_id TEXT NOT NULL, kind TEXT NOT NULL, "
            "category_id TEXT NOT NULL, item_id TEXT NOT NULL, position INTEGER NOT NULL, "
            "PRIMARY KEY (playlist_id, kind, category_id, item_id))"));
}

void beforeOpen(SqlConnection &conn, qint64 nowMs)
{
    conn.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    seedDefaults(conn, nowMs);
    conn.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_history_profile_watched ON watch_history (profile_id, watched_at)"));
    conn.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS idx_history_profile_type ON watch_history (profile_id, content_type)"));
    conn.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_fav_profile_type ON favourites (profile_id, content_type)"));
    // Created here rather than in a numbered step, so it appears at any version. It keeps its
    // implicit rowid, by which the name mirror identifies rows.
    conn.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS search_index (playlist_id TEXT NOT NULL, kind INTEGER NOT NULL, "
        "item_id TEXT NOT NULL, name_lower TEXT NOT NULL, summary_json TEXT NOT NULL, "
        "PRIMARY KEY (playlist_id, kind, item_id))"));
    // Its columns follow the mirror's load query: equal playlist_id and kind, then name order.
    conn.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_search_name ON search_index (playlist_id, kind, name_lower)"));
}

void seedDefaults(SqlConnection &conn, qint64 nowMs)
{
    // The default profile is added only when there is no profile at all, so it does not come back
    // beside others after being deleted.
    if (!conn.queryOne(QStringLiteral("SELECT * FROM \"profiles\" LIMIT 1"))) {
        insertRow(conn, tables::profiles(),
                  {{QStringLiteral("id"), QStringLiteral("default")},
                   {QStringLiteral("name"), QStringLiteral("Default")},
                   {QStringLiteral("avatar"), QStringLiteral("letter:D:0")},
                   {QStringLiteral("adult_content_visible"), true},
                   {QStringLiteral("created_at"), nowMs}},
                  InsertMode::OrIgnore);
    }
    // A settings row with id 1 that already exists is left untouched by OrIgnore, including its
    // current profile.
    insertRow(conn, tables::appSettings(),
              {{QStringLiteral("id"), 1}, {QStringLiteral("current_profile_id"), QStringLiteral("default")}},
              InsertMode::OrIgnore);
}

void addColumnIfMissing(SqlConnection &conn, const QString &table, const QString &column, const QString &definition)
{
    try {
        for (const auto &row : conn.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            if (row.optText(QStringLiteral("name")) == column)
                return;
    } catch (const std::exception &) {
        // Could not look: try the ALTER, which reports a real problem itself.
    }
    // Table and column names come only from the fixed upgrade steps above.
    conn.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, definition));
}

void adoptLegacyOrder(SqlConnection &conn)
{
    int lists = 0;
    try {
        // Each pair of profile and content type is a list of its own, with positions that start at
        // 0.
        for (const auto &pair : conn.query(QStringLiteral("SELECT DISTINCT profile_id, content_type FROM favourites"))) {
            const auto rows = readRows<Favourite>(
                conn,
                QStringLiteral("SELECT * FROM favourites WHERE profile_id = ? AND content_type = ? "
                               "ORDER BY position ASC, added_at ASC"),
                {pair.value(QStringLiteral("profile_id")), pair.value(QStringLiteral("content_type"))});
            // A list of fewer than two rows has no order to lose, and one that already sorts the
            // same by added_at keeps its original times.
            if (rows.size() < 2 || addedAtAgrees(rows))
                continue;
            writeFavouritePositions(conn, rows, true);
            ++lists;
        }
        for (const auto &group : conn.query(QStringLiteral("SELECT DISTINCT group_id FROM media_group_members"))) {
            // Members with equal positions are read newest first. Two at position 0 with times 100
            // and 200 come out as 200, 100 and are rewritten as position 0 with time 100 and
            // position 1 with time 101.
            const auto rows = readRows<MediaGroupMember>(
                conn,
                QStringLiteral("SELECT * FROM media_group_members WHERE group_id = ? "
                               "ORDER BY position ASC, added_at DESC"),
                {group.value(QStringLiteral("group_id"))});
            if (rows.size() < 2 || addedAtAgrees(rows))
                continue;
            writeGroupMemberPositions(conn, rows, true);
            ++lists;
        }
    } catch (const std::exception &e) {
        // The error ends the adoption but not the open. Lists already written stay, as each has
        // its own transaction, and openSequence still goes on to stamp the version.
        qCDebug(lcDatabase).noquote()
            << QStringLiteral("DB 1363 order adoption stopped after %1 list(s): %2").arg(lists).arg(QString::fromUtf8(e.what()));
        return;
    }
    if (lists > 0)
        qCDebug(lcDatabase).noquote() << QStringLiteral("DB 1363 order adopted \u2014 %1 list(s)").arg(lists);
}

void writeFavouritePositions(SqlConnection &conn, const QList<Favourite> &rows, bool restamp)
{
    if (rows.isEmpty())
        return;
    // The oldest time becomes the start of the new run: with restamp, times 500, 300, 400 turn
    // into 300, 301, 302, which rise with the position and have no ties.
    qint64 base = rows.first().addedAt;
    for (const auto &r : rows)
        base = std::min(base, r.addedAt);
    conn.transaction([&] {
        for (qint64 i = 0; i < rows.size(); ++i) {
            const auto &r = rows[i];
            // The comparison uses the values in the passed rows, so these must be what the table
            // holds now; a stale row could be skipped wrongly.
            if (r.position == i && (!restamp || r.addedAt == base + i))
                continue;
            ColumnValues values{{QStringLiteral("position"), i}};
            if (restamp)
                values.emplace_back(QStringLiteral("added_at"), base + i);
            updateRows(conn, tables::favourites(), values,
                       QStringLiteral("\"profile_id\" = ? AND \"content_type\" = ? AND \"content_id\" = ? AND \"playlist_id\" = ?"),
                       {r.profileId, r.contentType, r.contentId, r.playlistId});
        }
    });
}

// Works as writeFavouritePositions does, but a row is found by group, content and playlist.
// Without restamp only position changes, and added_at keeps its value.
void writeGroupMemberPositions(SqlConnection &conn, const QList<MediaGroupMember> &members, bool restamp)
{
    if (members.isEmpty())
        return;
    qint64 base = members.first().addedAt;
    for (const auto &m : members)
        base = std::min(base, m.addedAt);
    conn.transaction([&] {
        for (qint64 i = 0; i < members.size(); ++i) {
            const auto &m = members[i];
            if (m.position == i && (!restamp || m.addedAt == base + i))
                continue;
            ColumnValues values{{QStringLiteral("position"), i}};
            if (restamp)
                values.emplace_back(QStringLiteral("added_at"), base + i);
            updateRows(conn, tables::mediaGroupMembers(), values,
                       QStringLiteral("\"group_id\" = ? AND \"content_id\" = ? AND \"playlist_id\" = ?"),
                       {m.groupId, m.contentId, m.playlistId});
        }
    });
}

} // namespace schema
} // namespace zv
