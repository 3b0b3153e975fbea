#pragma once

#include "data/database/db_rows.h"

#include <QByteArray>
#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zv {

class SqlConnection;

// Raised on the UI thread, read on the database worker: work queued for an answer nobody
// waits for any more is skipped.
using WorkerStop = std::shared_ptr<const std::atomic<bool>>;

// The search index's names held in memory, per playlist and kind, in the order of the table's
// name index (the name's bytes, then the rowid): a containment search over a few MB of names
// finds the same rows in the same order as the table's LIKE scan, which reads every row of
// the kind for a term that matches nothing.
//
// Database worker only. The search index's own write operations report their changes here;
// a write by another connection is caught by the database's data version, and drops every
// list. A list is read from the table the first time its playlist and kind are asked for.
class SearchNameMirror
{
public:
    // The rowids of the first `limit` rows (all of them when negative) whose name contains
    // `needle` literally or matches one of the LIKE `patterns`, ASCII letters compared without
    // case, in index order. None where the table must answer itself: names this search cannot
    // judge as SQLite's LIKE does, or a stop raised meanwhile.
    std::optional<std::vector<qint64>> match(SqlConnection &c, const QString &playlistId, int kind, const QString &needle,
                                             const QStringList &patterns, int limit, const WorkerStop &stop);

    // Reads the list of this playlist and kind from the table, unless it is held already.
    void load(SqlConnection &c, const QString &playlistId, int kind);
    // Whether the list of this playlist and kind is held, so that writes must report to it.
    bool holds(const QString &playlistId, int kind) const;
    // One written row: `oldRowid` and `oldName` are the row it replaced, if any.
    struct Change
    {
        QString playlistId;
        int kind = 0;
        std::optional<qint64> oldRowid;
        qint64 newRowid = 0;
        QString newName;
    };
    // Changes of a committed transaction, in the order written.
    void apply(const std::vector<Change> &changes);

    void forgetPlaylist(const QString &playlistId);
    void forgetKind(const QString &playlistId, int kind);
    void forgetAll();

private:
    struct Entry
    {
        qint64 rowid;
        quint32 offset; // into the arena
        quint32 length;
    };
    struct Names
    {
        // Each name followed by a NUL, so a hit never spans two names.
        QByteArray arena;
        // In index order; offsets rise with it once tidy.
        std::vector<Entry> order;
        // Written since the last tidy: unsorted, dead ones with length UINT32_MAX.
        std::vector<Entry> added;
        std::unordered_map<qint64, std::size_t> addedAt;
        std::unordered_set<qint64> removed; // rowids of `order` gone since
        bool usable = true;
    };
    using Key = QPair<QString, int>;

    Names *namesOf(SqlConnection &c, const QString &playlistId, int kind);
    static void tidy(Names &names);
    void checkVersion(SqlConnection &c);

    QHash<Key, std::shared_ptr<Names>> m_lists;
    std::optional<qint64> m_dataVersion;
};

// `text` as the literal part of a LIKE pattern escaped by a backslash: its "%", "_" and backslashes escaped.
QString likeLiteral(QString text);

// The search index's writes and its one search over a connection and the names it holds, as
// the database's worker runs them.
// Inserts or replaces the rows in one transaction; the names learn of them once it commits.
void insertSearchRows(SqlConnection &c, SearchNameMirror &names, const QList<SearchIndexRow> &rows);
// The summaries of the first `limit` rows of the playlist's kind whose names hold `query`
// literally or match one of the LIKE patterns `alsoLike`, in the table's order; empty once
// `stop` is raised.
QStringList querySearchRows(SqlConnection &c, SearchNameMirror &names, const QString &playlistId, int kind,
                            const QString &query, const QStringList &alsoLike, int limit, const WorkerStop &stop);
// The same search answered by the table's own LIKE scan.
QStringList tableSearchRows(SqlConnection &c, const QString &playlistId, int kind, const QString &query, const QStringList &alsoLike,
                            int limit);

} // namespace zv
