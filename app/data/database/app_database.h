#pragma once

#include "core/shell/quit_step.h"
#include "core/text/cache_store.h"
#include "data/database/db_rows.h"
#include "data/database/query_stream.h"
#include "data/database/search_name_mirror.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;
class SearchNameMirror;
class SqlConnection;
class SyncSignal;
struct TableDef;

struct AppDatabaseOptions
{
    QString directory;                               // empty: AppDatabase::defaultDirectory()
    QString fileName = QStringLiteral("zelvoview.sqlite");
    SyncSignal *syncSignal = nullptr;                // null: SyncSignal::instance()
    Clock *clock = nullptr;                          // null: systemClock()
    // How long a statement waits for another process' lock before it fails (SQLite's own wait).
    std::chrono::milliseconds busyTimeout{8000};
};

// The one local database, "zelvoview.sqlite".
//
// Threads: the object lives on the UI thread; one worker thread owns the only sqlite3
// connection. Every operation posts its statements to that worker and is awaited on the UI
// thread; jobs run one at a time in the order issued, and a transaction is one job, so other
// statements wait until it has ended. After each job the worker reports the tables it wrote
// through the typed layer once (tablesChanged), which re-runs the observable queries.
// The file is opened by the first statement, not by the constructor.
class AppDatabase : public QObject, public CacheStore
{
    Q_OBJECT
public:
    static constexpr int kSchemaVersion = 14;

    using Options = AppDatabaseOptions;

    explicit AppDatabase(Options options = {}, QObject *parent = nullptr);
    ~AppDatabase() override;

    static QString defaultDirectory();
    QString filePath() const { return m_path; }
    SyncSignal &syncSignal() const { return *m_sync; }
    Clock &clock() const { return *m_clock; }

    // --- Connection core ---------------------------------------------------------------
    using Job = std::function<void(SqlConnection &)>;
    // Runs `job` on the worker (opening the database first when needed); `done` is called on
    // this object's thread with the job's error, or null, unless `context` is gone by then.
    void post(Job job, QObject *context, std::function<void(std::exception_ptr)> done);
    QCoro::Task<void> run(Job job);
    template<typename T>
    QCoro::Task<T> call(std::function<T(SqlConnection &)> fn)
    {
        auto out = std::make_shared<std::optional<T>>();
        // Never a capturing lambda inside a co_await expression: GCC 12 destroys its
        // captures twice there. Build the task first, then await it.
        auto work1 = run([out, fn = std::move(fn)](SqlConnection &c) { out->emplace(fn(c)); });
        co_await std::move(work1);
        co_return std::move(**out);
    }
    template<typename T>
    QueryStream<T> watch(QStringList tables, std::function<T(SqlConnection &)> query)
    {
        return QueryStream<T>(makeQuerySource(*this, std::move(tables),
                                              [q = std::move(query)](SqlConnection &c) { return std::any(q(c)); }));
    }

    // Ends the worker thread; later statements fail. Safe to call more than once.
    QCoro::Task<void> close();
    // The first call starts close(); every call, earlier or later, awaits that one close.
    QCoro::Task<void> closeOnce();
    // The close-once step for the quit sequence: "database", 8 s.
    QuitStep quitStep();
    bool isClosed() const { return m_closing; }

    // Reports each statement's SQL text on the worker thread (diagnostics and tests).
    void setStatementTrace(std::function<void(const QString &)> trace);

    // --- Table objects (columns and keys of each typed table) ----------------------------
    const TableDef &profiles() const;
    const TableDef &playlists() const;
    const TableDef &favourites() const;
    const TableDef &mediaGroups() const;
    const TableDef &mediaGroupMembers() const;
    const TableDef &watchHistory() const;
    const TableDef &epgEntries() const;
    const TableDef &epgSources() const;
    const TableDef &reminders() const;
    const TableDef &contentCache() const;
    const TableDef &appSettings() const;
    const TableDef &channelOrder() const;
    // Every typed table in the order a fresh database creates them.
    const QList<const TableDef *> &allTables() const;

