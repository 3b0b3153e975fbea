/*
 * Runs SQL text on one SQLite handle and turns SQLite's error codes into DatabaseError. A call
 * takes a cached or freshly compiled statement, resets and binds it, steps it, and resets it again
 * on the way out, so that it holds no lock and can be reused. Result values are copied into rows,
 * which therefore outlive the statement. The transaction depth, shared by nested calls, decides
 * between BEGIN and a savepoint. open() must have succeeded before a statement is run.
 */
#include "data/database/sql_connection.h"

#include "data/database/database_error.h"

#include <sqlite3.h>

namespace zv {

namespace {

// Statements differ by their IN lists and LIKE alternatives; beyond this many the cache is
// dropped rather than grown.
constexpr int kStatementCacheLimit = 256;

// Copies the value, since SQLite's own text and blob pointers die with the next step. NULL becomes
// an empty QVariant, which the opt readers of SqlRow answer as nullopt and the required ones
// refuse.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        return {};
    }
}

} // namespace

// The reference points into this row's own list and lasts no longer than the row. Where two result
// columns share a name, the first one wins.
const QVariant &SqlRow::value(const QString &column) const
{
    const auto i = m_names->indexOf(column);
    if (i < 0)
        throw DatabaseError(QStringLiteral("no column %1 in result").arg(column));
    return m_values.at(i);
}

QString SqlRow::text(const QString &column) const
{
    const auto &v = value(column);
    if (v.isNull())
        throw DatabaseError(QStringLiteral("unexpected NULL in column %1").arg(column));
    return v.toString();
}

std::optional<QString> SqlRow::optText(const QString &column) const
{
    const auto &v = value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

qint64 SqlRow::integer(const QString &column) const
{
    const auto &v = value(column);
    if (v.isNull())
        throw DatabaseError(QStringLiteral("unexpected NULL in column %1").arg(column));
    return v.toLongLong();
}

std::optional<qint64> SqlRow::optInteger(const QString &column) const
{
    const auto &v = value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

SqlConnection::~SqlConnection()
{
    close();
}

void SqlConnection::open(const QString &path)
{
    close();
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails, so the message and code are read
    // from it before it is closed.
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("cannot open database %1: %2").arg(path, message), code);
    }
    sqlite3_extended_result_codes(db, 1);
    m_db = db;
    // The trace is registered on the handle, so one set earlier must be registered again on the
    // new handle.
    if (m_trace)
        setTrace(m_trace);
}

void SqlConnection::close()
{
    if (!m_db)
        return;
    // sqlite3_close_v2 keeps a database with unfinalized statements alive in the background, so
    // both sets of statements are finalized first.
    finalizeAll();
    for (auto *stmt : std::as_const(m_kept))
        sqlite3_finalize(stmt);
    m_kept.clear();
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    // Closing rolls back a transaction still open, so the depth starts again from zero.
    m_depth = 0;
}

void SqlConnection::finalizeAll()
{
    for (auto *stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
}

// Reads the error SQLite holds for the connection, so it must run before another SQLite call
// overwrites it. The context is cut to its first 200 characters.
void SqlConnection::fail(const QString &context) const
{
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
    const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("database is not open");
    throw DatabaseError(QStringLiteral("%1 (%2)").arg(message, context.left(200)), code);
}

// The exact SQL text is the cache key. The pointer belongs to the cache and holds until a later
// call finds the cache full or the connection closes.
sqlite3_stmt *SqlConnection::prepare(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database is not open"), SQLITE_MISUSE);
    if (auto it = m_statements.constFind(sql); it != m_statements.constEnd())
        return *it;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        fail(sql);
    if (!stmt) // blank statement text
        throw DatabaseError(QStringLiteral("empty statement"), SQLITE_MISUSE);
    // The new statement is still outside the cache, so it survives the purge: with 256 held, the
    // next distinct text finalizes all 256 and leaves a cache of one.
    if (m_statements.size() >= kStatementCacheLimit)
        finalizeAll();
    m_statements.insert(sql, stmt);
    return stmt;
}

sqlite3_stmt *SqlConnection::keptStatement(const QString &sql)
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database is not open"), SQLITE_MISUSE);
    if (auto it = m_kept.constFind(sql); it != m_kept.constEnd())
        return *it;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail(sql);
    if (!stmt)
        throw DatabaseError(QStringLiteral("empty statement"), SQLITE_MISUSE);
    m_kept.insert(sql, stmt);
    return stmt;
}

void SqlConnection::stepBound(sqlite3_stmt *stmt)
{
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        // Resetting keeps the error of the failed step on the connection, so fail() can still read
        // it afterwards.
        sqlite3_reset(stmt);
        fail(QString::fromUtf8(sqlite3_sql(stmt)));
    }
    sqlite3_reset(stmt);
}

