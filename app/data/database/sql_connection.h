#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zv {

// One result row, read by column name. A NULL in a column read as required raises a
// DatabaseError naming the column.
class SqlRow
{
public:
    SqlRow(std::shared_ptr<const QStringList> names, QVariantList values)
        : m_names(std::move(names)), m_values(std::move(values)) {}

    bool has(const QString &column) const { return m_names->indexOf(column) >= 0; }
    const QVariant &value(const QString &column) const;
    bool isNull(const QString &column) const { return value(column).isNull(); }

    QString text(const QString &column) const;
    std::optional<QString> optText(const QString &column) const;
    qint64 integer(const QString &column) const;
    std::optional<qint64> optInteger(const QString &column) const;
    bool boolean(const QString &column) const { return integer(column) != 0; }

    const QStringList &columns() const { return *m_names; }
    const QVariantList &values() const { return m_values; }

private:
    std::shared_ptr<const QStringList> m_names;
    QVariantList m_values;
};

// The raw SQLite connection. Owned and used by the database worker thread only; nothing here
// is thread-safe. Values are always bound as parameters: a null QVariant binds NULL, bool and
// integers bind INTEGER, QString binds TEXT.
class SqlConnection
{
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    void open(const QString &path);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    // Runs one statement and answers the number of rows it changed.
    int execute(const QString &sql, const QVariantList &params = {});
    std::vector<SqlRow> query(const QString &sql, const QVariantList &params = {});
    std::optional<SqlRow> queryOne(const QString &sql, const QVariantList &params = {});
    // Steps through the rows one at a time; `onRow` answers false to stop early.
    void forEachRow(const QString &sql, const QVariantList &params, const std::function<bool(const SqlRow &)> &onRow);
    qint64 lastInsertRowId() const;

    // Runs `body` inside a transaction: BEGIN at the outermost level, a savepoint inside
    // another transaction. Commits when `body` returns, rolls back and rethrows when it throws.
    void transaction(const std::function<void()> &body);
    bool inTransaction() const { return m_depth > 0; }

    // Tables written through the typed layer since the last take; observable queries of these
    // tables are told once the current job has ended.
    void touch(const QString &table) { m_touched.insert(table); }
    QSet<QString> takeTouched();
    void forgetTouched() { m_touched.clear(); }

    // Called with each statement's SQL text as it starts (diagnostics and tests).
    void setTrace(std::function<void(const QString &)> trace);

    // For writers that bind their own values in a hot loop: the statement is prepared once
    // and kept until the connection closes, apart from the cache of execute(), which may drop
    // every statement it holds while the writer still holds this one.
    sqlite3_stmt *keptStatement(const QString &sql);
    // Steps a statement bound by the caller to its end and resets it; fails as execute() does.
    void stepBound(sqlite3_stmt *stmt);
    // Throws the connection's last error as a DatabaseError naming `context`.
    [[noreturn]] void fail(const QString &context) const;

private:
    sqlite3_stmt *prepare(const QString &sql);
    void bind(sqlite3_stmt *stmt, const QVariantList &params, const QString &sql);
    void finalizeAll();

    sqlite3 *m_db = nullptr;
    int m_depth = 0;
    QSet<QString> m_touched;
    QHash<QString, sqlite3_stmt *> m_statements;
    QHash<QString, sqlite3_stmt *> m_kept;
    std::function<void(const QString &)> m_trace;
};

} // namespace zv
