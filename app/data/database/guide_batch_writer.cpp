#include "data/database/guide_batch_writer.h"

#include "data/database/database_error.h"
#include "data/database/sql_connection.h"
#include "data/database/table_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

namespace zv {

namespace {

// Rows per statement of the batch writer: one statement of many rows costs SQLite's
// per-statement work (cursors, the statement's start and end) once for all of them.
constexpr int kGuideRowsPerStatement = 64;
constexpr int kGuideColumns = 5;
constexpr unsigned kAllGuideColumns = (1u << kGuideColumns) - 1;

// The upsert of `rows` rows of all five columns. On a conflict the key columns already hold
// the row's values (the key is what matched), so only the other three are set: a row whose
// values are stored already then leaves its page untouched, which is what a re-import of the
// same guide mostly is, and SQLite keeps the key's index entry instead of replacing it.
QString guideUpsertSql(int rows)
{
    QString sql = QStringLiteral("INSERT INTO \"epg_entries\" (\"channel_id\", \"start_time\", \"end_time\", \"title\", "
                                 "\"description\") VALUES ");
    for (int i = 0; i < rows; ++i)
        sql += i == 0 ? QStringLiteral("(?, ?, ?, ?, ?)") : QStringLiteral(", (?, ?, ?, ?, ?)");
    sql += QStringLiteral(" ON CONFLICT (\"channel_id\", \"start_time\") DO UPDATE SET \"end_time\" = "
                          "excluded.\"end_time\", \"title\" = excluded.\"title\", \"description\" = "
                          "excluded.\"description\"");
    return sql;
}

// UTF-8 byte for byte as QString::toUtf8 writes it (a lone surrogate becomes '?'), so that a
// key matches the one the generic path stores. `out` has room for three bytes a code unit.
char *appendGuideUtf8(char *out, QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && p != end && QChar::isLowSurrogate(*p)) {
            const char32_t c = QChar::surrogateToUcs4(u, *p++);
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

struct GuideText
{
    qsizetype offset = 0;
    qsizetype size = 0;
};

// One row of the batch, its texts as UTF-8 in the batch's one buffer.
struct GuideSlot
{
    GuideText channel, title, description;
    qint64 start = 0;
    qint64 end = 0;
    unsigned present = 0; // bit i: column i of the table is present
    bool descriptionNull = false;
};

unsigned presentColumns(const EpgEntriesCompanion &r)
{
    return (r.channelId.present() ? 1u : 0u) | (r.startTime.present() ? 2u : 0u) | (r.endTime.present() ? 4u : 0u)
        | (r.title.present() ? 8u : 0u) | (r.description.present() ? 16u : 0u);
}

class GuideBatch
{
public:
    GuideBatch(SqlConnection &conn, const QList<EpgEntriesCompanion> &rows) : m_conn(conn), m_rows(rows) {}

    void write()
    {
        refuseIncompleteRows();
        encode();
        order();
        if (m_conn.inTransaction()) {
            m_conn.transaction([this] { writeInOrder(); });
            return;
        }
        // Guide rows are a copy of the provider's guide, which the next refresh writes again,
        // so their commit does not wait for the disk. WAL keeps the file whole either way, and
        // the next commit of anything else syncs the log, these rows with it.
        const qint64 previous = m_conn.queryOne(QStringLiteral("PRAGMA synchronous"))->integer(QStringLiteral("synchronous"));
        if (previous <= 1) {
            m_conn.transaction([this] { writeInOrder(); });
            return;
        }
        const auto restore = [&] { m_conn.execute(QStringLiteral("PRAGMA synchronous = %1").arg(previous)); };
        m_conn.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        try {
            m_conn.transaction([this] { writeInOrder(); });
        } catch (...) {
            try {
                restore();
            } catch (...) {
                // The batch's own error is the one to report.
            }
            throw;
        }
        restore();
    }

private:
    // The typed layer's rule, for the whole batch before any statement: the first row in list
    // order that lacks a required column names it.
    void refuseIncompleteRows() const
    {
        const auto &columns = tables::epgEntries().columns;
        for (const auto &r : m_rows) {
            const unsigned present = presentColumns(r);
            for (int i = 0; i < columns.size(); ++i) {
                if (columns[i].required() && !(present & (1u << i)))
                    throw InvalidDataError(columns[i].member, QStringLiteral("This field is required."));
            }
        }
    }

    // One buffer for the batch, sized for the worst case of three bytes a code unit and left
    // uninitialised: of a large one (mapped by malloc) only the pages written become memory.
    void encode()
    {
        qsizetype room = 0;
        for (const auto &r : m_rows) {
            room += r.channelId.value().size() + r.title.value().size();
            if (r.description.present() && r.description.value())
                room += r.description.value()->size();
        }
        m_text = std::make_unique_for_overwrite<char[]>(size_t(room) * 3);
        char *const base = m_text.get();
        char *at = base;
        const auto put = [&](const QString &text) {
            GuideText t{at - base, 0};
            at = appendGuideUtf8(at, text);
            t.size = (at - base) - t.offset;
            return t;
        };
        m_slots.resize(size_t(m_rows.size()));
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            const auto &r = m_rows[i];
            GuideSlot &s = m_slots[size_t(i)];
            s.present = presentColumns(r);
            s.channel = put(r.channelId.value());
            s.start = r.startTime.value();
            s.end = r.endTime.value();
            s.title = put(r.title.value());
            if (r.description.present()) {
                if (r.description.value())
                    s.description = put(*r.description.value());
                else
                    s.descriptionNull = true;
            }
        }
    }

    // Key order, as the primary key holds the rows (text compared byte by byte), so that the
    // batch walks the key's pages once instead of landing all over them. The sort is stable:
    // rows of one key keep their list order, and the later still wins.
    void order()
    {
        m_order.resize(m_slots.size());
        std::iota(m_order.begin(), m_order.end(), 0);
        const auto less = [this](int a, int b) {
            const GuideSlot &x = m_slots[size_t(a)];
            const GuideSlot &y = m_slots[size_t(b)];
            if (const int c = text(x.channel).compare(text(y.channel)); c != 0)
                return c < 0;
            return x.start < y.start;
        };
        if (!std::is_sorted(m_order.begin(), m_order.end(), less))
            std::stable_sort(m_order.begin(), m_order.end(), less);
    }

    void writeInOrder()
    {
        const QString manySql = guideUpsertSql(kGuideRowsPerStatement);
        const QString oneSql = guideUpsertSql(1);
        sqlite3_stmt *many = m_conn.keptStatement(manySql);
        sqlite3_stmt *one = m_conn.keptStatement(oneSql);
        std::vector<int> pending;
        pending.reserve(kGuideRowsPerStatement);
        const auto flush = [&] {
            for (const int i : pending)
                run(one, oneSql, std::span<const int>(&i, 1));
            pending.clear();
        };
        try {
            for (const int i : m_order) {
                if (m_slots[size_t(i)].present != kAllGuideColumns) {
                    // A row with absent columns (not the import's) writes only what it has.
                    flush();
                    insertRow(m_conn, tables::epgEntries(), m_rows[i].toColumns(), InsertMode::OrUpdate);
                    continue;
                }
                pending.push_back(i);
                if (pending.size() == size_t(kGuideRowsPerStatement)) {
                    run(many, manySql, pending);
                    pending.clear();
                }
            }
            flush();
        } catch (...) {
            // The bindings point into this batch's buffer, which is about to go.
            sqlite3_clear_bindings(many);
            sqlite3_clear_bindings(one);
            throw;
        }
        sqlite3_clear_bindings(many);
        sqlite3_clear_bindings(one);
        m_conn.touch(tables::epgEntries().name);
    }

    void run(sqlite3_stmt *stmt, const QString &sql, std::span<const int> rows)
    {
        int at = 1;
        for (const int i : rows) {
            const GuideSlot &s = m_slots[size_t(i)];
            int rc = bindText(stmt, at, s.channel);
            rc |= sqlite3_bind_int64(stmt, at + 1, s.start);
            rc |= sqlite3_bind_int64(stmt, at + 2, s.end);
            rc |= bindText(stmt, at + 3, s.title);
            rc |= s.descriptionNull ? sqlite3_bind_null(stmt, at + 4) : bindText(stmt, at + 4, s.description);
            if (rc != SQLITE_OK)
                m_conn.fail(sql);
            at += kGuideColumns;
        }
        m_conn.stepBound(stmt);
    }

    int bindText(sqlite3_stmt *stmt, int at, GuideText t)
    {
        // Never a null pointer, which would bind NULL instead of the empty text.
        return sqlite3_bind_text64(stmt, at, m_text.get() + t.offset, sqlite3_uint64(t.size), SQLITE_STATIC, SQLITE_UTF8);
    }

    std::string_view text(GuideText t) const { return {m_text.get() + t.offset, size_t(t.size)}; }

    SqlConnection &m_conn;
    const QList<EpgEntriesCompanion> &m_rows;
    std::unique_ptr<char[]> m_text;
    std::vector<GuideSlot> m_slots;
    std::vector<int> m_order;
};

} // namespace

void upsertGuideBatch(SqlConnection &conn, const QList<EpgEntriesCompanion> &rows)
{
    if (rows.isEmpty())
        return;
    GuideBatch(conn, rows).write();
}

} // namespace zv