void SqlConnection::bind(sqlite3_stmt *stmt, const QVariantList &params, const QString &sql)
{
    // A reused statement may still carry the values of its last run, and SQLite refuses new
    // bindings on one that has been stepped but not reset.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // SQLite would silently treat an unbound placeholder as NULL, so the number must match
    // exactly.
    if (params.size() != sqlite3_bind_parameter_count(stmt))
        throw DatabaseError(QStringLiteral("statement takes %1 parameters, %2 given: %3")
                                .arg(sqlite3_bind_parameter_count(stmt)).arg(params.size()).arg(sql.left(200)),
                            SQLITE_RANGE);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, at, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local
                // buffer is gone before the statement is stepped.
                rc = sqlite3_bind_blob64(stmt, at, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, at, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(sql);
    }
}

int SqlConnection::execute(const QString &sql, const QVariantList &params)
{
    auto *stmt = prepare(sql);
    bind(stmt, params, sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        fail(sql);
    }
    sqlite3_reset(stmt);
    // sqlite3_changes counts the latest INSERT, UPDATE or DELETE, so after a statement such as
    // BEGIN the answer is still the count of an earlier write.
    return sqlite3_changes(m_db);
}

void SqlConnection::forEachRow(const QString &sql, const QVariantList &params,
                               const std::function<bool(const SqlRow &)> &onRow)
{
    auto *stmt = prepare(sql);
    bind(stmt, params, sql);
    const int count = sqlite3_column_count(stmt);
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    const auto shared = std::make_shared<const QStringList>(std::move(names));
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(columnValue(stmt, i));
        bool more = false;
        try {
            more = onRow(SqlRow(shared, std::move(values)));
        } catch (...) {
            // Without a reset the statement would stay active in the cache and keep its read
            // transaction open.
            sqlite3_reset(stmt);
            throw;
        }
        if (!more) {
            sqlite3_reset(stmt);
            return;
        }
    }
    if (rc != SQLITE_DONE) {
        sqlite3_reset(stmt);
        fail(sql);
    }
    sqlite3_reset(stmt);
}

std::vector<SqlRow> SqlConnection::query(const QString &sql, const QVariantList &params)
{
    std::vector<SqlRow> rows;
    forEachRow(sql, params, [&rows](const SqlRow &row) {
        rows.push_back(row);
        return true;
    });
    return rows;
}

std::optional<SqlRow> SqlConnection::queryOne(const QString &sql, const QVariantList &params)
{
    std::optional<SqlRow> first;
    // Answering false after the first row ends the stepping, so later rows are not read.
    forEachRow(sql, params, [&first](const SqlRow &row) {
        first.emplace(row);
        return false;
    });
    return first;
}

qint64 SqlConnection::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

void SqlConnection::transaction(const std::function<void()> &body)
{
    // Named from the depth before it is raised: a transaction directly inside the outermost one
    // starts at depth 1 and uses zv_sp1, the next inside it zv_sp2.
    const QString savepoint = QStringLiteral("zv_sp%1").arg(m_depth);
    if (m_depth == 0)
        execute(QStringLiteral("BEGIN"));
    else
        execute(QStringLiteral("SAVEPOINT ") + savepoint);
    // Raised only once BEGIN or SAVEPOINT has succeeded, so a failed start leaves the depth as it
    // was.
    ++m_depth;
    try {
        body();
    } catch (...) {
        --m_depth;
        try {
            if (m_depth == 0) {
                execute(QStringLiteral("ROLLBACK"));
            } else {
                execute(QStringLiteral("ROLLBACK TO ") + savepoint);
                // ROLLBACK TO undoes the changes but leaves the savepoint on SQLite's stack;
                // RELEASE takes it off.
                execute(QStringLiteral("RELEASE ") + savepoint);
            }
        } catch (...) {
            // SQLite may have rolled back by itself (a full disk, an interrupt); the body's
            // error is the one worth reporting.
        }
        throw;
    }
    --m_depth;
    try {
        execute(m_depth == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint);
    } catch (...) {
        // A COMMIT refused because the database is busy leaves the transaction open. It is rolled
        // back here, or the next BEGIN at depth zero would fail. A failed RELEASE is left to the
        // enclosing transaction, which rolls back if the error reaches it.
        if (m_depth == 0 && sqlite3_get_autocommit(m_db) == 0) {
            try {
                execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
        }
        throw;
    }
}

QSet<QString> SqlConnection::takeTouched()
{
    QSet<QString> out;
    out.swap(m_touched);
    return out;
}

void SqlConnection::setTrace(std::function<void(const QString &)> trace)
{
    m_trace = std::move(trace);
    if (!m_db)
        return;
    if (!m_trace) {
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        return;
    }
    sqlite3_trace_v2(
        m_db, SQLITE_TRACE_STMT,
        [](unsigned, void *ctx, void *p, void *) -> int {
            auto *self = static_cast<SqlConnection *>(ctx);
            // sqlite3_sql gives the text with its placeholders, not the bound values.
            if (self->m_trace)
                self->m_trace(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(p))));
            return 0;
        },
        this);
}

} // namespace zv
