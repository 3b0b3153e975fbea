/*
 * Checks the answers of the search index twice over: against a written-out table of queries with
 * their exact rows and order, and against a direct reading of the database table after each kind
 * of write. A fixture fills two playlists and two kinds with the same titles, then writes two rows
 * again so that their place among equal names changes. Queries go through the database object
 * under test, while the second test also reads and writes through a separate raw connection to the
 * same file. Rows are compared by id, taken out of the JSON summary that a query returns.
 */
#include "data/database/app_database.h"

#include "data/database/database_error.h"
#include "data/database/search_name_mirror.h"
#include "data/database/sql_connection.h"
#include "data/db_test_util.h"

using namespace zv;
using namespace zv::test;

namespace {

// A catalogue whose names share words, letters and whole titles across scripts, written in an
// order that is neither the ids' nor the names', with some titles written twice.
struct Title
{
    const char *id;
    const char *name;
};
// Three rows share the name "news 24", so their order can only come from the order of writing. The
// titles with a percent sign, an underscore and a backslash hold characters that are special in a
// LIKE pattern, and "café society" stands beside "cafe society" to show that accents count.
constexpr Title kTitles[] = {
    {"31", "news 24"},
    {"7", "the news hour"},
    {"12", "new amsterdam"},
    {"40", "news 24"},
    {"3", "ne zha"},
    {"18", "télé matin"},
    {"19", "tele 5"},
    {"22", "ελλάδα τώρα"},
    {"23", "ελληνική ταινία"},
    {"24", "новости дня"},
    {"25", "новая волна"},
    {"26", "الأخبار"},
    {"27", "أخبار الصباح"},
    {"28", "新闻联播"},
    {"29", "新闻"},
    {"30", "東京物語"},
    {"8", "100% news"},
    {"9", "news_flash"},
    {"10", "back\\slash"},
    {"1", "nf - the crown"},
    {"2", "nf - narcos"},
    {"4", "amz - the boys"},
    {"5", "n"},
    {"6", "news 24"},
    {"11", "café society"},
    {"13", "cafe society"},
    {"14", "1999"},
    {"15", "film 1999 (2001)"},
    {"16", "hd news"},
    {"17", "ñandú"},
};

// The summary carries nothing but the id, which is what lets idsOf find a row again from a query's
// answer.
QList<SearchIndexRow> titleRows(const QString &playlist, int kind)
{
    QList<SearchIndexRow> rows;
    for (const Title &t : kTitles)
        rows.append({playlist, kind, QString::fromUtf8(t.id), QString::fromUtf8(t.name),
                     QStringLiteral("{\"id\":\"%1\"}").arg(QString::fromUtf8(t.id))});
    return rows;
}

QStringList idsOf(const QStringList &summaries)
{
    QStringList out;
    // Cutting {"id":"31"} at the quotes gives {, id, :, 31 and }, so field 3 is the id. This holds
    // only while summaries keep the form that titleRows writes.
    for (const QString &json : summaries)
        out << json.section(u'"', 3, 3);
    return out;
}

struct Typed
{
    const char *query;
    // LIKE patterns whose rows are answered as well, whether or not the typed text occurs in their
    // names.
    QStringList alsoLike;
    int limit;
    QStringList ids; // in the order the index answers
};

} // namespace

class SearchIndexAnswers : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        runTask(db().searchIndexInsert(titleRows(QStringLiteral("p"), 1)));
        // Playlist q and kind 2 hold the same ids and names as the rows under test, so a query
        // that forgot either condition would answer with duplicates.
        runTask(db().searchIndexInsert(titleRows(QStringLiteral("q"), 1)));
        runTask(db().searchIndexInsert(titleRows(QStringLiteral("p"), 2)));
        // Written again: these rows now come after every other of their name.
        runTask(db().searchIndexInsert({{QStringLiteral("p"), 1, QStringLiteral("31"), QStringLiteral("news 24"), QStringLiteral("{\"id\":\"31\"}")},
                                        {QStringLiteral("p"), 1, QStringLiteral("12"), QStringLiteral("new amsterdam"), QStringLiteral("{\"id\":\"12\"}")}}));
    }

    QStringList typed(const char *query, const QStringList &alsoLike = {}, int limit = 200)
    {
        return idsOf(runTask(db().searchIndexQuery(QStringLiteral("p"), 1, QString::fromUtf8(query), alsoLike, limit)));
    }
};

