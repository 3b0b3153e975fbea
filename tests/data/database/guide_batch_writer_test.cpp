/*
 * Checks that upsertEpg, which writes many guide rows in one call, stores the same as upserting
 * them one after another in list order. Batches go in through the typed database, and the table is
 * read back over a raw connection as bytes, so text conversion cannot hide a difference. The
 * expected rows come from a map in which a later row replaces an earlier one with the same channel
 * and start time. Further tests cover rows without a description column, unusual text, and batches
 * that fail partway.
 */
#include "data/database/app_database.h"

#include "data/database/database_error.h"
#include "data/db_test_util.h"

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

using namespace zv;
using namespace zv::test;

namespace {

// Makes a complete row lasting 60 units from its start. The description column is always set, so
// an empty OptText writes NULL over a stored description; that differs from a row in which the
// column is absent.
EpgEntriesCompanion programme(const QString &channel, qint64 start, const QString &title, OptText description)
{
    return {.channelId = channel, .startTime = start, .endTime = start + 60, .title = title, .description = description};
}

// A row as stored, its texts as the bytes SQLite holds.
using StoredRow = std::tuple<QByteArray, qint64, qint64, QByteArray, std::optional<QByteArray>>;

// The row as it should look once stored. It reads the value of every column, so it is meant for
// complete rows such as those from programme. A null title becomes empty bytes, not NULL.
StoredRow expectedRow(const EpgEntriesCompanion &r)
{
    const auto &d = r.description.value();
    return {r.channelId.value().toUtf8(), r.startTime.value(), r.endTime.value(), r.title.value().toUtf8(),
            d ? std::optional<QByteArray>(d->toUtf8()) : std::nullopt};
}

// Texts are printed as hex, so unprintable bytes stay visible and an empty description can be told
// from NULL.
std::string describe(const StoredRow &r)
{
    const auto &[channel, start, end, title, description] = r;
    return "(" + channel.toHex().toStdString() + ", " + std::to_string(start) + ", " + std::to_string(end) + ", "
        + title.toHex().toStdString() + ", " + (description ? description->toHex().toStdString() : "NULL") + ")";
}

// Empty when both hold the same rows, else the first place they part (a short message where
// a whole table would drown the output).
std::string firstDifference(const std::vector<StoredRow> &actual, const std::vector<StoredRow> &expected)
{
    // Walks the part both lists share, so a differing row is reported before a difference in
    // length.
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i])
            return "row " + std::to_string(i) + ": stored " + describe(actual[i]) + ", expected " + describe(expected[i]);
    }
    if (actual.size() != expected.size())
        return std::to_string(actual.size()) + " rows stored, " + std::to_string(expected.size()) + " expected";
    return {};
}

} // namespace

class GuideBatchWriter : public DbTest
{
protected:
    // Reads the whole table in key order, the order the expected lists must have too. hex() hands
    // over the stored bytes without a detour through QString. It gives an empty string for NULL as
    // well as for empty text, which is why typeof() is queried alongside.
    std::vector<StoredRow> stored()
    {
        std::vector<StoredRow> out;
        const auto rows = raw().query(QStringLiteral(
            "SELECT hex(channel_id) AS c, start_time, end_time, hex(title) AS t, typeof(title) AS tt, "
            "hex(description) AS d, typeof(description) AS dt FROM epg_entries ORDER BY channel_id, start_time"));
        for (const auto &row : rows) {
            // A title must be stored as text even when the QString was null, so neither NULL nor a
            // blob will do.
            EXPECT_EQ(row.text(QStringLiteral("tt")), QStringLiteral("text"));
            std::optional<QByteArray> description;
            if (row.text(QStringLiteral("dt")) != QLatin1String("null"))
                description = QByteArray::fromHex(row.text(QStringLiteral("d")).toLatin1());
            out.emplace_back(QByteArray::fromHex(row.text(QStringLiteral("c")).toLatin1()),
                             row.integer(QStringLiteral("start_time")), row.integer(QStringLiteral("end_time")),
                             QByteArray::fromHex(row.text(QStringLiteral("t")).toLatin1()), description);
        }
        return out;
    }
    qint64 count() { return rawInt(QStringLiteral("SELECT COUNT(*) FROM epg_entries")); }
    // The database connection's own setting, which a guide batch relaxes while it commits.
    qint64 synchronous()
    {
        qint64 value = -1;
        runTask(db().run([&value](SqlConnection &c) {
            value = c.queryOne(QStringLiteral("PRAGMA synchronous"))->integer(QStringLiteral("synchronous"));
        }));
        return value;
    }
};