    // --- Playlists ---------------------------------------------------------------------
    QCoro::Task<QList<Playlist>> allPlaylists();
    QueryStream<QList<Playlist>> watchPlaylists();
    QCoro::Task<std::optional<Playlist>> playlistById(QString id);
    QCoro::Task<qint64> upsertPlaylist(PlaylistsCompanion row);
    QCoro::Task<void> setActivePlaylist(QString id);
    QCoro::Task<int> patchPlaylist(QString id, PlaylistsCompanion patch);
    QCoro::Task<void> writePlaylistPositions(QStringList ids);
    QCoro::Task<void> deletePlaylist(QString id);
    QCoro::Task<void> clearCacheForPlaylist(QString id);
    QCoro::Task<int> moveFavouritePlaylist(QString contentId, QString contentType, QString oldPlaylistId,
                                           QString profileId, QString newPlaylistId);

    // --- Settings ----------------------------------------------------------------------
    QCoro::Task<AppSetting> getSettings();
    QueryStream<std::optional<AppSetting>> watchSettings();
    QCoro::Task<void> updateSettings(AppSettingsCompanion patch);

    // --- Profiles ----------------------------------------------------------------------
    QCoro::Task<QList<Profile>> allProfiles();
    QueryStream<QList<Profile>> watchProfiles();
    QCoro::Task<std::optional<Profile>> profileById(QString id);
    QCoro::Task<int> patchProfile(QString id, ProfilesCompanion patch);

    // --- Content cache -----------------------------------------------------------------
    QCoro::Task<void> putCache(QString key, QString payload) override;
    QCoro::Task<std::optional<QString>> getCache(QString key, std::chrono::milliseconds maxAge) override;
    QCoro::Task<std::optional<CacheEntryWithAge>> getCacheWithAge(QString key, std::chrono::milliseconds maxAge);

    // --- Search index (literal SQL; announces no change) -------------------------------
    QCoro::Task<void> searchIndexClear(QString playlistId);
    QCoro::Task<qint64> searchIndexCount(QString playlistId);
    QCoro::Task<bool> searchIndexHasRows(QString playlistId);
    QCoro::Task<void> searchIndexInsert(QList<SearchIndexRow> rows);
    QCoro::Task<std::optional<QString>> searchIndexSummary(QString playlistId, int kind, QString itemId);
    // `stop`, once raised, skips what is left of the work of an answer nobody waits for.
    QCoro::Task<QStringList> searchIndexQuery(QString playlistId, int kind, QString query,
                                              QStringList alsoLike = {}, int limit = 200, WorkerStop stop = {});
    // Reads the playlist's names into memory ahead of its first query.
    QCoro::Task<void> searchIndexWarm(QString playlistId);
    // Names holding every segment in the given order, anything between them: each segment is
    // matched literally, so text from outside can never act as a wildcard.
    QCoro::Task<QStringList> searchIndexQuerySequence(QString playlistId, int kind, QStringList segments, int limit = 200);
    QCoro::Task<QList<SearchIndexName>> searchIndexNamesAfter(QString playlistId, QString afterItemId);
    // Deletes the playlist's rows of `kind` whose item id is not in `keptIds`, in one transaction.
    QCoro::Task<void> searchIndexKeepOnly(QString playlistId, int kind, QSet<QString> keptIds);

    // --- Favourites --------------------------------------------------------------------
    QCoro::Task<void> addFavourite(FavouritesCompanion row);
    // Many at once: one job and one transaction, so a sync pull of thousands stays quick.
    QCoro::Task<void> addFavourites(QList<FavouritesCompanion> rows);
    QCoro::Task<void> removeFavourite(QString profileId, QString contentType, QString contentId, QString playlistId);
    QCoro::Task<bool> isFavourite(QString profileId, QString contentType, QString contentId, QString playlistId);
    QCoro::Task<QList<Favourite>> favouritesFor(QString profileId, QString contentType);
    QueryStream<QList<Favourite>> watchFavourites(QString profileId, QString contentType);
    enum class Restamp { No, Yes };
    QCoro::Task<void> writeFavouritePositions(QList<Favourite> rows, Restamp restamp = Restamp::No);

    // --- Watch history -----------------------------------------------------------------
    QCoro::Task<void> upsertHistory(WatchHistoryData row);
    QCoro::Task<std::optional<WatchHistoryData>> historyFor(QString profileId, QString contentType,
                                                            QString contentId, QString playlistId);
    QCoro::Task<QHash<QString, WatchHistoryData>> historyForMany(QString profileId, QStringList episodeIds,
                                                                 QString playlistId);
    QCoro::Task<QList<WatchHistoryData>> recentHistory(QString profileId, int limit);
    QueryStream<QList<WatchHistoryData>> watchRecentHistory(QString profileId);
    QCoro::Task<QList<WatchHistoryData>> continueWatchingVod(QString profileId);
    QCoro::Task<int> removeFromHistory(QString profileId, QString contentType, QString contentId,
                                       QString playlistId, std::optional<QString> seriesId = std::nullopt);
    QCoro::Task<int> clearHistory(QString profileId, bool live, bool other);
    QCoro::Task<QList<MostWatchedRow>> mostWatched(QString profileId, QString playlistId);

