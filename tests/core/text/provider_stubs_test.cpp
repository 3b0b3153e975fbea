/*
 * Checks the per-playlist list of stub stream ids, which is kept as a JSON array in the database
 * cache. Tests write through recordProviderStub or put a raw payload in place, then read back
 * either the set that callers get or the stored order. A fake clock drives the age limit, and the
 * same clock serves every database access.
 */
#include "core/text/provider_stubs.h"

#include "core/async/clock.h"
#include "data/db_test_util.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

class ProviderStubsTest : public DbTest
{
protected:
    // The database goes before the clock it reads.
    void TearDown() override { m_db.reset(); }

    QSet<QString> ids(const QString &playlistId) { return runTask(providerStubIds(db(&m_clock), playlistId)); }
    void record(std::optional<QString> streamId, std::optional<QString> playlistId)
    {
        runTask(recordProviderStub(db(&m_clock), std::move(streamId), std::move(playlistId)));
    }
    QStringList stored(const QString &playlistId)
    {
        // Reads the cache entry directly with a one-year limit, so a list that providerStubIds
        // already treats as too old would still show up here. It also keeps the order, which the
        // set from ids() loses.
        const auto payload = runTask(db(&m_clock).getCache(providerStubKey(playlistId), std::chrono::hours(24 * 365)));
        QStringList out;
        if (payload) {
            for (const auto &v : QJsonDocument::fromJson(payload->toUtf8()).array())
                out << v.toString();
        }
        return out;
    }
    // Stores a payload as it is, past the trimming, duplicate check and size limit of record, to
    // set up full or malformed lists.
    void put(const QString &playlistId, const QByteArray &payload)
    {
        runTask(db(&m_clock).putCache(providerStubKey(playlistId), QString::fromUtf8(payload)));
    }

    // As a member of the derived fixture it is destroyed before the members of DbTest, hence the
    // early reset of the database in TearDown.
    FakeClock m_clock;
};

QSet<QString> setOf(std::initializer_list<const char *> ids)
{
    QSet<QString> out;
    for (const char *id : ids)
        out.insert(QString::fromUtf8(id));
    return out;
}

} // namespace

TEST_F(ProviderStubsTest, RemembersEachStubOncePerPlaylistInTheOrderSeen)
{
    EXPECT_EQ(providerStubKey(QStringLiteral("42")), QStringLiteral("provider_stubs_v1:42"));

    // Both ids are trimmed before use, so this lands as "101" in the list of playlist "42".
    record(QStringLiteral(" 101 "), QStringLiteral(" 42 "));
    record(QStringLiteral("102"), QStringLiteral("42"));
    // A repeated id keeps its first place and is not moved to the end, as the stored order below
    // shows.
    record(QStringLiteral("101"), QStringLiteral("42"));
    record(QStringLiteral("900"), QStringLiteral("7"));

    EXPECT_EQ(stored(QStringLiteral("42")), (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    EXPECT_EQ(ids(QStringLiteral("42")), setOf({"101", "102"}));
    EXPECT_EQ(ids(QStringLiteral(" 42 ")), setOf({"101", "102"}));
    EXPECT_EQ(ids(QStringLiteral("7")), setOf({"900"}));
    EXPECT_TRUE(ids(QStringLiteral("8")).isEmpty());
}

TEST_F(ProviderStubsTest, BlankIdsRecordNothing)
{
    const struct
    {
        std::optional<QString> stream;
        std::optional<QString> playlist;
    } cases[] = {
        {std::nullopt, QStringLiteral("42")},
        {QStringLiteral("  "), QStringLiteral("42")},
        {QStringLiteral("101"), std::nullopt},
        {QStringLiteral("101"), QStringLiteral("")},
    };
    for (const auto &c : cases)
        record(c.stream, c.playlist);
    EXPECT_TRUE(ids(QStringLiteral("42")).isEmpty());
    EXPECT_TRUE(ids(QString()).isEmpty());
    // Counting the rows shows that no entry was made under any key, not even an empty list.
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM content_cache")), 0);
}

TEST_F(ProviderStubsTest, KeepsTheNewestFourHundred)
{
    QJsonArray full;
    for (int i = 1; i <= 400; ++i)
        full.append(QString::number(i));
    put(QStringLiteral("42"), QJsonDocument(full).toJson());

    record(QStringLiteral("401"), QStringLiteral("42"));

    const QStringList after = stored(QStringLiteral("42"));
    ASSERT_EQ(after.size(), 400);
    // With 400 ids stored, the 401st pushes out the oldest, "1", so the list now starts at "2".
    EXPECT_EQ(after.first(), QStringLiteral("2"));
    EXPECT_EQ(after.last(), QStringLiteral("401"));

    // Leaves 399 ids, so one more reaches exactly 400 and nothing is dropped: the list still
    // starts at "1".
    full.removeLast();
    put(QStringLiteral("43"), QJsonDocument(full).toJson());
    record(QStringLiteral("x"), QStringLiteral("43"));
    EXPECT_EQ(stored(QStringLiteral("43")).size(), 400);
    EXPECT_EQ(stored(QStringLiteral("43")).first(), QStringLiteral("1"));
}

TEST_F(ProviderStubsTest, AListOlderThanThirtyDaysIsForgottenAndStartsAgain)
{
    record(QStringLiteral("101"), QStringLiteral("42"));
    m_clock.advance(std::chrono::hours(24 * 30) - 1s);
    EXPECT_EQ(ids(QStringLiteral("42")), setOf({"101"}));
    // Adds up to exactly 31 days: 30 days less a second, then one day and a second.
    m_clock.advance(std::chrono::hours(24) + 1s);
    EXPECT_TRUE(ids(QStringLiteral("42")).isEmpty());

    record(QStringLiteral("205"), QStringLiteral("42"));
    // The old list is replaced, not extended; "101" would be visible here if it had been carried
    // over, because stored() accepts entries up to a year old.
    EXPECT_EQ(stored(QStringLiteral("42")), (QStringList{QStringLiteral("205")}));
    EXPECT_EQ(ids(QStringLiteral("42")), setOf({"205"}));
}

TEST_F(ProviderStubsTest, OddPayloadsReadAsTextOrNothing)
{
    const struct
    {
        const char *payload;
        QSet<QString> expected;
    } cases[] = {
        {R"(["a", 17, 2.5, true, null])", setOf({"a", "17", "2.5", "true", "null"})},
        {R"({"ids": ["a"]})", {}},
        {R"("a")", {}},
        {"not json", {}},
    };
    // Array items are turned into text, even null, which becomes "null". A payload that is not an
    // array, or not JSON at all, gives an empty set.
    for (const auto &c : cases) {
        put(QStringLiteral("42"), c.payload);
        EXPECT_EQ(ids(QStringLiteral("42")), c.expected) << c.payload;
    }
}

TEST_F(ProviderStubsTest, AClosedDatabaseReadsEmptyAndIgnoresWrites)
{
    record(QStringLiteral("101"), QStringLiteral("42"));
    runTask(db(&m_clock).close());
    EXPECT_TRUE(ids(QStringLiteral("42")).isEmpty());
    // Recording is allowed to fail quietly: a closed database must not throw into the caller.
    EXPECT_NO_THROW(record(QStringLiteral("102"), QStringLiteral("42")));
}