// Against a plain model of one upsert per row in list order: batches around the size of one
// statement, rows out of key order, keys repeated inside a batch and across batches.
TEST_F(GuideBatchWriter, ABatchStoresWhatOneUpsertPerRowInListOrderWould)
{
    // Covers a two-byte and a four-byte UTF-8 character and a null string as the key. "ch.a" and
    // "CH.A" differ only in case and must remain two separate channels.
    const QStringList channels{QStringLiteral("ch.b"), QStringLiteral("ch.a"), QStringLiteral("kanal \u03a9"),
                               QString::fromUtf8("ch.\xF0\x9F\x98\x80"), QString(), QStringLiteral("CH.A")};
    // A fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 random(7);
    runTask(db().getSettings());
    // 63, 64 and 65 lie around 64, and 129 is two times 64 plus one, so both full and nearly empty
    // last portions occur.
    for (const int size : {1, 2, 63, 64, 65, 129, 700, 2000}) {
        SCOPED_TRACE(size);
        raw().execute(QStringLiteral("DELETE FROM epg_entries"));
        std::map<std::pair<QByteArray, qint64>, StoredRow> model;
        // The second pass draws from the same set of keys, so many of its rows meet stored ones
        // and must replace them; the pass number in the title shows which write won.
        for (int pass = 0; pass < 2; ++pass) {
            QList<EpgEntriesCompanion> batch;
            for (int i = 0; i < size; ++i) {
                const QString &channel = channels[int(random() % channels.size())];
                // The number of start times grows with the batch, so keys keep repeating at every
                // scale. For 700 rows there are 700 / 3 + 2 = 235 times and 6 channels, which
                // makes 1410 possible keys.
                const qint64 start = qint64(random() % (size / 3 + 2)) * 60;
                const QString title = QStringLiteral("t%1.%2").arg(pass).arg(i);
                // Null titles fall on i = 3, 10, 17 and so on, null descriptions on every fifth
                // row, so the two also meet in one row, for example at i = 10.
                batch.append(programme(channel, start, i % 7 == 3 ? QString() : title,
                                       i % 5 == 0 ? OptText() : OptText(QStringLiteral("d%1").arg(i))));
                const StoredRow row = expectedRow(batch.last());
                // Assigning replaces an earlier row with the same key, which is exactly what an
                // upsert in list order does. The key uses the UTF-8 bytes so that the map sorts as
                // the table does.
                model[{std::get<0>(row), start}] = row;
            }
            runTask(db().upsertEpg(batch));
            std::vector<StoredRow> expected;
            for (const auto &[key, row] : model)
                expected.push_back(row);
            EXPECT_EQ(firstDifference(stored(), expected), "") << "pass " << pass;
        }
    }
}

