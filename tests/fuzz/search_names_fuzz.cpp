// Provider titles into the search index and typed words against it: every answer of the names
// held in memory is held against the table's own LIKE scan, before and after rows are written
// again. The first line is the word, the second a LIKE pattern (empty for none), each further
// line a title; a line starting with "!" is stored as it is, the others lower-cased as the
// index builder stores them.
#include "fuzz_support.h"

#include "data/database/search_name_mirror.h"
#include "data/database/sql_connection.h"

#include <QStringList>

namespace {

using namespace zv;

void agree(SqlConnection &c, SearchNameMirror &names, const QString &word, const QStringList &patterns)
{
    for (const int limit : {200, 2, -1}) {
        const QStringList held = querySearchRows(c, names, QStringLiteral("p"), 1, word, patterns, limit, {});
        fuzz::require(held == tableSearchRows(c, QStringLiteral("p"), 1, word, patterns, limit), "the names in memory answer as the table does");
    }
}

QList<SearchIndexRow> rowsOf(const QStringList &lines, int salt)
{
    QList<SearchIndexRow> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString name = line.startsWith(u'!') ? line.mid(1) : line.toLower();
        // Few ids, so that titles replace one another.
        const QString id = QString::number((line.size() + i * salt) % 11);
        rows.append({QStringLiteral("p"), i % 4 == 3 ? 2 : 1, id, name, QStringLiteral("{\"id\":\"%1\",\"n\":%2}").arg(id).arg(i)});
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::startQt();
    QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)).split(u'\n');
    const QString word = lines.value(0).trimmed().toLower();
    const QString pattern = lines.value(1);
    const QStringList patterns = pattern.isEmpty() ? QStringList() : QStringList{pattern};
    const QStringList titles = lines.mid(2);

    SqlConnection c;
    c.open(QStringLiteral(":memory:"));
    c.execute(QStringLiteral("CREATE TABLE search_index (playlist_id TEXT NOT NULL, kind INTEGER NOT NULL, item_id TEXT NOT NULL, "
                             "name_lower TEXT NOT NULL, summary_json TEXT NOT NULL, PRIMARY KEY (playlist_id, kind, item_id))"));
    c.execute(QStringLiteral("CREATE INDEX idx_search_name ON search_index (playlist_id, kind, name_lower)"));
    SearchNameMirror names;
    const qsizetype half = titles.size() / 2;
    insertSearchRows(c, names, rowsOf(titles.mid(0, half), 1));
    agree(c, names, word, patterns);
    insertSearchRows(c, names, rowsOf(titles.mid(half), 3));
    agree(c, names, word, patterns);
    insertSearchRows(c, names, rowsOf(titles, 5));
    agree(c, names, word.left(1), patterns);
    return 0;
}