// The answers of every word as typed, key by key where it matters: the rows and their order.
TEST_F(SearchIndexAnswers, EachTypedWordKeepsItsRowsAndTheirOrder)
{
    const QStringList nf{QStringLiteral("nf - %")};
    // Rows come by name, and equal names by time of writing: "news 24" gives 40, 6, 31 because 31
    // was written again in SetUp. A match may lie anywhere in the name, so "n" also finds "télé
    // matin". The limit cuts the ordered list, leaving 40 and 6 for a limit of 2. Typed text is
    // literal, so "%" finds only "100% news", while in an extra pattern "N_ - %" the wildcards
    // work and case is ignored.
    const Typed table[] = {
        {"n", {}, 200, {"8", "16", "5", "3", "12", "40", "6", "31", "9", "2", "1", "7", "18", "17"}},
        {"ne", {}, 200, {"8", "16", "3", "12", "40", "6", "31", "9", "7"}},
        {"new", {}, 200, {"8", "16", "12", "40", "6", "31", "9", "7"}},
        {"news", {}, 200, {"8", "16", "40", "6", "31", "9", "7"}},
        {"news 24", {}, 200, {"40", "6", "31"}},
        {"news 24", {}, 2, {"40", "6"}},
        {"news", {}, 3, {"8", "16", "40"}},
        {"nothing here", {}, 200, {}},
        {"t", {}, 200, {"4", "13", "11", "12", "1", "19", "7", "18"}},
        {"télé", {}, 200, {"18"}},
        {"tele", {}, 200, {"19"}},
        {"café", {}, 200, {"11"}},
        {"caf", {}, 200, {"13", "11"}},
        {"ñ", {}, 200, {"17"}},
        {"ελλ", {}, 200, {"22", "23"}},
        {"ελλάδα", {}, 200, {"22"}},
        {"ново", {}, 200, {"24"}},
        {"но", {}, 200, {"25", "24"}},
        {"أخبار", {}, 200, {"27", "26"}},
        {"خبار", {}, 200, {"27", "26"}},
        {"新闻", {}, 200, {"29", "28"}},
        {"東", {}, 200, {"30"}},
        {"9", {}, 200, {"14", "15"}},
        {"1999", {}, 200, {"14", "15"}},
        {"%", {}, 200, {"8"}},
        {"_", {}, 200, {"9"}},
        {"\\", {}, 200, {"10"}},
        {"0%", {}, 200, {"8"}},
        {"net", nf, 200, {"2", "1"}},
        {"netflix", nf, 200, {"2", "1"}},
        {"crown", nf, 200, {"2", "1"}},
        {"NF - %", {}, 200, {}},
        {"x", {QStringLiteral("N_ - %")}, 200, {"2", "1"}},
        {"", {}, 5, {"8", "14", "4", "10", "13"}},
    };
    for (const Typed &t : table) {
        SCOPED_TRACE(t.query);
        EXPECT_EQ(typed(t.query, t.alsoLike, t.limit), t.ids);
    }
    // Another playlist's and another kind's rows never answer.
    EXPECT_EQ(idsOf(runTask(db().searchIndexQuery(QStringLiteral("p"), 0, QStringLiteral("news")))), QStringList{});
    // Nothing was rewritten in q, so 31 keeps its first place here, unlike in p.
    EXPECT_EQ(idsOf(runTask(db().searchIndexQuery(QStringLiteral("q"), 1, QStringLiteral("news 24")))), (QStringList{"31", "40", "6"}));
}