// A row that lacks its description column leaves a stored description as it is, and rows of
// one key still apply in list order when such rows sit among complete ones.
TEST_F(GuideBatchWriter, RowsWithoutADescriptionColumnKeepTheStoredOneInListOrder)
{
    // Leaves description unset, which means "do not touch" and not NULL.
    const auto partial = [](const QString &channel, qint64 start, const QString &title) {
        return EpgEntriesCompanion{.channelId = channel, .startTime = start, .endTime = start + 60, .title = title};
    };
    runTask(db().upsertEpg({programme(QStringLiteral("k1"), 0, QStringLiteral("a"), QStringLiteral("d1"))}));
    QList<EpgEntriesCompanion> batch;
    for (int i = 0; i < 100; ++i)
        batch.append(programme(QStringLiteral("z"), i, QStringLiteral("z"), OptText()));
    // The inserts shift one another, so what counts is the final order: k3 "p", k1 "b", k2 "x", k1
    // "c", k1 "d", k2 "y", k3 "q", with the z rows spread between them. Applying all complete rows
    // first and the partial ones afterwards would give a wrong result for k3.
    batch.insert(10, partial(QStringLiteral("k1"), 0, QStringLiteral("b")));
    batch.insert(40, programme(QStringLiteral("k1"), 0, QStringLiteral("c"), OptText()));
    batch.insert(90, partial(QStringLiteral("k1"), 0, QStringLiteral("d")));
    batch.insert(20, programme(QStringLiteral("k2"), 0, QStringLiteral("x"), QStringLiteral("dx")));
    batch.append(partial(QStringLiteral("k2"), 0, QStringLiteral("y")));
    batch.prepend(partial(QStringLiteral("k3"), 0, QStringLiteral("p")));
    batch.append(programme(QStringLiteral("k3"), 0, QStringLiteral("q"), QStringLiteral("dq")));
    runTask(db().upsertEpg(batch));

    // Fetches the single row of a channel. value(0) returns an empty row if there is none, so the
    // test reports the failure and does not crash.
    const auto one = [this](const char *channel) {
        const auto rows = runTask(db().epgRange(QString::fromLatin1(channel), 0, 1));
        EXPECT_EQ(rows.size(), 1) << channel;
        return rows.value(0);
    };
    EXPECT_EQ(one("k1").title, QStringLiteral("d"));
    EXPECT_EQ(one("k1").description, std::nullopt); // cleared by "c", kept by "d"
    EXPECT_EQ(one("k2").title, QStringLiteral("y"));
    // "y" came without a description and keeps the "dx" that "x" had written earlier in the same
    // batch.
    EXPECT_EQ(one("k2").description, QStringLiteral("dx"));
    EXPECT_EQ(one("k3").title, QStringLiteral("q"));
    EXPECT_EQ(one("k3").description, QStringLiteral("dq"));
    // The 100 z rows have different start times, and k1, k2 and k3 add one row each.
    EXPECT_EQ(count(), 103);
}

// Texts are stored as the bytes QString::toUtf8 gives, so keys and titles read the same as
// through any other write; a lone surrogate becomes "?", the same key as a written "?".
TEST_F(GuideBatchWriter, TextsAreStoredAsQtWritesThemInUtf8)
{
    // The arrays end in 0 because fromUtf16 without a length reads up to the first zero.
    const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
    const char16_t loneHighAtEnd[] = {u'a', 0xDBFF, 0};
    const char16_t loneLow[] = {0xDC00, u'z', 0};
    const char16_t reversedPair[] = {0xDE00, 0xD83D, 0};
    // Among these are the edges of the UTF-8 lengths: U+07FF is the last two-byte character,
    // U+0800 the first with three bytes, U+FFFF the last with three, and U+10FFFF the highest of
    // all. The final text begins with a zero character, and what follows it must not be cut off.
    const QString texts[] = {QString(),
                             QStringLiteral(""),
                             QStringLiteral("plain"),
                             QStringLiteral("caf\u00e9 \u07ff \u0800 \u20ac \uffff"),
                             QString::fromUtf8("\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"),
                             QString::fromUtf16(loneHigh),
                             QString::fromUtf16(loneHighAtEnd),
                             QString::fromUtf16(loneLow),
                             QString::fromUtf16(reversedPair),
                             QString(QChar(0)) + QStringLiteral("after nul")};
    QList<EpgEntriesCompanion> batch;
    std::vector<StoredRow> expected;
    qint64 start = 0;
    for (const auto &text : texts) {
        // The start time rises with each row because the null and the empty string both give the
        // channel "c." and would otherwise share one key.
        batch.append(programme(QStringLiteral("c.") + text, start, text, text));
        expected.push_back(expectedRow(batch.last()));
        ++start;
    }
    runTask(db().upsertEpg(batch));
    // Tuples compare by channel first and then by start time, the same order in which stored()
    // reads the table.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(firstDifference(stored(), expected), "");

    // "a\uD800b" and "a?b" are one key once stored: the later row wins.
    raw().execute(QStringLiteral("DELETE FROM epg_entries"));
    runTask(db().upsertEpg({programme(QString::fromUtf16(loneHigh), 5, QStringLiteral("first"), OptText()),
                            programme(QStringLiteral("a?b"), 5, QStringLiteral("second"), OptText())}));
    const auto rows = runTask(db().epgRange(QStringLiteral("a?b"), 0, 10));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].title, QStringLiteral("second"));
}