    // --- Media groups ------------------------------------------------------------------
    QCoro::Task<QList<MediaGroup>> mediaGroupsFor(QString profileId, QString contentType);
    QueryStream<QList<MediaGroup>> watchMediaGroups(QString profileId, QString contentType);
    QCoro::Task<std::optional<MediaGroup>> mediaGroupById(QString id);
    QCoro::Task<void> upsertMediaGroup(MediaGroupsCompanion row);
    QCoro::Task<void> renameMediaGroup(QString id, QString name);
    QCoro::Task<void> deleteMediaGroup(QString id);
    QCoro::Task<void> writeMediaGroupPositions(QStringList ids);
    QCoro::Task<QList<MediaGroupMember>> groupMembersFor(QString groupId);
    QueryStream<QList<MediaGroupMember>> watchGroupMembers(QString groupId);
    QCoro::Task<void> addGroupMember(MediaGroupMembersCompanion row);
    QCoro::Task<void> addGroupMembers(QList<MediaGroupMembersCompanion> rows);
    QCoro::Task<void> removeGroupMember(QString groupId, QString contentId, QString playlistId);
    QCoro::Task<void> writeGroupMemberPositions(QList<MediaGroupMember> members, Restamp restamp = Restamp::No);
    QCoro::Task<QStringList> groupIdsForItem(QString contentId, QString playlistId);

    // --- Channel order -----------------------------------------------------------------
    QCoro::Task<QHash<QString, qint64>> channelOrderFor(QString playlistId, QString categoryId);
    QCoro::Task<void> writeChannelOrder(QString playlistId, QString kind, QString categoryId, QStringList itemIds);

    // --- Reminders (start times in epoch seconds) --------------------------------------
    QCoro::Task<qint64> addReminder(RemindersCompanion row);
    QCoro::Task<int> removeReminder(QString id);
    QCoro::Task<bool> hasReminder(QString id);
    QCoro::Task<QList<Reminder>> dueReminders(QString profileId, qint64 nowSeconds);
    QCoro::Task<QList<Reminder>> upcomingReminders(QString profileId, qint64 nowSeconds);
    QueryStream<QList<Reminder>> watchReminders();

    // --- Guide entries and sources (epoch seconds) -------------------------------------
    QCoro::Task<QList<EpgEntry>> epgRange(QString channelId, qint64 from, qint64 to);
    QCoro::Task<void> upsertEpg(QList<EpgEntriesCompanion> rows);
    QCoro::Task<int> pruneEpgBefore(qint64 cutoff);
    QCoro::Task<qint64> upsertEpgSource(EpgSourcesCompanion row);
    QCoro::Task<QList<EpgSource>> epgSourcesFor(QString playlistId);
    QueryStream<QList<EpgSource>> watchEpgSources(QString playlistId);
    QCoro::Task<int> deleteEpgSource(QString id);

    // --- Maintenance -------------------------------------------------------------------
    // Answers the bytes made reusable, or 0 when no VACUUM ran; never fails.
    QCoro::Task<qint64> compactIfBloated();
    QCoro::Task<int> pruneOrphanedRows();
    QCoro::Task<void> resetContent();
    QCoro::Task<int> clearCache();
    QCoro::Task<PlaylistDataCounts> playlistDataCounts(QString playlistId);

    // Where compactIfBloated asks for the free bytes of the disk; -1 means unknown.
    void setFreeSpaceSource(std::function<QCoro::Task<qint64>()> source) { m_freeSpace = std::move(source); }

Q_SIGNALS:
    void tablesChanged(const QSet<QString> &tables);

private:
    struct Worker;
    struct CloseState;

    QString m_path;
    SyncSignal *m_sync;
    Clock *m_clock;
    std::unique_ptr<Worker> m_worker;
    bool m_closing = false;
    std::shared_ptr<CloseState> m_closeState;
    std::function<QCoro::Task<qint64>()> m_freeSpace;
    // Worker side only; shared with the worker's jobs.
    std::shared_ptr<SearchNameMirror> m_searchNames;
};

} // namespace zv
