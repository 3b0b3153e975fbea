/*
 * Exercises the record of failed streams and the set of streams held back because of it. A failure
 * or success recorded on the notifier changes the in-memory map and its JSON text in the
 * preferences, and the suppressed set is derived from that map and the clock. Each failure starts
 * a cool-down whose length depends on the count and the kind, and the set recomputes itself when
 * one ends, while the record stays. Time comes from the fixture's manual clock, so a test can
 * cross a limit to the millisecond.
 */
#include "state/stream_health_memory.h"

#include "state/memory_scope_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zv {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the same namespace as
// StreamHealth. The letters are those of the stored JSON members.
void PrintTo(const StreamHealth &h, std::ostream *os)
{
    *os << "{f " << h.failures << ", t " << h.lastFailureMs << ", k " << h.kind.toStdString() << "}";
}
} // namespace zv

namespace zv::test {
namespace {

using namespace std::chrono_literals;

constexpr qint64 kDayMs = 86'400'000;

// Gives the tests direct access to the stored JSON, so they can check what was written and prepare
// what is loaded. Text meant for loading must be stored before the provider is first read.
class StreamHealthMemoryTest : public MemoryScopeTest
{
protected:
    // A missing or unreadable text also gives an empty object, so an empty result alone does not
    // prove that an empty object was stored.
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(m_prefs->getString(StreamHealthNotifier::key).value_or(QString()).toUtf8()).object();
    }
    void store(const QJsonObject &object)
    {
        m_prefs->setString(StreamHealthNotifier::key, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    }
    // JSON numbers are doubles. Millisecond stamps of this size are far below 2^53, so the
    // conversion is exact.
    static QJsonObject entry(qint64 t, int f = 1, const char *k = "dead")
    {
        return QJsonObject{{"f", f}, {"t", double(t)}, {"k", k}};
    }
};

TEST_F(StreamHealthMemoryTest, KeysAndKindsFollowThePlayersTerms)
{
    // The arguments come as id, playlist, kind, but the key is written as kind, playlist, id. A
    // missing playlist leaves its place empty and keeps both bars.
    EXPECT_EQ(streamHealthKey(QStringLiteral("42"), QStringLiteral("7"), QStringLiteral("movie")), QStringLiteral("movie|7|42"));
    EXPECT_EQ(streamHealthKey(QStringLiteral("42"), std::nullopt, QStringLiteral("episode")), QStringLiteral("episode||42"));
    // Only the listed reasons have a kind of their own. Anything else, here http_404 and the empty
    // reason, counts as dead.
    const struct
    {
        const char *reason;
        const char *kind;
    } reasons[] = {{"unsupported_format", "unsupported"}, {"unsupported_codec", "unsupported"}, {"first_frame_timeout", "timeout"},
                   {"stream_froze", "froze"},             {"http_404", "dead"},                {"", "dead"}};
    for (const auto &r : reasons)
        EXPECT_EQ(streamFailureKind(QLatin1String(r.reason)), QLatin1String(r.kind)) << r.reason;

    // One failure costs 6 hours, two cost 24, and three or more cost 72. A count of 0 is treated
    // like 1. An unsupported stream waits 720 hours, or 30 days, whatever its count, since trying
    // again soon would not help.
    const struct
    {
        int failures;
        const char *kind;
        std::chrono::seconds cooldown;
    } cooldowns[] = {{0, "dead", 6h},   {1, "timeout", 6h}, {2, "froze", 24h},
                     {3, "dead", 72h},  {6, "dead", 72h},   {1, "unsupported", 720h}, {6, "unsupported", 720h}};
    for (const auto &c : cooldowns)
        EXPECT_EQ(cooldownFor(c.failures, QLatin1String(c.kind)), c.cooldown) << c.failures << " " << c.kind;
}

TEST_F(StreamHealthMemoryTest, FailuresCountUpToSixAndASuccessForgetsTheStream)
{
    auto &c = scope();
    auto &health = c.read(streamHealthProvider.notifier());
    const QString key = QStringLiteral("movie|7|42");
    // Seven failures 10 ms apart. The count stops at 6, but the stamp still moves with the
    // seventh, which was recorded 10 ms before the clock's present time.
    for (int i = 0; i < 7; ++i) {
        health.recordFailure(key, QStringLiteral("froze"));
        m_clock.advanceMs(10);
    }
    EXPECT_EQ(c.read(streamHealthProvider).value(key), (StreamHealth{6, m_clock.nowMs() - 10, QStringLiteral("froze")}));
    EXPECT_EQ(stored().value(key).toObject(), entry(m_clock.nowMs() - 10, 6, "froze"));
    EXPECT_TRUE(c.read(suppressedStreamIdsProvider).contains(key));

    // Neither call may change the map: an empty key is not recorded, and a success for an unknown
    // stream adds no entry.
    health.recordFailure(QString(), QStringLiteral("dead"));
    health.recordSuccess(QStringLiteral("movie|7|unknown"));
    EXPECT_EQ(c.read(streamHealthProvider).size(), 1);

    // One success removes the entry with its whole count; it does not just lower it by one.
    health.recordSuccess(key);
    EXPECT_TRUE(c.read(streamHealthProvider).isEmpty());
    EXPECT_TRUE(stored().isEmpty());
    EXPECT_TRUE(c.read(suppressedStreamIdsProvider).isEmpty());

    health.recordFailure(key, QStringLiteral("dead"));
    health.clear();
    EXPECT_TRUE(c.read(streamHealthProvider).isEmpty());
    // Clearing writes an empty object and leaves the preference in place. The raw text is compared
    // because stored() would look the same for a missing one.
    EXPECT_EQ(m_prefs->getString(StreamHealthNotifier::key), std::optional<QString>(QStringLiteral("{}")));
}

TEST_F(StreamHealthMemoryTest, TheSuppressedSetLetsStreamsBackWhenTheirCooldownEnds)
{
    auto &c = scope();
    QSet<QString> suppressed;
    // The listener copies each new set into suppressed, starting with the current one. The
    // returned handle is kept so that the subscription lasts for the whole test.
    const auto watching = c.listen(suppressedStreamIdsProvider, [&](const QSet<QString> *, const QSet<QString> &next) { suppressed = next; },
                                   Fire::Immediately);
    auto &health = c.read(streamHealthProvider.notifier());
    const QString once = QStringLiteral("movie|7|1");
    const QString twice = QStringLiteral("movie|7|2");
    const QString unsupported = QStringLiteral("episode|7|3");
    // All four failures carry the same stamp, so the cool-downs of 6, 24 and 720 hours run from
    // the same moment.
    health.recordFailure(once, QStringLiteral("dead"));
    health.recordFailure(twice, QStringLiteral("dead"));
    health.recordFailure(twice, QStringLiteral("dead"));
    health.recordFailure(unsupported, QStringLiteral("unsupported"));
    EXPECT_EQ(suppressed, (QSet<QString>{once, twice, unsupported}));

    // No new failure: the set recomputes itself when the earliest cool-down ends.
    m_clock.advanceMs(6 * 3'600'000 - 1);
    // One millisecond before six hours have passed. The spin lets due events run, so a timer that
    // fired too early would show here.
    spin(0);
    EXPECT_TRUE(suppressed.contains(once));
    // At exactly six hours the cool-down counts as over.
    m_clock.advanceMs(1);
    EXPECT_TRUE(waitUntil([&] { return suppressed == QSet<QString>{twice, unsupported}; }));
    // 30 hours have now passed, more than the 24 that two failures cost.
    m_clock.advanceMs(kDayMs);
    EXPECT_TRUE(waitUntil([&] { return suppressed == QSet<QString>{unsupported}; }));
    // The remaining wait is 690 hours. The full 30 days are 2,592,000,000 ms, more than a signed
    // 32-bit millisecond count can hold, so the wait has to be split.
    EXPECT_LE(m_clock.nextDeadlineMicros() - m_clock.monotonicMicros(), std::chrono::microseconds(24h).count())
        << "no single timer waits longer than a day";
    // Thirty days are waited out in steps a timer can take.
    for (int day = 0; day < 29 && !suppressed.isEmpty(); ++day) {
        // One day at a time, with a spin after each so that the due timer can fire and set the
        // next. Together with the 30 hours already passed, 29 days make 726 hours, past the limit
        // of 720; 28 would give only 702.
        m_clock.advanceMs(kDayMs);
        spin(0);
    }
    EXPECT_TRUE(waitUntil([&] { return suppressed.isEmpty(); }));
    EXPECT_EQ(c.read(streamHealthProvider).size(), 3) << "the memory keeps the streams after their cool-down";
}

TEST_F(StreamHealthMemoryTest, TheThousandAndFirstStreamPushesOutTheOldestFailure)
{
    auto &c = scope();
    auto &health = c.read(streamHealthProvider.notifier());
    // k1 is recorded before k0, so the oldest failure is not the first key in sort order. Dropping
    // by key would remove k0 and fail the test.
    health.recordFailure(QStringLiteral("k1"), QStringLiteral("dead"));
    m_clock.advanceMs(1);
    health.recordFailure(QStringLiteral("k0"), QStringLiteral("dead"));
    // With k0 and k1 this fills the map to exactly 1000 entries, each with a stamp of its own, so
    // there is one clear oldest.
    for (int i = 2; i < StreamHealthNotifier::kMaxEntries; ++i) {
        m_clock.advanceMs(1);
        health.recordFailure(QStringLiteral("k%1").arg(i), QStringLiteral("dead"));
    }
    EXPECT_EQ(c.read(streamHealthProvider).size(), 1000);
    m_clock.advanceMs(1);
    health.recordFailure(QStringLiteral("new"), QStringLiteral("dead"));
    const auto entries = c.read(streamHealthProvider);
    EXPECT_EQ(entries.size(), 1000);
    EXPECT_FALSE(entries.contains(QStringLiteral("k1")));
    EXPECT_TRUE(entries.contains(QStringLiteral("k0")));
    EXPECT_TRUE(entries.contains(QStringLiteral("new")));
    EXPECT_EQ(stored().size(), 1000);
}

TEST_F(StreamHealthMemoryTest, LoadingDropsOldAndUnreadableEntriesAndClampsFutureStamps)
{
    const qint64 now = m_clock.nowMs();
    // The age limit lies between 44 and 46 days. An entry without a time, or one that is not an
    // object, is dropped. Wrong types elsewhere fall back: the text "2" counts as 1 failure and
    // the number 5 as kind dead. Fractions are cut, so 2.9 failures become 2, and a stamp half a
    // millisecond before now becomes now - 1.
    QJsonObject object{
        {"old", entry(now - 46 * kDayMs)},
        {"recent", entry(now - 44 * kDayMs, 3, "froze")},
        {"future", entry(now + 400 * kDayMs, 2, "timeout")},
        {"untimed", QJsonObject{{"f", 2}}},
        {"defaults", QJsonObject{{"t", double(now) - 0.5}, {"f", "2"}, {"k", 5}}},
        {"truncated", QJsonObject{{"f", 2.9}, {"t", double(now - 10) + 0.7}, {"k", "dead"}}},
        {"list", QJsonArray{1, 2}},
        {"number", 3},
    };
    store(object);
    auto &c = scope();
    const StreamHealthMap expected{
        {QStringLiteral("recent"), {3, now - 44 * kDayMs, QStringLiteral("froze")}},
        {QStringLiteral("future"), {2, now, QStringLiteral("timeout")}},
        {QStringLiteral("defaults"), {1, now - 1, QStringLiteral("dead")}},
        {QStringLiteral("truncated"), {2, now - 10, QStringLiteral("dead")}},
    };
    EXPECT_EQ(c.read(streamHealthProvider), expected);
    // The future stamp counts from now, so its one-day cool-down ends tomorrow, not in 401 days.
    const auto watching = c.listen(suppressedStreamIdsProvider, [](const QSet<QString> *, const QSet<QString> &) {});
    EXPECT_TRUE(c.read(suppressedStreamIdsProvider).contains(QStringLiteral("future")));
    m_clock.advanceMs(kDayMs);
    EXPECT_TRUE(waitUntil([&] { return !c.read(suppressedStreamIdsProvider).contains(QStringLiteral("future")); }));

    // An array, broken JSON and an empty text all load as an empty map. Each text is read through
    // a new scope() call, after it has been stored.
    for (const char *text : {"[1,2]", "not json", ""}) {
        m_prefs->setString(StreamHealthNotifier::key, QString::fromLatin1(text));
        EXPECT_TRUE(scope().read(streamHealthProvider).isEmpty()) << text;
    }
}

} // namespace
} // namespace zv::test
