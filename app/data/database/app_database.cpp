/*
 * Runs all SQLite work on one worker thread and brings results back to the database object's
 * thread. Jobs pass through post(), which opens the connection on demand, runs the job and queues
 * first the table-change notice, then the answer; run() wraps that as a coroutine. Jobs run one at
 * a time in the order posted, so a job needs no lock against other jobs. Closing is queued behind
 * earlier jobs and refuses later ones. The maintenance methods at the end are ordinary jobs on
 * this path.
 */
#include "data/database/app_database.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "data/database/database_error.h"
#include "data/database/db_log.h"
#include "data/database/internal_free_bytes.h"
#include "data/database/schema_migrations.h"
#include "data/database/sql_connection.h"
#include "data/database/table_schema.h"
#include "data/sync_signal.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <sqlite3.h>

#include <cmath>
#include <mutex>

namespace zv {

namespace {

// 64 MiB. Serves both as the least reusable space worth compacting and as the spare room demanded
// on the disk.
constexpr qint64 kCompactThreshold = 64LL * 1024 * 1024;

void setTempDirectoryOnce()
{
    // sqlite3_temp_directory is global to the process, so it is set once, before this class opens
    // a connection, however many databases are created. SQLite requires the string to come from
    // its own allocator, hence sqlite3_mprintf.
    static std::once_flag once;
    std::call_once(once, [] {
        const QString dir = QDir::tempPath();
        if (!dir.isEmpty())
            sqlite3_temp_directory = sqlite3_mprintf("%s", QDir::toNativeSeparators(dir).toUtf8().constData());
    });
}

// Owned by the waiting run() coroutine. The worker's answer reaches it through a QPointer to
// `signal`, so an answer for a destroyed reply is dropped.
struct JobReply
{
    detail::RaceSignal signal;
    bool done = false;
    std::exception_ptr error;
};

QString megabytes(qint64 bytes)
{
    // Rounds to the nearest whole unit of 1,048,576 bytes: 1,572,864 bytes is 1.5 and prints as
    // "2MB".
    return QString::number(std::llround(double(bytes) / 1048576.0)) + QStringLiteral("MB");
}

} // namespace

// Everything below except `thread` and `receiver` is touched on the worker thread only.
struct AppDatabase::Worker
{
    QThread thread;
    // Lives on the worker thread; calls queued to it run in that thread's event loop.
    QObject receiver;
    SqlConnection conn;
    std::exception_ptr failure; // a failed create/upgrade/before-open step, kept for the process
    bool closed = false;
    QString path;
    Clock *clock = nullptr;
    std::chrono::milliseconds busyTimeout{0};
    std::shared_ptr<SearchNameMirror> searchNames;