// The answers stay the table's own through every kind of write after the names are held: a
// replaced row moves behind its namesakes, a renamed one moves, a row written twice in one
// list keeps the later, a pass keeps only what it saw, and another connection's writes count.
TEST_F(SearchIndexAnswers, EveryWriteKeepsTheAnswersTheTablesOwn)
{
    // The empty word asks for every row, and "zz" matches nothing until the writes below bring
    // such names in.
    const char *const words[] = {"", "n", "news", "news 24", "ne", "zz", "t", "新闻", "ελλ", "_"};
    // Reads the table over the raw connection, with the same pattern and limit as the query it is
    // compared with, since a difference in either would show up as a false mismatch.
    const auto tableSays = [&](const char *word) {
        return idsOf(tableSearchRows(raw(), QStringLiteral("p"), 1, QString::fromUtf8(word), {QStringLiteral("nf - %")}, 200));
    };
    // Compares the two sides with each other and not with fixed ids, so a step states only that
    // they agree, not which rows remain.
    const auto agree = [&](const char *step) {
        SCOPED_TRACE(step);
        for (const char *word : words) {
            SCOPED_TRACE(word);
            EXPECT_EQ(typed(word, {QStringLiteral("nf - %")}), tableSays(word));
        }
    };
    const auto row = [](const char *id, const char *name) {
        return SearchIndexRow{QStringLiteral("p"), 1, QString::fromUtf8(id), QString::fromUtf8(name),
                              QStringLiteral("{\"id\":\"%1\"}").arg(QString::fromUtf8(id))};
    };
    agree("held");
    // Id 6 keeps its name and only changes place among its namesakes, 50 is new, and 3 leaves the
    // answers for "ne" and enters those for "zz".
    runTask(db().searchIndexInsert({row("6", "news 24"), row("50", "news 24 extra"), row("3", "zz top")}));
    agree("replaced, added, renamed");
    // Id 52 matches the extra pattern "nf - %" and so belongs in every word's answer until it is
    // renamed below.
    runTask(db().searchIndexInsert({row("51", "zz one"), row("51", "news zz"), row("52", "nf - zz")}));
    agree("written twice in one list");
    // The highest row written again takes its own number back.
    runTask(db().searchIndexInsert({row("52", "a news")}));
    agree("the last row renamed");
    QSet<QString> kept;
    for (const Title &t : kTitles)
        kept.insert(QString::fromUtf8(t.id));
    // Besides 40, the pass drops 50 and 51 and 52, which were added above and are not among the
    // titles.
    kept.remove(QStringLiteral("40"));
    runTask(db().searchIndexKeepOnly(QStringLiteral("p"), 1, kept));
    agree("kept only");
    // This goes round the database object, which gets no call that could tell it of the change.
    raw().execute(QStringLiteral("UPDATE search_index SET name_lower = 'zz news' WHERE playlist_id = 'p' AND kind = 1 AND item_id = '7'"));
    agree("written by another connection");
    // The trigger makes one chosen id fail, so that an insert can break off after an earlier row
    // of the same list was accepted.
    raw().execute(QStringLiteral("CREATE TRIGGER no_bad BEFORE INSERT ON search_index WHEN NEW.item_id = 'bad' "
                                 "BEGIN SELECT RAISE(ABORT, 'bad row'); END"));
    agree("held again");
    EXPECT_THROW(runTask(db().searchIndexInsert({row("60", "news 60"), row("bad", "bad")})), DatabaseError);
    agree("a list that failed");
    runTask(db().searchIndexClear(QStringLiteral("p")));
    agree("cleared");
    // Filling the playlist after a clear shows that the emptied state is not kept as the answer.
    runTask(db().searchIndexInsert(titleRows(QStringLiteral("p"), 1)));
    agree("written anew");
    runTask(db().resetContent());
    agree("reset");
}