// A batch fails as a whole wherever its bad row sits, before or inside the statements; the
// batches stored before it stay, and the connection's sync setting is back either way.
TEST_F(GuideBatchWriter, AFailedBatchStoresNothingAndKeepsEarlierBatches)
{
    QList<EpgEntriesCompanion> first;
    for (int i = 0; i < 70; ++i)
        first.append(programme(QStringLiteral("kept"), i, QStringLiteral("kept"), OptText()));
    runTask(db().upsertEpg(first));
    const qint64 synchronousBefore = synchronous();
    // The test relies on this full setting beforehand; a value left lowered by a batch would then
    // stand out.
    EXPECT_EQ(synchronousBefore, 2); // FULL

    // Builds 200 good rows with channels running down from new.199 to new.0, and puts the bad one
    // at the given index; 200 places it at the very end.
    const auto batchWith = [](int at, const EpgEntriesCompanion &bad) {
        QList<EpgEntriesCompanion> batch;
        for (int i = 0; i < 200; ++i)
            batch.append(programme(QStringLiteral("new.%1").arg(199 - i), i, QStringLiteral("new"), OptText()));
        batch.insert(at, bad);
        return batch;
    };
    EpgEntriesCompanion noTitle = programme(QStringLiteral("x"), 1, QString(), OptText());
    // An absent title is not the same as an empty one: the column is required, so the row is
    // refused with InvalidDataError.
    noTitle.title = Column<QString>::absent();
    try {
        runTask(db().upsertEpg(batchWith(150, noTitle)));
        ADD_FAILURE() << "a row without its title was written";
    } catch (const InvalidDataError &e) {
        EXPECT_EQ(e.column(), QStringLiteral("title"));
    }
    // None of the 150 good rows ahead of the bad one was kept.
    EXPECT_EQ(count(), 70);

    // The trigger makes SQLite itself refuse a row while the statement runs. ABORT undoes just the
    // current statement, so rows from earlier statements of the batch disappear only if the whole
    // transaction is rolled back.
    raw().execute(QStringLiteral("CREATE TRIGGER refuse_boom BEFORE INSERT ON epg_entries WHEN NEW.title = 'boom' "
                                 "BEGIN SELECT RAISE(ABORT, 'boom refused'); END"));
    // First, in the middle and last, so the failure comes with no, some or all of the good rows
    // already handled.
    for (const int at : {0, 100, 150, 200}) {
        SCOPED_TRACE(at);
        try {
            runTask(db().upsertEpg(batchWith(at, programme(QStringLiteral("new.5"), 999, QStringLiteral("boom"), OptText()))));
            ADD_FAILURE() << "the refused row was written";
        } catch (const DatabaseError &e) {
            EXPECT_NE(e.message().indexOf(QStringLiteral("boom refused")), -1) << e.message().toStdString();
        }
        EXPECT_EQ(count(), 70);
        EXPECT_EQ(synchronous(), synchronousBefore);
    }
    raw().execute(QStringLiteral("DROP TRIGGER refuse_boom"));
    // The same kind of batch succeeds once the trigger is gone, so the failures left the
    // connection usable.
    runTask(db().upsertEpg(batchWith(150, programme(QStringLiteral("new.5"), 999, QStringLiteral("boom"), OptText()))));
    // 70 earlier rows, 200 new ones and the row titled "boom". That row shares its channel new.5
    // with a good one but starts at 999, so it has a key of its own.
    EXPECT_EQ(count(), 271);
    EXPECT_EQ(synchronous(), synchronousBefore);
}