    // Called before each job. Opens the file on first use and throws when closed, when the set-up
    // failed earlier, or when opening fails now.
    void ensureOpen()
    {
        if (closed)
            throw DatabaseError(QStringLiteral("database is closed"), SQLITE_MISUSE);
        // Must come before the isOpen check: after a failed set-up the connection is still open,
        // and jobs would otherwise run on an incomplete schema.
        if (failure)
            std::rethrow_exception(failure);
        if (conn.isOpen())
            return;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // What was read over another connection is not this one's to trust.
        searchNames->forgetAll();
        conn.open(path);
        try {
            // Set first, so that the switch to WAL already waits for a lock held by another
            // connection instead of failing at once.
            conn.execute(QStringLiteral("PRAGMA busy_timeout = %1;").arg(busyTimeout.count()));
            conn.execute(QStringLiteral("PRAGMA journal_mode = WAL;"));
        } catch (...) {
            // Not remembered: the next statement tries to open again.
            conn.close();
            throw;
        }
        try {
            schema::openSequence(conn, clock->nowMs());
        } catch (...) {
            // Remembered, unlike the failures above: every later job gets this same error and the
            // set-up is not tried again.
            failure = std::current_exception();
            conn.forgetTouched();
            throw;
        }
        // Tables written during set-up are not reported as changes by the first job.
        conn.forgetTouched();
    }
};

struct AppDatabase::CloseState
{
    detail::RaceSignal signal;
    bool done = false;
    std::exception_ptr error;
};

AppDatabase::AppDatabase(Options options, QObject *parent)
    : QObject(parent)
    , m_sync(options.syncSignal ? options.syncSignal : &SyncSignal::instance())
    , m_clock(options.clock ? options.clock : &systemClock())
    , m_worker(std::make_unique<Worker>())
    , m_searchNames(std::make_shared<SearchNameMirror>())
{
    const QString dir = options.directory.isEmpty() ? defaultDirectory() : options.directory;
    m_path = QDir(dir).filePath(options.fileName);
    setTempDirectoryOnce();
    // These fields are filled in before the thread starts, so the worker can read them without a
    // lock.
    m_worker->path = m_path;
    m_worker->clock = m_clock;
    m_worker->busyTimeout = options.busyTimeout;
    m_worker->searchNames = m_searchNames;
    m_worker->thread.setObjectName(QStringLiteral("zv-database"));
    m_worker->receiver.moveToThread(&m_worker->thread);
    m_worker->thread.start();
}

AppDatabase::~AppDatabase()
{
    // False after a completed close(), when there is no event loop left to answer a blocking call.
    if (m_worker->thread.isRunning()) {
        Worker *w = m_worker.get();
        // Blocks until every queued job has run, since those jobs hold raw pointers to this object
        // and its worker. For the same reason the destructor must not run on the worker thread,
        // where the call would deadlock.
        QMetaObject::invokeMethod(
            &w->receiver,
            [w] {
                w->conn.close();
                w->closed = true;
            },
            Qt::BlockingQueuedConnection);
        w->thread.quit();
        w->thread.wait();
    }
}

QString AppDatabase::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Runs `job` on the worker, then `done` on this object's thread with the exception or null. `done`
// is skipped when `context` has been destroyed by then.
void AppDatabase::post(Job job, QObject *context, std::function<void(std::exception_ptr)> done)
{
    QPointer<QObject> ctx(context);
    if (m_closing) {
        auto error = std::make_exception_ptr(DatabaseError(QStringLiteral("database is closed"), SQLITE_MISUSE));
        // Refusals are queued as well, so `done` never runs inside post() and callers see one
        // order of events.
        QMetaObject::invokeMethod(
            this, [ctx, done = std::move(done), error] { if (ctx) done(error); }, Qt::QueuedConnection);
        return;
    }
    Worker *w = m_worker.get();
    QMetaObject::invokeMethod(
        &w->receiver,
        [this, w, job = std::move(job), ctx, done = std::move(done)] {
            std::exception_ptr error;
            try {
                w->ensureOpen();
                job(w->conn);
            } catch (...) {
                // An exception must not leave the lambda into the worker's event loop; it travels
                // to the caller as a value instead.
                error = std::current_exception();
            }
            // One notification per job, posted before the result so that observers re-query
            // no earlier than the caller learns of the write.
            const QSet<QString> touched = w->conn.takeTouched();
            // Reached after a failed job too, so tables touched before the error are still
            // announced.
            if (!touched.isEmpty())
                QMetaObject::invokeMethod(this, [this, touched] { Q_EMIT tablesChanged(touched); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(this, [ctx, done, error] { if (ctx) done(error); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> AppDatabase::run(Job job)
{
    auto reply = std::make_shared<JobReply>();
    JobReply *r = reply.get();
    post(std::move(job), &reply->signal, [r](std::exception_ptr error) {
        r->error = error;
        r->done = true;
        Q_EMIT r->signal.decided();
    });
    // The signal is not repeated for late listeners, so the flag is checked before waiting.
    if (!reply->done)
        co_await qCoro(&reply->signal, &detail::RaceSignal::decided);
    // The worker's exception surfaces in the coroutine that awaits run().
    if (reply->error)
        std::rethrow_exception(reply->error);
}

QCoro::Task<void> AppDatabase::close()
{
    // A second call returns at once without waiting for the first to finish; callers who need to
    // wait use closeOnce().
    if (m_closing)
        co_return;
    Worker *w = m_worker.get();
    // Queued behind every statement issued so far, which therefore still run.
    auto reply = std::make_shared<JobReply>();
    JobReply *r = reply.get();
    // `signal` is a member of the reply, so while this pointer is set, `r` is valid as well.
    QPointer<QObject> ctx(&reply->signal);
    QMetaObject::invokeMethod(
        &w->receiver,
        [this, w, ctx, r] {
            w->conn.close();
            w->closed = true;
            QMetaObject::invokeMethod(this, [ctx, r] {
                if (!ctx)
                    return;
                r->done = true;
                Q_EMIT r->signal.decided();
            }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // From here post() refuses new jobs. The close request is already queued, so no job can slip
    // in behind it.
    m_closing = true;
    // The answer resumes this through a queued event: the database may be gone by then, and
    // its destructor has ended the worker already.
    const QPointer<AppDatabase> self(this);
    if (!reply->done)
        co_await qCoro(&reply->signal, &detail::RaceSignal::decided);
    if (!self)
        co_return;
    // The worker's connection is closed by now, so ending the thread loses nothing. It also makes
    // isRunning() false, which lets the destructor skip its blocking call.
    w->thread.quit();
    w->thread.wait();
}

namespace {

// Calls `finish` exactly once, with the error or null, and also when the database no longer
// exists.
QCoro::Task<void> driveClose(QPointer<AppDatabase> db, std::function<void(std::exception_ptr)> finish)
{
    std::exception_ptr error;
    try {
        if (db) {
            auto step = db->close();
            co_await std::move(step);
        }
    } catch (...) {
        error = std::current_exception();
    }
    finish(error);
}

// Takes the pointer by value, so the coroutine keeps its own copy; a database that is already gone
// counts as closed.
QCoro::Task<void> closeThrough(QPointer<AppDatabase> db)
{
    if (db) {
        auto step2 = db->closeOnce();
        co_await std::move(step2);
    }
}

} // namespace

QCoro::Task<void> AppDatabase::closeOnce()
{
    // The first caller starts the close; later ones find the state and share its outcome,
    // including the error, even long after it was decided.
    if (!m_closeState) {
        m_closeState = std::make_shared<CloseState>();
        // Weak, so that the callback does not keep the state alive once the database and all
        // waiters are gone.
        std::weak_ptr<CloseState> weak = m_closeState;
        // Not awaited here: every caller, this one included, waits on the shared state, and
        // driveClose catches everything itself.
        driveClose(this, [weak](std::exception_ptr error) {
            if (auto st = weak.lock()) {
                st->error = error;
                st->done = true;
                Q_EMIT st->signal.decided();
            }
        });
    }
    // A copy of its own keeps the state alive through the wait, even if the database is destroyed
    // meanwhile.
    auto state = m_closeState;
    if (!state->done)
        co_await qCoro(&state->signal, &detail::RaceSignal::decided);
    if (state->error)
        std::rethrow_exception(state->error);
}

QuitStep AppDatabase::quitStep()
{
    // Holds a QPointer, so the step may outlive the database and then finishes with nothing to do.
    return {QStringLiteral("database"), std::chrono::seconds(8),
            [self = QPointer<AppDatabase>(this)] { return closeThrough(self); }};
}

void AppDatabase::setStatementTrace(std::function<void(const QString &)> trace)
{
    if (m_closing)
        return;
    Worker *w = m_worker.get();
    // Queued like a job: statements issued earlier run under the previous trace, later ones under
    // this one.
    QMetaObject::invokeMethod(&w->receiver, [w, trace] { w->conn.setTrace(trace); }, Qt::QueuedConnection);
}

// --- Maintenance ----------------------------------------------------------------------------

QCoro::Task<qint64> AppDatabase::compactIfBloated()
{
    // Compaction is optional upkeep, so any error ends it with 0 instead of reaching the caller.
    try {
        struct Sizes
        {
            qint64 fileBytes;
            qint64 reusableBytes;
        };
        // All three figures are read in one job, so no other job of this database can change them
        // in between.
        auto work1 = call<Sizes>([](SqlConnection &c) {
            const auto read = [&c](const char *pragma, const char *column) {
                const auto row = c.queryOne(QString::fromLatin1(pragma));
                if (!row)
                    throw DatabaseError(QStringLiteral("no answer to %1").arg(QLatin1String(pragma)));
                return row->integer(QString::fromLatin1(column));
            };
            const qint64 pageCount = read("PRAGMA page_count", "page_count");
            const qint64 pageSize = read("PRAGMA page_size", "page_size");
            const qint64 freelist = read("PRAGMA freelist_count", "freelist_count");
            // With 4096-byte pages, 25,600 pages make a 100 MiB file, and 16,384 free pages make
            // 64 MiB reusable, which just reaches the threshold.
            return Sizes{pageCount * pageSize, freelist * pageSize};
        });
        const auto sizes = co_await std::move(work1);
        auto freeSpace = m_freeSpace ? m_freeSpace() : internalFreeBytes();
        const qint64 freeBytes = co_await std::move(freeSpace);
        qCDebug(lcDatabase).noquote() << QStringLiteral("DBSIZE file=%1 reusable=%2 free=%3")
                                             .arg(megabytes(sizes.fileBytes), megabytes(sizes.reusableBytes),
                                                  freeBytes < 0 ? QStringLiteral("unknown") : megabytes(freeBytes));
        if (sizes.reusableBytes < kCompactThreshold)
            co_return 0;
        // VACUUM writes a full copy of the database, so a 300 MiB file needs at least 364 MiB free
        // here. A negative figure means unknown and does not stop the work.
        if (freeBytes >= 0 && freeBytes < sizes.fileBytes + kCompactThreshold)
            co_return 0;
        // VACUUM may number the rows anew.
        auto work2 = run([names = m_searchNames](SqlConnection &c) {
            names->forgetAll();
            c.execute(QStringLiteral("VACUUM"));
        });
        co_await std::move(work2);
        // The reusable space measured before VACUUM, not a fresh measurement of the shrunken file.
        co_return sizes.reusableBytes;
    } catch (...) {
        co_return 0;
    }
}

QCoro::Task<int> AppDatabase::pruneOrphanedRows()
{
    // Finding and deleting happen in one job, so no playlist can be added through this object
    // between the two.
    auto work3 = call<int>([](SqlConnection &c) {
        QSet<QString> ids;
        for (const auto &row : c.query(QStringLiteral("SELECT id FROM playlists")))
            ids.insert(row.text(QStringLiteral("id")));
        // With no playlists at all, every row that names one would look orphaned; nothing is
        // deleted in that case.
        if (ids.isEmpty())
            return 0;
        int deleted = 0;
        // Rows with an empty playlist id belong to no playlist and are kept.
        const auto orphan = [&ids](const QString &playlistId) { return !playlistId.isEmpty() && !ids.contains(playlistId); };
        for (const auto &row : c.query(QStringLiteral("SELECT group_id, content_id, playlist_id FROM media_group_members"))) {
            const QString playlistId = row.text(QStringLiteral("playlist_id"));
            if (!orphan(playlistId))
                continue;
            // The comparison turns the number of deleted rows into 0 or 1, so the total rises by
            // one for each orphan found and removed.
            deleted += deleteRows(c, tables::mediaGroupMembers(),
                                  QStringLiteral("group_id = ? AND content_id = ? AND playlist_id = ?"),
                                  {row.value(QStringLiteral("group_id")), row.value(QStringLiteral("content_id")), playlistId}) > 0;
        }
        for (const auto &row :
             c.query(QStringLiteral("SELECT profile_id, content_type, content_id, playlist_id FROM favourites"))) {
            const QString playlistId = row.text(QStringLiteral("playlist_id"));
            if (!orphan(playlistId))
                continue;
            deleted += deleteRows(c, tables::favourites(),
                                  QStringLiteral("profile_id = ? AND content_type = ? AND content_id = ? AND playlist_id = ?"),
                                  {row.value(QStringLiteral("profile_id")), row.value(QStringLiteral("content_type")),
                                   row.value(QStringLiteral("content_id")), playlistId}) > 0;
        }
        return deleted;
    });
    const int count = co_await std::move(work3);
    // Marks the sync signal only when something was removed, so a run that finds nothing causes no
    // sync.
    if (count > 0)
        m_sync->mark();
    co_return count;
}

// The wipes promise cached lists only: the recent searches in the cache stay.
const QString kCachedListsOnly = QStringLiteral("substr(cache_key, 1, 14) <> 'recent_search_'");

QCoro::Task<void> AppDatabase::resetContent()
{
    // The name mirror is dropped in the same job that empties the search index, so no other job
    // sees the one without the other.
    auto work4 = run([names = m_searchNames](SqlConnection &c) {
        names->forgetAll();
        deleteRows(c, tables::contentCache(), kCachedListsOnly);
        deleteRows(c, tables::epgEntries());
        c.execute(QStringLiteral("DELETE FROM search_index"));
    });
    co_await std::move(work4);
}

QCoro::Task<int> AppDatabase::clearCache()
{
    return call<int>([](SqlConnection &c) { return deleteRows(c, tables::contentCache(), kCachedListsOnly); });
}

QCoro::Task<PlaylistDataCounts> AppDatabase::playlistDataCounts(QString playlistId)
{
    // An empty id is answered with default counts and no database access. This method is not a
    // coroutine itself, so a small one supplies the task.
    if (playlistId.isEmpty())
        return []() -> QCoro::Task<PlaylistDataCounts> { co_return PlaylistDataCounts{}; }();
    return call<PlaylistDataCounts>([playlistId](SqlConnection &c) {
        // History counts tiles, not rows: six episodes with one series_id give 1, while an entry
        // with an empty or null series_id counts by its content_id. Channels are counted apart in
        // `c`, and favourites whose type starts with "watchlist_" go to `w` instead of `f`. Each
        // of the six placeholders takes the same playlist id.
        const auto row = c.queryOne(
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM favourites WHERE playlist_id = ? AND substr(content_type, 1, 10) <> 'watchlist_') AS f, "
                "(SELECT COUNT(*) FROM favourites WHERE playlist_id = ? AND substr(content_type, 1, 10) = 'watchlist_') AS w, "
                "(SELECT COUNT(*) FROM (SELECT DISTINCT content_type, COALESCE(NULLIF(series_id, ''), content_id) AS tile "
                "FROM watch_history WHERE playlist_id = ? AND content_type <> 'channel')) AS h, "
                "(SELECT COUNT(*) FROM (SELECT DISTINCT content_id FROM watch_history WHERE playlist_id = ? AND "
                "content_type = 'channel')) AS c, "
                "(SELECT COUNT(*) FROM media_group_members WHERE playlist_id = ?) AS m, "
                "(SELECT COUNT(DISTINCT group_id) FROM media_group_members WHERE playlist_id = ?) AS g"),
            {playlistId, playlistId, playlistId, playlistId, playlistId, playlistId});
        // A SELECT without FROM yields exactly one row even when all counts are 0, so the row is
        // present.
        return PlaylistDataCounts::fromRow(*row);
    });
}

} // namespace zv
