/*
 * Describes the application's tables as data and builds from them both the CREATE TABLE statements
 * and the SQL that writes rows. Each table function holds one definition, made on the first call
 * and shared from then on. Inserts and updates are checked against the definition, run with
 * placeholders, and then mark the table as touched on the connection; deletes skip the check. The
 * SQL text holds no row values, so writes of the same shape share one entry in the connection's
 * statement cache.
 */
#include "data/database/table_schema.h"

#include "data/database/database_error.h"
#include "data/database/sql_connection.h"

#include <algorithm>

namespace zv {

namespace {

// Double quotes make SQLite read the name as an identifier even where it is a keyword. The name
// goes in unchanged, so it must not contain a double quote itself.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A maxLength of 0 turns off the length check in validate(); a positive one also makes an empty
// text invalid.
ColumnDef text(const char *name, const char *member, bool nullable = false, int maxLength = 0)
{
    return {QString::fromLatin1(name), QString::fromLatin1(member), SqlType::Text, nullable, {}, maxLength};
}
// The literal is SQL text and goes in as written, so a string carries its own quotes: "'dark'"
// ends up as DEFAULT 'dark'.
ColumnDef textDefault(const char *name, const char *member, const char *literal)
{
    return {QString::fromLatin1(name), QString::fromLatin1(member), SqlType::Text, false, QString::fromLatin1(literal), 0};
}
ColumnDef integer(const char *name, const char *member, bool nullable = false, const char *literal = "")
{
    return {QString::fromLatin1(name), QString::fromLatin1(member), SqlType::Integer, nullable, QString::fromLatin1(literal), 0};
}
ColumnDef boolean(const char *name, const char *member, bool defaultValue)
{
    return {QString::fromLatin1(name), QString::fromLatin1(member), SqlType::Boolean, false,
            defaultValue ? QStringLiteral("1") : QStringLiteral("0"), 0};
}

// Throws at the first value that breaks the definition, before any SQL runs. Errors carry the
// member name instead of the column name, except for an unknown column, which has no member. An
// update may leave columns out, as they keep their stored values.
void validate(const TableDef &table, const ColumnValues &values, bool isInsert)
{
    for (const auto &[name, value] : values) {
        const ColumnDef *col = table.column(name);
        if (!col)
            throw InvalidDataError(name, QStringLiteral("no such column in %1").arg(table.name));
        if (value.isNull()) {
            if (!col->nullable)
                throw InvalidDataError(col->member, QStringLiteral("This field cannot be null."));
            continue;
        }
        if (col->maxLength > 0) {
            // Counted in UTF-16 units, so a character outside the basic plane counts as two: with
            // a limit of 20, twenty plain letters pass, but eleven such emoji make 22 units and
            // are refused.
            const auto length = value.toString().size();
            if (length < 1)
                throw InvalidDataError(col->member, QStringLiteral("Must at least be 1 characters long."));
            if (length > col->maxLength)
                throw InvalidDataError(col->member,
                                       QStringLiteral("Must at most be %1 characters long.").arg(col->maxLength));
        }
    }
    if (!isInsert)
        return;
    for (const auto &col : table.columns) {
        if (!col.required())
            continue;
        // Presence is enough here, because a null for a column that does not allow it has been
        // refused by the loop above.
        const bool present = std::any_of(values.begin(), values.end(), [&](const auto &v) { return v.first == col.name; });
        if (!present)
            throw InvalidDataError(col.member, QStringLiteral("This field is required."));
    }
}

} // namespace

// For is_kid this gives "is_kid" INTEGER NOT NULL DEFAULT 0 CHECK ("is_kid" IN (0, 1)). SQLite has
// no boolean type of its own, so without the check the column would take other numbers too.
QString ColumnDef::definition() const
{
    QString out = quoted(name) + QLatin1Char(' ') + (type == SqlType::Text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER"));
    out += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (hasDefault())
        out += QStringLiteral(" DEFAULT ") + defaultLiteral;
    if (type == SqlType::Boolean)
        out += QStringLiteral(" CHECK (%1 IN (0, 1))").arg(quoted(name));
    return out;
}

// The pointer leads into this table's own column list and is null for an unknown name. Names are
// compared exactly, case included.
const ColumnDef *TableDef::column(const QString &columnName) const
{
    for (const auto &c : columns)
        if (c.name == columnName)
            return &c;
    return nullptr;
}

// For content_cache the result is CREATE TABLE IF NOT EXISTS "content_cache" ("cache_key" TEXT NOT
// NULL, "payload" TEXT NOT NULL, "cached_at" INTEGER NOT NULL, PRIMARY KEY ("cache_key")). A table
// that exists already is left as it is, so a column added to a definition does not reach an
// existing database through this statement.
QString TableDef::createStatement() const
{
    QStringList defs;
    for (const auto &c : columns)
        defs << c.definition();
    QStringList keys;
    for (const auto &k : primaryKey)
        keys << quoted(k);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2, PRIMARY KEY (%3));")
        .arg(quoted(name), defs.join(QStringLiteral(", ")), keys.join(QStringLiteral(", ")));
}

namespace tables {

// The local static is built once, even when threads race for the first call, and lives until the
// program ends; all() relies on that when it keeps pointers. The name must have 1 to 20
// characters.
const TableDef &profiles()
{
    static const TableDef t{QStringLiteral("profiles"),
                            {text("id", "id"), text("name", "name", false, 20), text("avatar", "avatar"),
                             boolean("is_kid", "isKid", false), text("parental_pin", "parentalPin", true),
                             boolean("adult_content_visible", "adultContentVisible", false),
                             integer("created_at", "createdAt")},
                            {QStringLiteral("id")}};
    return t;
}

// The addresses and the login may be null, and nothing in the definition ties them to the value of
// type, so a reader must allow for a missing one.
const TableDef &playlists()
{
    static const TableDef t{QStringLiteral("playlists"),
                            {text("id", "id"), text("name", "name"), text("type", "type"),
                             text("server_url", "serverUrl", true), text("username", "username", true),
                             text("password", "password", true), text("m3u_url", "m3uUrl", true),
                             text("epg_url", "epgUrl", true), boolean("is_active", "isActive", false),
                             integer("last_synced", "lastSynced", true), integer("created_at", "createdAt"),
                             integer("position", "position", false, "0")},
                            {QStringLiteral("id")}};
    return t;
}

// The key spans all four identifiers, so the same content can be stored for two profiles, or from
// two playlists, as separate rows.
const TableDef &favourites()
{
    static const TableDef t{QStringLiteral("favourites"),
                            {text("profile_id", "profileId"), text("content_type", "contentType"),
                             text("content_id", "contentId"), text("playlist_id", "playlistId"),
                             integer("added_at", "addedAt"), boolean("is_adult", "isAdult", false),
                             text("title", "title", true), text("image_url", "imageUrl", true),
                             text("year", "year", true), text("container_ext", "containerExt", true),
                             text("category_id", "categoryId", true), integer("position", "position", false, "0")},
                            {QStringLiteral("profile_id"), QStringLiteral("content_type"),
                             QStringLiteral("content_id"), QStringLiteral("playlist_id")}};
    return t;
}

// The key is the id alone, so the table accepts two groups of the same name in one profile.
const TableDef &mediaGroups()
{
    static const TableDef t{QStringLiteral("media_groups"),
                            {text("id", "id"), text("profile_id", "profileId"), text("content_type", "contentType"),
                             text("name", "name", false, 30), integer("position", "position", false, "0"),
                             integer("created_at", "createdAt")},
                            {QStringLiteral("id")}};
    return t;
}

// There is no profile column: a member reaches its profile through group_id. The CREATE statement
// declares no foreign key, so deleting a group does not by itself delete its members.
const TableDef &mediaGroupMembers()
{
    static const TableDef t{QStringLiteral("media_group_members"),
                            {text("group_id", "groupId"), text("content_id", "contentId"),
                             text("playlist_id", "playlistId"), integer("added_at", "addedAt"),
                             boolean("is_adult", "isAdult", false), integer("position", "position", false, "0"),
                             text("title", "title", true), text("image_url", "imageUrl", true),
                             text("year", "year", true), text("container_ext", "containerExt", true),
                             text("category_id", "categoryId", true)},
                            {QStringLiteral("group_id"), QStringLiteral("content_id"), QStringLiteral("playlist_id")}};
    return t;
}

// One row per profile, content type, content and playlist, so an insert in OrUpdate mode
// overwrites the earlier position instead of adding another entry. series_id is not part of the
// key.
const TableDef &watchHistory()
{
    static const TableDef t{QStringLiteral("watch_history"),
                            {text("profile_id", "profileId"), text("content_type", "contentType"),
                             text("content_id", "contentId"), text("series_id", "seriesId", true),
                             text("playlist_id", "playlistId"), integer("position_seconds", "positionSeconds"),
                             integer("duration_seconds", "durationSeconds", true), integer("watched_at", "watchedAt"),
                             boolean("completed", "completed", false), boolean("is_adult", "isAdult", false),
                             text("title", "title", true), text("image_url", "imageUrl", true),
                             text("container_ext", "containerExt", true), text("year", "year", true),
                             text("category_id", "categoryId", true), text("episode_label", "episodeLabel", true)},
                            {QStringLiteral("profile_id"), QStringLiteral("content_type"),
                             QStringLiteral("content_id"), QStringLiteral("playlist_id")}};
    return t;
}

// A channel has at most one entry per start time. end_time is outside the key, so overlapping
// entries with different starts are accepted.
const TableDef &epgEntries()
{
    static const TableDef t{QStringLiteral("epg_entries"),
                            {text("channel_id", "channelId"), integer("start_time", "startTime"),
                             integer("end_time", "endTime"), text("title", "title"),
                             text("description", "description", true)},
                            {QStringLiteral("channel_id"), QStringLiteral("start_time")}};
    return t;
}

const TableDef &epgSources()
{
    static const TableDef t{QStringLiteral("epg_sources"),
                            {text("id", "id"), text("playlist_id", "playlistId"), text("url", "url"),
                             text("label", "label"), boolean("enabled", "enabled", true),
                             integer("last_fetched_at", "lastFetchedAt", true), integer("last_count", "lastCount", true),
                             text("last_error", "lastError", true)},
                            {QStringLiteral("id")}};
    return t;
}

// The key is the id alone, so two reminders for the same profile, channel and start time can
// coexist.
const TableDef &reminders()
{
    static const TableDef t{QStringLiteral("reminders"),
                            {text("id", "id"), text("profile_id", "profileId"), text("channel_id", "channelId"),
                             integer("start_time", "startTime"), text("title", "title")},
                            {QStringLiteral("id")}};
    return t;
}

const TableDef &contentCache()
{
    static const TableDef t{QStringLiteral("content_cache"),
                            {text("cache_key", "cacheKey"), text("payload", "payload"), integer("cached_at", "cachedAt")},
                            {QStringLiteral("cache_key")}};
    return t;
}

// A lone INTEGER primary key is SQLite's rowid, so for a newly inserted row the value insertRow()
// answers equals its id. Nothing in the definition limits the table to one row.
const TableDef &appSettings()
{
    static const TableDef t{QStringLiteral("app_settings"),
                            {integer("id", "id"), text("current_profile_id", "currentProfileId", true),
                             text("current_playlist_id", "currentPlaylistId", true),
                             textDefault("theme", "theme", "'dark'"), text("external_player", "externalPlayer", true),
                             boolean("show_stream_stats", "showStreamStats", false),
                             boolean("subtitles_enabled", "subtitlesEnabled", false)},
                            {QStringLiteral("id")}};
    return t;
}

// position is outside the key, so moving an item can update its row in place, and the table does
// not stop two items from sharing a position.
const TableDef &channelOrder()
{
    static const TableDef t{QStringLiteral("channel_order"),
                            {text("playlist_id", "playlistId"), text("kind", "kind"), text("category_id", "categoryId"),
                             text("item_id", "itemId"), integer("position", "position")},
                            {QStringLiteral("playlist_id"), QStringLiteral("kind"), QStringLiteral("category_id"),
                             QStringLiteral("item_id")}};
    return t;
}

// A new table function must be added to this list as well, or code that walks the list will miss
// the table.
const QList<const TableDef *> &all()
{
    static const QList<const TableDef *> list{&profiles(),   &playlists(),    &favourites(),   &mediaGroups(),
                                              &mediaGroupMembers(), &watchHistory(), &epgEntries(), &epgSources(),
                                              &reminders(),  &contentCache(), &appSettings(),  &channelOrder()};
    return list;
}

} // namespace tables

// The answered rowid belongs to this call only if a row was really inserted: when OrIgnore skips
// the row or OrUpdate changes an existing one, SQLite still reports an earlier insert.
qint64 insertRow(SqlConnection &conn, const TableDef &table, const ColumnValues &values, InsertMode mode)
{
    validate(table, values, true);
    QString sql = mode == InsertMode::OrIgnore ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ");
    sql += quoted(table.name);
    QVariantList params;
    if (values.empty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        QStringList names, marks, sets;
        // Names, marks and parameters grow in the same order, which is what matches each
        // placeholder to its column.
        for (const auto &[name, value] : values) {
            names << quoted(name);
            marks << QStringLiteral("?");
            sets << quoted(name) + QStringLiteral(" = excluded.") + quoted(name);
            params << value;
        }
        sql += QStringLiteral(" (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // On a key conflict only the columns given here are overwritten; the others keep their
        // stored values. For cache_key and payload the clause ends in SET "cache_key" =
        // excluded."cache_key", "payload" = excluded."payload", where excluded is the row that
        // could not be inserted.
        if (mode == InsertMode::OrUpdate) {
            QStringList keys;
            for (const auto &k : table.primaryKey)
                keys << quoted(k);
            sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                       .arg(keys.join(QStringLiteral(", ")), sets.join(QStringLiteral(", ")));
        }
    }
    conn.execute(sql, params);
    // Reached only when the statement succeeded, since execute() throws otherwise. A row skipped
    // by OrIgnore still marks the table.
    conn.touch(table.name);
    return conn.lastInsertRowId();
}

// The condition is SQL text with its own placeholders, filled from whereParams; an empty one
// updates every row of the table.
int updateRows(SqlConnection &conn, const TableDef &table, const ColumnValues &values,
               const QString &where, const QVariantList &whereParams)
{
    validate(table, values, false);
    // SET needs at least one column, so an empty change ends here without running SQL or marking
    // the table.
    if (values.empty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (const auto &[name, value] : values) {
        sets << quoted(name) + QStringLiteral(" = ?");
        params << value;
    }
    // The condition's values must follow the new ones, because its placeholders come after SET:
    // with two columns and one condition value, the latter is parameter 3.
    params << whereParams;
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(table.name), sets.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    const int changed = conn.execute(sql, params);
    conn.touch(table.name);
    return changed;
}

// An empty condition deletes every row, and then params must be empty too, since the connection
// refuses a count that differs from the placeholders. The table is marked even when no row
// matched.
int deleteRows(SqlConnection &conn, const TableDef &table, const QString &where, const QVariantList &params)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoted(table.name);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    const int changed = conn.execute(sql, params);
    conn.touch(table.name);
    return changed;
}

} // namespace zv
