// The typed operations of AppDatabase, table by table. Each builds its statement on the UI
// thread's side of a job and runs it on the worker; writes through the typed layer mark their
// table so observable queries re-run once the job (or its transaction) has ended.

#include "data/database/app_database.h"

#include "core/async/clock.h"
#include "data/database/database_error.h"
#include "data/database/guide_batch_writer.h"
#include "data/database/schema_migrations.h"
#include "data/database/sql_connection.h"
#include "data/database/table_schema.h"
#include "data/sync_signal.h"

namespace zv {

namespace {

template<typename Row>
QList<Row> readRows(SqlConnection &c, const QString &sql, const QVariantList &params = {})
{
    QList<Row> out;
    c.forEachRow(sql, params, [&out](const SqlRow &row) {
        out.append(Row::fromRow(row));
        return true;
    });
    return out;
}

template<typename Row>
std::optional<Row> readOne(SqlConnection &c, const QString &sql, const QVariantList &params = {})
{
    const auto row = c.queryOne(sql, params);
    if (!row)
        return std::nullopt;
    return Row::fromRow(*row);
}

bool exists(SqlConnection &c, const QString &sql, const QVariantList &params)
{
    return c.queryOne(sql, params).has_value();
}

// Text length as SQLite's substr counts it: in characters, not UTF-16 code units.
qint64 sqlLength(const QString &text)
{
    return text.toUcs4().size();
}

const QString kFavouriteKey =
    QStringLiteral("profile_id = ? AND content_type = ? AND content_id = ? AND playlist_id = ?");
const QString kHistoryKey = kFavouriteKey;
const QString kMemberKey = QStringLiteral("group_id = ? AND content_id = ? AND playlist_id = ?");

const QString kAllPlaylists = QStringLiteral("SELECT * FROM playlists ORDER BY position ASC, created_at ASC");
const QString kAllProfiles = QStringLiteral("SELECT * FROM profiles ORDER BY created_at ASC");
const QString kSettingsRow = QStringLiteral("SELECT * FROM app_settings WHERE id = ?");
const QString kFavouritesFor =
    QStringLiteral("SELECT * FROM favourites WHERE profile_id = ? AND content_type = ? ORDER BY position ASC, added_at ASC");
const QString kRecentHistory =
    QStringLiteral("SELECT * FROM watch_history WHERE profile_id = ? ORDER BY watched_at DESC LIMIT ?");
const QString kGroupsFor = QStringLiteral(
    "SELECT * FROM media_groups WHERE profile_id = ? AND content_type = ? ORDER BY position ASC, created_at ASC");
const QString kMembersFor =
    QStringLiteral("SELECT * FROM media_group_members WHERE group_id = ? ORDER BY position ASC, added_at DESC");
const QString kSourcesFor = QStringLiteral("SELECT * FROM epg_sources WHERE playlist_id = ? ORDER BY label ASC");

// The slice size of IN lists, well below SQLite's default limit of bound parameters.
constexpr int kInListSlice = 400;

} // namespace

// --- Table objects --------------------------------------------------------------------------

const TableDef &AppDatabase::profiles() const { return tables::profiles(); }
const TableDef &AppDatabase::playlists() const { return tables::playlists(); }
const TableDef &AppDatabase::favourites() const { return tables::favourites(); }
const TableDef &AppDatabase::mediaGroups() const { return tables::mediaGroups(); }
const TableDef &AppDatabase::mediaGroupMembers() const { return tables::mediaGroupMembers(); }
const TableDef &AppDatabase::watchHistory() const { return tables::watchHistory(); }
const TableDef &AppDatabase::epgEntries() const { return tables::epgEntries(); }
const TableDef &AppDatabase::epgSources() const { return tables::epgSources(); }
const TableDef &AppDatabase::reminders() const { return tables::reminders(); }
const TableDef &AppDatabase::contentCache() const { return tables::contentCache(); }
const TableDef &AppDatabase::appSettings() const { return tables::appSettings(); }
const TableDef &AppDatabase::channelOrder() const { return tables::channelOrder(); }
const QList<const TableDef *> &AppDatabase::allTables() const { return tables::all(); }

// --- Playlists ------------------------------------------------------------------------------

QCoro::Task<QList<Playlist>> AppDatabase::allPlaylists()
{
    return call<QList<Playlist>>([](SqlConnection &c) { return readRows<Playlist>(c, kAllPlaylists); });
}

QueryStream<QList<Playlist>> AppDatabase::watchPlaylists()
{
    return watch<QList<Playlist>>({QStringLiteral("playlists")},
                                  [](SqlConnection &c) { return readRows<Playlist>(c, kAllPlaylists); });
}

QCoro::Task<std::optional<Playlist>> AppDatabase::playlistById(QString id)
{
    return call<std::optional<Playlist>>([id](SqlConnection &c) {
        return readOne<Playlist>(c, QStringLiteral("SELECT * FROM playlists WHERE id = ?"), {id});
    });
}

QCoro::Task<qint64> AppDatabase::upsertPlaylist(PlaylistsCompanion row)
{
    return call<qint64>([values = row.toColumns()](SqlConnection &c) {
        return insertRow(c, tables::playlists(), values, InsertMode::OrUpdate);
    });
}

QCoro::Task<void> AppDatabase::setActivePlaylist(QString id)
{
    return run([id](SqlConnection &c) {
        c.transaction([&] {
            updateRows(c, tables::playlists(), {{QStringLiteral("is_active"), false}}, {}, {});
            updateRows(c, tables::playlists(), {{QStringLiteral("is_active"), true}}, QStringLiteral("id = ?"), {id});
        });
    });
}

QCoro::Task<int> AppDatabase::patchPlaylist(QString id, PlaylistsCompanion patch)
{
    return call<int>([id, values = patch.toColumns()](SqlConnection &c) {
        return updateRows(c, tables::playlists(), values, QStringLiteral("id = ?"), {id});
    });
}

QCoro::Task<void> AppDatabase::writePlaylistPositions(QStringList ids)
{
    return run([ids](SqlConnection &c) {
        c.transaction([&] {
            for (qint64 i = 0; i < ids.size(); ++i)
                updateRows(c, tables::playlists(), {{QStringLiteral("position"), i}}, QStringLiteral("id = ?"), {ids[i]});
        });
    });
}

namespace {

void clearCacheRows(SqlConnection &c, const QString &id)
{
    if (id.isEmpty())
        return;
    const QString prefix = id + QStringLiteral("::");
    const QString suffix = QStringLiteral(":") + id;
    deleteRows(c, tables::contentCache(), QStringLiteral("substr(cache_key, 1, ?) = ? OR substr(cache_key, ?) = ?"),
               {sqlLength(prefix), prefix, -sqlLength(suffix), suffix});
}

} // namespace

QCoro::Task<void> AppDatabase::deletePlaylist(QString id)
{
    // One transaction, so a failure leaves the playlist and all of its rows in place.
    return run([id, names = m_searchNames](SqlConnection &c) {
        names->forgetPlaylist(id);
        c.transaction([&] {
            try {
                c.transaction([&] {
                    c.execute(QStringLiteral("DELETE FROM search_index WHERE playlist_id = ?"), {id});
                    clearCacheRows(c, id);
                    // The M3U content repository scopes its cache keys "m3u:<id>".
                    if (!id.isEmpty()) {
                        const QString m3uPrefix = QStringLiteral("m3u:") + id + QStringLiteral("::");
                        deleteRows(c, tables::contentCache(), QStringLiteral("substr(cache_key, 1, ?) = ?"),
                                   {sqlLength(m3uPrefix), m3uPrefix});
                    }
                });
            } catch (const std::exception &) {
                // Cached content can be fetched again; it never blocks removing the playlist.
            }
            deleteRows(c, tables::favourites(), QStringLiteral("playlist_id = ?"), {id});
            deleteRows(c, tables::watchHistory(), QStringLiteral("playlist_id = ?"), {id});
            deleteRows(c, tables::mediaGroupMembers(), QStringLiteral("playlist_id = ?"), {id});
            deleteRows(c, tables::playlists(), QStringLiteral("id = ?"), {id});
        });
    });
}

QCoro::Task<void> AppDatabase::clearCacheForPlaylist(QString id)
{
    return run([id](SqlConnection &c) { clearCacheRows(c, id); });
}

QCoro::Task<int> AppDatabase::moveFavouritePlaylist(QString contentId, QString contentType, QString oldPlaylistId,
                                                    QString profileId, QString newPlaylistId)
{
    return call<int>([=](SqlConnection &c) {
        return updateRows(c, tables::favourites(), {{QStringLiteral("playlist_id"), newPlaylistId}}, kFavouriteKey,
                          {profileId, contentType, contentId, oldPlaylistId});
    });
}

// --- Settings -------------------------------------------------------------------------------

QCoro::Task<AppSetting> AppDatabase::getSettings()
{
    return call<AppSetting>([now = m_clock->nowMs()](SqlConnection &c) {
        if (auto row = readOne<AppSetting>(c, kSettingsRow, {1}))
            return *row;
        schema::seedDefaults(c, now);
        if (auto row = readOne<AppSetting>(c, kSettingsRow, {1}))
            return *row;
        throw DatabaseError(QStringLiteral("the settings row is missing"));
    });
}

QueryStream<std::optional<AppSetting>> AppDatabase::watchSettings()
{
    return watch<std::optional<AppSetting>>({QStringLiteral("app_settings")}, [](SqlConnection &c) {
        return readOne<AppSetting>(c, kSettingsRow, {1});
    });
}

QCoro::Task<void> AppDatabase::updateSettings(AppSettingsCompanion patch)
{
    return run([values = patch.toColumns()](SqlConnection &c) {
        updateRows(c, tables::appSettings(), values, QStringLiteral("id = ?"), {1});
    });
}

// --- Profiles -------------------------------------------------------------------------------

QCoro::Task<QList<Profile>> AppDatabase::allProfiles()
{
    return call<QList<Profile>>([](SqlConnection &c) { return readRows<Profile>(c, kAllProfiles); });
}

QueryStream<QList<Profile>> AppDatabase::watchProfiles()
{
    return watch<QList<Profile>>({QStringLiteral("profiles")},
                                 [](SqlConnection &c) { return readRows<Profile>(c, kAllProfiles); });
}

QCoro::Task<std::optional<Profile>> AppDatabase::profileById(QString id)
{
    return call<std::optional<Profile>>([id](SqlConnection &c) {
        return readOne<Profile>(c, QStringLiteral("SELECT * FROM profiles WHERE id = ?"), {id});
    });
}

QCoro::Task<int> AppDatabase::patchProfile(QString id, ProfilesCompanion patch)
{
    return call<int>([id, values = patch.toColumns()](SqlConnection &c) {
        return updateRows(c, tables::profiles(), values, QStringLiteral("id = ?"), {id});
    });
}

// --- Content cache --------------------------------------------------------------------------

QCoro::Task<void> AppDatabase::putCache(QString key, QString payload)
{
    return run([key, payload, now = qint64(m_clock->nowMs())](SqlConnection &c) {
        insertRow(c, tables::contentCache(),
                  {{QStringLiteral("cache_key"), key}, {QStringLiteral("payload"), payload}, {QStringLiteral("cached_at"), now}},
                  InsertMode::OrUpdate);
    });
}

QCoro::Task<std::optional<CacheEntryWithAge>> AppDatabase::getCacheWithAge(QString key, std::chrono::milliseconds maxAge)
{
    auto work1 = call<std::optional<ContentCacheData>>([key](SqlConnection &c) {
        return readOne<ContentCacheData>(c, QStringLiteral("SELECT * FROM content_cache WHERE cache_key = ?"), {key});
    });
    const auto row = co_await std::move(work1);
    if (!row)
        co_return std::nullopt;
    const qint64 age = m_clock->nowMs() - row->cachedAt;
    if (age > maxAge.count())
        co_return std::nullopt;
    co_return CacheEntryWithAge{age, row->payload};
}

QCoro::Task<std::optional<QString>> AppDatabase::getCache(QString key, std::chrono::milliseconds maxAge)
{
    auto step = getCacheWithAge(std::move(key), maxAge);
    const auto entry = co_await std::move(step);
    if (!entry)
        co_return std::nullopt;
    co_return entry->payload;
}

// --- Search index ---------------------------------------------------------------------------

QCoro::Task<void> AppDatabase::searchIndexClear(QString playlistId)
{
    return run([playlistId, names = m_searchNames](SqlConnection &c) {
        names->forgetPlaylist(playlistId);
        c.execute(QStringLiteral("DELETE FROM search_index WHERE playlist_id = ?"), {playlistId});
    });
}

QCoro::Task<qint64> AppDatabase::searchIndexCount(QString playlistId)
{
    return call<qint64>([playlistId](SqlConnection &c) {
        return c.queryOne(QStringLiteral("SELECT COUNT(*) AS c FROM search_index WHERE playlist_id = ?"), {playlistId})
            ->integer(QStringLiteral("c"));
    });
}

QCoro::Task<bool> AppDatabase::searchIndexHasRows(QString playlistId)
{
    return call<bool>([playlistId](SqlConnection &c) {
        return c.queryOne(QStringLiteral("SELECT EXISTS(SELECT 1 FROM search_index WHERE playlist_id = ? LIMIT 1) AS e"),
                          {playlistId})
                   ->integer(QStringLiteral("e")) != 0;
    });
}

QCoro::Task<void> AppDatabase::searchIndexInsert(QList<SearchIndexRow> rows)
{
    if (rows.isEmpty())
        co_return;
    auto work2 = run([rows, names = m_searchNames](SqlConnection &c) { insertSearchRows(c, *names, rows); });
    co_await std::move(work2);
}

QCoro::Task<std::optional<QString>> AppDatabase::searchIndexSummary(QString playlistId, int kind, QString itemId)
{
    return call<std::optional<QString>>([=](SqlConnection &c) -> std::optional<QString> {
        const auto row = c.queryOne(QStringLiteral("SELECT summary_json FROM search_index WHERE playlist_id = ? AND "
                                                   "kind = ? AND item_id = ? LIMIT 1"),
                                    {playlistId, kind, itemId});
        if (!row)
            return std::nullopt;
        return row->text(QStringLiteral("summary_json"));
    });
}

QCoro::Task<QStringList> AppDatabase::searchIndexQuery(QString playlistId, int kind, QString query, QStringList alsoLike,
                                                       int limit, WorkerStop stop)
{
    return call<QStringList>([=, names = m_searchNames](SqlConnection &c) {
        return querySearchRows(c, *names, playlistId, kind, query, alsoLike, limit, stop);
    });
}

QCoro::Task<void> AppDatabase::searchIndexWarm(QString playlistId)
{
    return run([playlistId, names = m_searchNames](SqlConnection &c) {
        for (int kind = 0; kind < 3; ++kind)
            names->load(c, playlistId, kind);
    });
}

QCoro::Task<QStringList> AppDatabase::searchIndexQuerySequence(QString playlistId, int kind, QStringList segments, int limit)
{
    QStringList escaped;
    escaped.reserve(segments.size());
    for (const QString &segment : std::as_const(segments))
        escaped.append(likeLiteral(segment));
    const QString pattern = QStringLiteral("%") + escaped.join(QLatin1Char('%')) + QStringLiteral("%");
    return call<QStringList>([=](SqlConnection &c) {
        QStringList out;
        c.forEachRow(QStringLiteral("SELECT summary_json FROM search_index WHERE playlist_id = ? AND kind = ? AND "
                                    "name_lower LIKE ? ESCAPE '\\' LIMIT ?"),
                     {playlistId, kind, pattern, limit}, [&out](const SqlRow &row) {
                         out << row.text(QStringLiteral("summary_json"));
                         return true;
                     });
        return out;
    });
}

QCoro::Task<QList<SearchIndexName>> AppDatabase::searchIndexNamesAfter(QString playlistId, QString afterItemId)
{
    return call<QList<SearchIndexName>>([playlistId, afterItemId](SqlConnection &c) {
        return readRows<SearchIndexName>(c,
                                         QStringLiteral("SELECT item_id, name_lower FROM search_index WHERE playlist_id = ? "
                                                        "AND kind = ? AND item_id > ? ORDER BY item_id LIMIT ?"),
                                         {playlistId, 1, afterItemId, 500});
    });
}

QCoro::Task<void> AppDatabase::searchIndexKeepOnly(QString playlistId, int kind, QSet<QString> keptIds)
{
    return run([playlistId, kind, keptIds, names = m_searchNames](SqlConnection &c) {
        QStringList gone;
        c.forEachRow(QStringLiteral("SELECT item_id FROM search_index WHERE playlist_id = ? AND kind = ?"), {playlistId, kind},
                     [&](const SqlRow &row) {
                         const QString id = row.text(QStringLiteral("item_id"));
                         if (!keptIds.contains(id))
                             gone.append(id);
                         return true;
                     });
        if (gone.isEmpty())
            return;
        names->forgetKind(playlistId, kind);
        c.transaction([&] {
            for (const QString &id : gone)
                c.execute(QStringLiteral("DELETE FROM search_index WHERE playlist_id = ? AND kind = ? AND item_id = ?"),
                          {playlistId, kind, id});
        });
    });
}

// --- Favourites -----------------------------------------------------------------------------

QCoro::Task<void> AppDatabase::addFavourite(FavouritesCompanion row)
{
    auto work3 = run([values = row.toColumns()](SqlConnection &c) {
        insertRow(c, tables::favourites(), values, InsertMode::OrUpdate);
    });
    co_await std::move(work3);
    m_sync->mark();
}

QCoro::Task<void> AppDatabase::addFavourites(QList<FavouritesCompanion> rows)
{
    if (rows.isEmpty())
        co_return;
    QList<ColumnValues> values;
    values.reserve(rows.size());
    for (const FavouritesCompanion &row : rows)
        values.append(row.toColumns());
    auto work = run([values = std::move(values)](SqlConnection &c) {
        c.transaction([&] {
            for (const ColumnValues &row : values)
                insertRow(c, tables::favourites(), row, InsertMode::OrUpdate);
        });
    });
    co_await std::move(work);
    m_sync->mark();
}

QCoro::Task<void> AppDatabase::removeFavourite(QString profileId, QString contentType, QString contentId, QString playlistId)
{
    auto work4 = run([=](SqlConnection &c) {
        deleteRows(c, tables::favourites(), kFavouriteKey, {profileId, contentType, contentId, playlistId});
    });
    co_await std::move(work4);
    m_sync->mark();
}

QCoro::Task<bool> AppDatabase::isFavourite(QString profileId, QString contentType, QString contentId, QString playlistId)
{
    return call<bool>([=](SqlConnection &c) {
        return exists(c, QStringLiteral("SELECT 1 FROM favourites WHERE ") + kFavouriteKey + QStringLiteral(" LIMIT 1"),
                      {profileId, contentType, contentId, playlistId});
    });
}

QCoro::Task<QList<Favourite>> AppDatabase::favouritesFor(QString profileId, QString contentType)
{
    return call<QList<Favourite>>([=](SqlConnection &c) { return readRows<Favourite>(c, kFavouritesFor, {profileId, contentType}); });
}

QueryStream<QList<Favourite>> AppDatabase::watchFavourites(QString profileId, QString contentType)
{
    return watch<QList<Favourite>>({QStringLiteral("favourites")}, [=](SqlConnection &c) {
        return readRows<Favourite>(c, kFavouritesFor, {profileId, contentType});
    });
}

QCoro::Task<void> AppDatabase::writeFavouritePositions(QList<Favourite> rows, Restamp restamp)
{
    if (rows.isEmpty())
        co_return;
    auto work5 = run([rows, restamp](SqlConnection &c) { schema::writeFavouritePositions(c, rows, restamp == Restamp::Yes); });
    co_await std::move(work5);
}

// --- Watch history --------------------------------------------------------------------------

QCoro::Task<void> AppDatabase::upsertHistory(WatchHistoryData row)
{
    return run([values = row.toColumns()](SqlConnection &c) {
        insertRow(c, tables::watchHistory(), values, InsertMode::OrUpdate);
    });
}

QCoro::Task<std::optional<WatchHistoryData>> AppDatabase::historyFor(QString profileId, QString contentType,
                                                                     QString contentId, QString playlistId)
{
    return call<std::optional<WatchHistoryData>>([=](SqlConnection &c) {
        return readOne<WatchHistoryData>(c, QStringLiteral("SELECT * FROM watch_history WHERE ") + kHistoryKey,
                                         {profileId, contentType, contentId, playlistId});
    });
}

QCoro::Task<QHash<QString, WatchHistoryData>> AppDatabase::historyForMany(QString profileId, QStringList episodeIds,
                                                                          QString playlistId)
{
    QHash<QString, WatchHistoryData> out;
    for (qsizetype start = 0; start < episodeIds.size(); start += kInListSlice) {
        const QStringList slice = episodeIds.mid(start, kInListSlice);
        QStringList marks;
        QVariantList params{profileId, playlistId};
        for (const auto &id : slice) {
            marks << QStringLiteral("?");
            params << id;
        }
        const QString sql = QStringLiteral("SELECT * FROM watch_history WHERE profile_id = ? AND content_type = 'episode' "
                                           "AND playlist_id = ? AND content_id IN (%1)")
                                .arg(marks.join(QLatin1Char(',')));
        auto work6 = call<QList<WatchHistoryData>>(
            [sql, params](SqlConnection &c) { return readRows<WatchHistoryData>(c, sql, params); });
        const auto rows = co_await std::move(work6);
        for (const auto &row : rows)
            out.insert(row.contentId, row);
    }
    co_return out;
}

QCoro::Task<QList<WatchHistoryData>> AppDatabase::recentHistory(QString profileId, int limit)
{
    return call<QList<WatchHistoryData>>(
        [=](SqlConnection &c) { return readRows<WatchHistoryData>(c, kRecentHistory, {profileId, limit}); });
}

QueryStream<QList<WatchHistoryData>> AppDatabase::watchRecentHistory(QString profileId)
{
    return watch<QList<WatchHistoryData>>({QStringLiteral("watch_history")}, [=](SqlConnection &c) {
        return readRows<WatchHistoryData>(c, kRecentHistory, {profileId, 100});
    });
}

QCoro::Task<QList<WatchHistoryData>> AppDatabase::continueWatchingVod(QString profileId)
{
    return call<QList<WatchHistoryData>>([=](SqlConnection &c) {
        return readRows<WatchHistoryData>(c,
                                          QStringLiteral("SELECT * FROM watch_history WHERE profile_id = ? AND "
                                                         "content_type <> 'channel' ORDER BY watched_at DESC LIMIT 40"),
                                          {profileId});
    });
}

QCoro::Task<int> AppDatabase::removeFromHistory(QString profileId, QString contentType, QString contentId,
                                                QString playlistId, std::optional<QString> seriesId)
{
    return call<int>([=](SqlConnection &c) {
        if (seriesId && !seriesId->isEmpty())
            return deleteRows(c, tables::watchHistory(),
                              QStringLiteral("profile_id = ? AND series_id = ? AND playlist_id = ?"),
                              {profileId, *seriesId, playlistId});
        return deleteRows(c, tables::watchHistory(), kHistoryKey, {profileId, contentType, contentId, playlistId});
    });
}

QCoro::Task<int> AppDatabase::clearHistory(QString profileId, bool live, bool other)
{
    if (!live && !other)
        co_return 0;
    QString where = QStringLiteral("profile_id = ?");
    if (live && !other)
        where += QStringLiteral(" AND content_type = 'channel'");
    else if (other && !live)
        where += QStringLiteral(" AND content_type <> 'channel'");
    auto work7 = call<int>(
        [where, profileId](SqlConnection &c) { return deleteRows(c, tables::watchHistory(), where, {profileId}); });
    co_return co_await std::move(work7);
}

QCoro::Task<QList<MostWatchedRow>> AppDatabase::mostWatched(QString profileId, QString playlistId)
{
    return call<QList<MostWatchedRow>>([=](SqlConnection &c) {
        return readRows<MostWatchedRow>(
            c,
            QStringLiteral("SELECT content_type, content_id, COUNT(*) AS n, MAX(watched_at) AS last FROM watch_history "
                           "WHERE profile_id = ? AND content_type = 'movie' AND playlist_id = ? "
                           "GROUP BY content_type, content_id ORDER BY n DESC, last DESC LIMIT 15"),
            {profileId, playlistId});
    });
}

// --- Media groups ---------------------------------------------------------------------------

QCoro::Task<QList<MediaGroup>> AppDatabase::mediaGroupsFor(QString profileId, QString contentType)
{
    return call<QList<MediaGroup>>([=](SqlConnection &c) { return readRows<MediaGroup>(c, kGroupsFor, {profileId, contentType}); });
}

QueryStream<QList<MediaGroup>> AppDatabase::watchMediaGroups(QString profileId, QString contentType)
{
    return watch<QList<MediaGroup>>({QStringLiteral("media_groups")}, [=](SqlConnection &c) {
        return readRows<MediaGroup>(c, kGroupsFor, {profileId, contentType});
    });
}

QCoro::Task<std::optional<MediaGroup>> AppDatabase::mediaGroupById(QString id)
{
    return call<std::optional<MediaGroup>>([id](SqlConnection &c) {
        return readOne<MediaGroup>(c, QStringLiteral("SELECT * FROM media_groups WHERE id = ?"), {id});
    });
}

QCoro::Task<void> AppDatabase::upsertMediaGroup(MediaGroupsCompanion row)
{
    auto work8 = run([values = row.toColumns()](SqlConnection &c) {
        insertRow(c, tables::mediaGroups(), values, InsertMode::OrUpdate);
    });
    co_await std::move(work8);
    m_sync->mark();
}

QCoro::Task<void> AppDatabase::renameMediaGroup(QString id, QString name)
{
    auto work9 = run([id, name](SqlConnection &c) {
        updateRows(c, tables::mediaGroups(), {{QStringLiteral("name"), name}}, QStringLiteral("id = ?"), {id});
    });
    co_await std::move(work9);
    m_sync->mark();
}

QCoro::Task<void> AppDatabase::deleteMediaGroup(QString id)
{
    // One transaction, so a failure never leaves a group without its members.
    auto work10 = run([id](SqlConnection &c) {
        c.transaction([&] {
            deleteRows(c, tables::mediaGroupMembers(), QStringLiteral("group_id = ?"), {id});
            deleteRows(c, tables::mediaGroups(), QStringLiteral("id = ?"), {id});
        });
    });
    co_await std::move(work10);
    m_sync->mark();
}

QCoro::Task<void> AppDatabase::writeMediaGroupPositions(QStringList ids)
{
    return run([ids](SqlConnection &c) {
        c.transaction([&] {
            for (qint64 i = 0; i < ids.size(); ++i)
                updateRows(c, tables::mediaGroups(), {{QStringLiteral("position"), i}}, QStringLiteral("id = ?"), {ids[i]});
        });
    });
}

QCoro::Task<QList<MediaGroupMember>> AppDatabase::groupMembersFor(QString groupId)
{
    return call<QList<MediaGroupMember>>([groupId](SqlConnection &c) { return readRows<MediaGroupMember>(c, kMembersFor, {groupId}); });
}

QueryStream<QList<MediaGroupMember>> AppDatabase::watchGroupMembers(QString groupId)
{
    return watch<QList<MediaGroupMember>>({QStringLiteral("media_group_members")}, [groupId](SqlConnection &c) {
        return readRows<MediaGroupMember>(c, kMembersFor, {groupId});
    });
}

QCoro::Task<void> AppDatabase::addGroupMember(MediaGroupMembersCompanion row)
{
    auto work11 = run([values = row.toColumns()](SqlConnection &c) {
        insertRow(c, tables::mediaGroupMembers(), values, InsertMode::OrUpdate);
    });
    co_await std::move(work11);
    m_sync->mark();
}

QCoro::Task<void> AppDatabase::addGroupMembers(QList<MediaGroupMembersCompanion> rows)
{
    if (rows.isEmpty())
        co_return;
    QList<ColumnValues> values;
    values.reserve(rows.size());
    for (const MediaGroupMembersCompanion &row : rows)
        values.append(row.toColumns());
    auto work = run([values = std::move(values)](SqlConnection &c) {
        c.transaction([&] {
            for (const ColumnValues &row : values)
                insertRow(c, tables::mediaGroupMembers(), row, InsertMode::OrUpdate);
        });
    });
    co_await std::move(work);
    m_sync->mark();
}

QCoro::Task<void> AppDatabase::removeGroupMember(QString groupId, QString contentId, QString playlistId)
{
    auto work12 = run([=](SqlConnection &c) {
        deleteRows(c, tables::mediaGroupMembers(), kMemberKey, {groupId, contentId, playlistId});
    });
    co_await std::move(work12);
    m_sync->mark();
}

QCoro::Task<void> AppDatabase::writeGroupMemberPositions(QList<MediaGroupMember> members, Restamp restamp)
{
    if (members.isEmpty())
        co_return;
    auto work13 = run([members, restamp](SqlConnection &c) {
        schema::writeGroupMemberPositions(c, members, restamp == Restamp::Yes);
    });
    co_await std::move(work13);
}

QCoro::Task<QStringList> AppDatabase::groupIdsForItem(QString contentId, QString playlistId)
{
    return call<QStringList>([=](SqlConnection &c) {
        QStringList out;
        for (const auto &row : c.query(QStringLiteral("SELECT group_id FROM media_group_members WHERE content_id = ? AND "
                                                      "playlist_id = ?"),
                                       {contentId, playlistId}))
            out << row.text(QStringLiteral("group_id"));
        return out;
    });
}

// --- Channel order --------------------------------------------------------------------------

QCoro::Task<QHash<QString, qint64>> AppDatabase::channelOrderFor(QString playlistId, QString categoryId)
{
    return call<QHash<QString, qint64>>([=](SqlConnection &c) {
        QHash<QString, qint64> out;
        for (const auto &row : c.query(QStringLiteral("SELECT item_id, position FROM channel_order WHERE playlist_id = ? "
                                                      "AND kind = 'live' AND category_id = ?"),
                                       {playlistId, categoryId}))
            out.insert(row.text(QStringLiteral("item_id")), row.integer(QStringLiteral("position")));
        return out;
    });
}

QCoro::Task<void> AppDatabase::writeChannelOrder(QString playlistId, QString kind, QString categoryId, QStringList itemIds)
{
    return run([=](SqlConnection &c) {
        c.transaction([&] {
            deleteRows(c, tables::channelOrder(), QStringLiteral("playlist_id = ? AND kind = ? AND category_id = ?"),
                       {playlistId, kind, categoryId});
            for (qint64 i = 0; i < itemIds.size(); ++i)
                insertRow(c, tables::channelOrder(),
                          {{QStringLiteral("playlist_id"), playlistId},
                           {QStringLiteral("kind"), kind},
                           {QStringLiteral("category_id"), categoryId},
                           {QStringLiteral("item_id"), itemIds[i]},
                           {QStringLiteral("position"), i}});
        });
    });
}

// --- Reminders ------------------------------------------------------------------------------

QCoro::Task<qint64> AppDatabase::addReminder(RemindersCompanion row)
{
    return call<qint64>([values = row.toColumns()](SqlConnection &c) {
        return insertRow(c, tables::reminders(), values, InsertMode::OrUpdate);
    });
}

QCoro::Task<int> AppDatabase::removeReminder(QString id)
{
    return call<int>([id](SqlConnection &c) { return deleteRows(c, tables::reminders(), QStringLiteral("id = ?"), {id}); });
}

QCoro::Task<bool> AppDatabase::hasReminder(QString id)
{
    return call<bool>([id](SqlConnection &c) {
        return exists(c, QStringLiteral("SELECT 1 FROM reminders WHERE id = ? LIMIT 1"), {id});
    });
}

QCoro::Task<QList<Reminder>> AppDatabase::dueReminders(QString profileId, qint64 nowSeconds)
{
    return call<QList<Reminder>>([=](SqlConnection &c) {
        return readRows<Reminder>(c,
                                  QStringLiteral("SELECT * FROM reminders WHERE profile_id = ? AND start_time <= ? "
                                                 "ORDER BY start_time ASC"),
                                  {profileId, nowSeconds});
    });
}

QCoro::Task<QList<Reminder>> AppDatabase::upcomingReminders(QString profileId, qint64 nowSeconds)
{
    return call<QList<Reminder>>([=](SqlConnection &c) {
        return readRows<Reminder>(c,
                                  QStringLiteral("SELECT * FROM reminders WHERE profile_id = ? AND start_time > ? "
                                                 "ORDER BY start_time ASC"),
                                  {profileId, nowSeconds});
    });
}

QueryStream<QList<Reminder>> AppDatabase::watchReminders()
{
    return watch<QList<Reminder>>({QStringLiteral("reminders")},
                                  [](SqlConnection &c) { return readRows<Reminder>(c, QStringLiteral("SELECT * FROM reminders")); });
}

// --- Guide entries and sources --------------------------------------------------------------

QCoro::Task<QList<EpgEntry>> AppDatabase::epgRange(QString channelId, qint64 from, qint64 to)
{
    return call<QList<EpgEntry>>([=](SqlConnection &c) {
        return readRows<EpgEntry>(c,
                                  QStringLiteral("SELECT * FROM epg_entries WHERE channel_id = ? AND end_time >= ? AND "
                                                 "start_time < ? ORDER BY start_time ASC"),
                                  {channelId, from, to});
    });
}

QCoro::Task<void> AppDatabase::upsertEpg(QList<EpgEntriesCompanion> rows)
{
    if (rows.isEmpty())
        co_return;
    auto work14 = run([rows = std::move(rows)](SqlConnection &c) { upsertGuideBatch(c, rows); });
    co_await std::move(work14);
}

QCoro::Task<int> AppDatabase::pruneEpgBefore(qint64 cutoff)
{
    return call<int>([cutoff](SqlConnection &c) {
        return deleteRows(c, tables::epgEntries(), QStringLiteral("end_time < ?"), {cutoff});
    });
}

QCoro::Task<qint64> AppDatabase::upsertEpgSource(EpgSourcesCompanion row)
{
    return call<qint64>([values = row.toColumns()](SqlConnection &c) {
        return insertRow(c, tables::epgSources(), values, InsertMode::OrUpdate);
    });
}

QCoro::Task<QList<EpgSource>> AppDatabase::epgSourcesFor(QString playlistId)
{
    return call<QList<EpgSource>>([playlistId](SqlConnection &c) { return readRows<EpgSource>(c, kSourcesFor, {playlistId}); });
}

QueryStream<QList<EpgSource>> AppDatabase::watchEpgSources(QString playlistId)
{
    return watch<QList<EpgSource>>({QStringLiteral("epg_sources")},
                                   [playlistId](SqlConnection &c) { return readRows<EpgSource>(c, kSourcesFor, {playlistId}); });
}

QCoro::Task<int> AppDatabase::deleteEpgSource(QString id)
{
    return call<int>([id](SqlConnection &c) { return deleteRows(c, tables::epgSources(), QStringLiteral("id = ?"), {id}); });
}

} // namespace zv
