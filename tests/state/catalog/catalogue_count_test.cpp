/*
 * Runs the counting walk over a playlist's categories against a real database in a temporary
 * directory, with a scripted counter and a clock that the walk itself moves. A walk is opened from
 * a Setup, which picks up what earlier walks stored, then stepped until next() gives false, and
 * flushed. The outcome is read from the walk, from the log that counter and clock share, and from
 * the JSON rows under the result and progress keys. The database outlives a walk, so a second one
 * opened in the same test shows what is resumed.
 */
#include "state/catalog/catalogue_stats.h"

#include "core/async/clock.h"
#include "data/database/app_database.h"
#include "data/sync_signal.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

// Wall time that moves only by the walk's own sleeps, which return at once; the sleeps are
// logged so the pause before the retries shows.
class CountTestClock final : public Clock
{
public:
    std::int64_t monotonicMicros() const override { return m_mono; }
    std::int64_t nowMs() const override { return 1'700'000'000'000 + m_mono / 1000; }
    // Moves the time by the whole delay, then yields once to the event loop through a zero timer,
    // so the caller still suspends as it would in a real sleep.
    QCoro::Task<void> sleep(std::chrono::microseconds delay) override
    {
        log.append(QStringLiteral("sleep %1").arg(delay.count() / 1000));
        // A negative delay counts as zero, so the time never runs backwards.
        m_mono += std::max<std::int64_t>(0, delay.count());
        auto yielding = zv::timerWait(0ms);
        co_await std::move(yielding);
    }
    QStringList log;

private:
    std::int64_t m_mono = 0;
};

class CatalogueCountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        AppDatabase::Options options;
        options.directory = m_dir.path();
        options.syncSignal = &m_sync;
        m_db = std::make_shared<AppDatabase>(options);
    }
    void TearDown() override { runTask(m_db->close()); }

    static QList<Category> categories(int count)
    {
        // Ids run from c1, and counter() reads the number back as the count, so n categories add
        // up to n(n+1)/2: 8 of them give 36.
        QList<Category> out;
        for (int i = 1; i <= count; ++i)
            out.append(Category(CategoryFields{.categoryId = QStringLiteral("c%1").arg(i), .categoryName = QStringLiteral("C%1").arg(i)}));
        return out;
    }

    // A counter that logs each call; ids in `failing` fail, others count their number.
    CatalogueCounter counter(QSet<QString> failing = {})
    {
        // The coroutine reads its captures again after it has suspended, so the counter object has
        // to outlive each call it started. The category comes by value and lives in the coroutine
        // itself.
        return [this, failing](Category category) -> QCoro::Task<qint64> {
            const QString id = category.categoryId();
            // Logged before the wait and the throw, so failed attempts show in the log too.
            m_clock.log.append(id);
            auto yielding = zv::timerWait(0ms);
            co_await std::move(yielding);
            if (failing.contains(id))
                throw std::runtime_error("no list");
            co_return id.mid(1).toLongLong();
        };
    }

    LineCount::Setup setup(const QList<Category> &cats, CatalogueCounter count, AdultVisibility visibility = AdultVisibility::hidden)
    {
        LineCount::Setup s;
        s.categories = cats;
        s.counter = std::move(count);
        s.database = m_db;
        // No walk here is stopped from outside; it ends when its work runs out or the counter
        // reports a pause.
        s.stopped = [] { return false; };
        s.kind = catalogueKindMovie;
        s.visibility = visibility;
        s.playlistId = QStringLiteral("p1");
        s.clock = &m_clock;
        return s;
    }

    // The owner's loop.
    static QCoro::Task<void> runWalk(std::shared_ptr<LineCount> walk)
    {
        // The walk is held by value, so it lives as long as this coroutine. A pause also ends the
        // loop, and the flush below still stores what was counted up to then.
        while (true) {
            auto stepping = walk->next();
            if (!co_await std::move(stepping))
                break;
            auto saving = walk->saveIfDue();
            co_await std::move(saving);
        }
        auto flushing = walk->flush();
        co_await std::move(flushing);
    }

    std::shared_ptr<LineCount> openAndRun(LineCount::Setup s)
    {
        std::shared_ptr<LineCount> walk = runTask(LineCount::open(std::move(s)));
        runTask(runWalk(walk));
        return walk;
    }

    std::optional<QString> stored(const QString &key) { return runTask(m_db->getCache(key, 1h)); }
    QJsonObject storedObject(const QString &key)
    {
        // A missing row, an empty payload and broken JSON all give an empty object, so the field
        // checks fail on defaults instead of on a null access.
        return QJsonDocument::fromJson(stored(key).value_or(QString()).toUtf8()).object();
    }
    void put(const QString &key, const QString &payload) { runTask(m_db->putCache(key, payload)); }

    QTemporaryDir m_dir;
    SyncSignal m_sync;
    CountTestClock m_clock;
    std::shared_ptr<AppDatabase> m_db;
};

// Spelled out rather than built by the key functions, so a changed key format fails here. They
// match the kind and playlist that setup() uses.
const QString kResultKey = QStringLiteral("catalogue_stats:movie:p1");
const QString kProgressKey = QStringLiteral("catalogue_stats_progress:movie:p1");

TEST_F(CatalogueCountTest, KeysAndPayloadsKeepTheirFormat)
{
    EXPECT_EQ(catalogueStatsKey(QStringLiteral("p1"), catalogueKindMovie), kResultKey);
    EXPECT_EQ(catalogueProgressKey(QStringLiteral("p1"), catalogueKindSeries), QStringLiteral("catalogue_stats_progress:series:p1"));
    EXPECT_EQ(catalogueStatsKey(QStringLiteral("7"), catalogueKindLive), QStringLiteral("catalogue_stats:live:7"));

    // The counts come out sorted by id although b is passed first, and the quote inside an id is
    // escaped.
    EXPECT_EQ(encodeCatalogueResult(5, {{QStringLiteral("b"), 3}, {QStringLiteral("a\""), 2}}, 42, QStringLiteral("hidden"),
                                    {QStringLiteral("h")}),
              QStringLiteral(R"({"total":5,"by":{"a\"":2,"b":3},"complete":true,"since":42,"mode":"hidden","hidden":["h"]})"));
    // Unlike a result, progress says complete is false and adds the number of categories, the
    // failed ids and, for each resting id, the time its rest ends.
    EXPECT_EQ(encodeCatalogueProgress(2, {{QStringLiteral("a"), 2}}, 4, {QStringLiteral("f")}, {{QStringLiteral("s"), 99}}, 42,
                                      QStringLiteral("visible")),
              QStringLiteral(R"({"total":2,"by":{"a":2},"complete":false,"of":4,"failed":["f"],"skip":{"s":99},"since":42,"mode":"visible"})"));
    // The live result carries neither a since time nor the hidden ids.
    EXPECT_EQ(encodeLiveCatalogueResult(1, {{QStringLiteral("a"), 1}}, QStringLiteral("hidden")),
              QStringLiteral(R"({"total":1,"by":{"a":1},"complete":true,"mode":"hidden"})"));
}

TEST_F(CatalogueCountTest, StoredRowsDecodeLeniently)
{
    const qint64 now = 1'700'000'000'000;
    // A whole number counts whether written as a number or as text; other text, a fraction and a
    // boolean are dropped one by one.
    const auto by = decodeCatalogueBy(QJsonDocument::fromJson(R"({"a":12,"b":"12","c":"x","d":1.5,"e":true})").object());
    EXPECT_EQ(by, (QHash<QString, qint64>{{QStringLiteral("a"), 12}, {QStringLiteral("b"), 12}}));

    struct Case
    {
        const char *payload;
        bool valid;
    };
    // A row is refused when complete is false, but not when the field or the since time is
    // missing. A total written as text is refused, although a count in "by" may be text. Three
    // days are 259,200,000 ms, so the limit lies at 1,699,740,800,000 and the last case is one
    // millisecond past it.
    for (const Case &c : {Case{R"({"total":3,"by":{}})", true}, Case{R"({"total":3,"complete":false})", false},
                          Case{R"({"total":"3"})", false}, Case{"[1]", false}, Case{"", false}, Case{"{", false},
                          Case{R"({"total":3,"since":1699999000000})", true},
                          // more than three days before now
                          Case{R"({"total":3,"since":1699740799999})", false}}) {
        EXPECT_EQ(decodeCatalogueResult(QString::fromUtf8(c.payload), now).has_value(), c.valid) << c.payload;
    }
    const auto result = decodeCatalogueResult(QStringLiteral(R"({"total":3,"mode":"visible","hidden":["a",7]})"), now);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->mode, QStringLiteral("visible"));
    EXPECT_FALSE(result->since);
    // The bare number 7 is taken as the id "7".
    EXPECT_EQ(result->hidden, (QSet<QString>{QStringLiteral("a"), QStringLiteral("7")}));

    const QString progress = QStringLiteral(R"({"by":{"a":1},"of":5,"failed":["b"],"skip":{"c":"9"},"since":1699999000000,"mode":"hidden"})");
    const auto decoded = decodeCatalogueProgress(progress, QStringLiteral("hidden"), now);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->of, 5);
    EXPECT_EQ(decoded->skip.value(QStringLiteral("c")), 9);
    // Progress made under the other visibility is refused, since its counts cover another set of
    // categories. The payload below has the right mode but neither the number of categories nor a
    // since time.
    EXPECT_FALSE(decodeCatalogueProgress(progress, QStringLiteral("visible"), now));
    EXPECT_FALSE(decodeCatalogueProgress(QStringLiteral(R"({"by":{},"mode":"hidden"})"), QStringLiteral("hidden"), now));
}

TEST_F(CatalogueCountTest, WithoutHiddenDropsHiddenCountsAndProgress)
{
    CatalogueStats stats;
    stats.categories = categories(8);
    stats.byCategory = {{QStringLiteral("c1"), 5}, {QStringLiteral("c2"), 4}, {QStringLiteral("c3"), 3}};
    stats.total = 12;
    stats.counted = 6;
    stats.complete = false;

    const CatalogueStats visible = stats.withoutHidden({QStringLiteral("c2"), QStringLiteral("c5"), QStringLiteral("c8")});
    // c2 takes its 4 titles off the 12. Of the hidden ids, c2 and c5 are among the first six
    // categories and c8 is not, so the progress falls from 6 to 4.
    EXPECT_EQ(visible.total, 8);
    EXPECT_EQ(visible.counted, 4);
    EXPECT_EQ(visible.categories.size(), 5);
    EXPECT_EQ(visible.forId(QStringLiteral("c2")), 0);
    EXPECT_FALSE(visible.complete);
    EXPECT_EQ(stats.withoutHidden({}), stats);

    // A total below its counts never goes negative.
    stats.total = 2;
    stats.counted = 99;
    // 2 minus the 5 of c1 would be -3. The progress of 99 is likewise held to the 7 categories
    // that remain.
    EXPECT_EQ(stats.withoutHidden({QStringLiteral("c1")}).total, 0);
    EXPECT_EQ(stats.withoutHidden({QStringLiteral("c1")}).counted, 7);
}

TEST_F(CatalogueCountTest, AFirstFailureIsRetriedOnceAfterTheOthersThenRests)
{
    const std::shared_ptr<LineCount> walk = openAndRun(setup(categories(4), counter({QStringLiteral("c2")})));
    EXPECT_EQ(m_clock.log, (QStringList{"c1", "c2", "c3", "c4", "sleep 1000", "c2"}));
    EXPECT_FALSE(walk->complete());
    // c1, c3 and c4 give 1 + 3 + 4; the failed c2 adds nothing.
    EXPECT_EQ(walk->total(), 8);

    const QJsonObject progress = storedObject(kProgressKey);
    EXPECT_EQ(progress.value("of").toInt(), 4);
    EXPECT_EQ(progress.value("failed").toArray().size(), 1);
    // 86,400,000 ms are one day. The clock has stood still since the pause before the retry, so
    // nowMs() is still the moment of the second failure.
    EXPECT_EQ(progress.value("skip").toObject().value("c2").toInteger(), m_clock.nowMs() + 86'400'000);
    EXPECT_EQ(progress.value("mode").toString(), QStringLiteral("hidden"));

    // The rest holds for the next walks: nothing to count, and still not complete.
    m_clock.log.clear();
    // This counter would succeed on c2, so it is the stored rest alone that leaves the walk
    // without work.
    const std::shared_ptr<LineCount> again = runTask(LineCount::open(setup(categories(4), counter())));
    EXPECT_FALSE(again->hasWork());
    EXPECT_TRUE(m_clock.log.isEmpty());
}

TEST_F(CatalogueCountTest, AnEarlierFailureComesLastAndRestsWithoutRetry)
{
    // The stored row names c1 as failed with no rest yet, as an earlier walk would leave it. It
    // therefore moves behind c2 and c3, and one more failure starts its rest with no sleep in the
    // log.
    put(kProgressKey, encodeCatalogueProgress(0, {}, 3, {QStringLiteral("c1")}, {}, m_clock.nowMs(), QStringLiteral("hidden")));
    openAndRun(setup(categories(3), counter({QStringLiteral("c1")})));
    EXPECT_EQ(m_clock.log, (QStringList{"c2", "c3", "c1"}));
    EXPECT_EQ(storedObject(kProgressKey).value("skip").toObject().value("c1").toInteger(), m_clock.nowMs() + 86'400'000);
}

TEST_F(CatalogueCountTest, StoredResultsAreReusedOnlyUnderTheirMode)
{
    struct Case
    {
        const char *storedMode;
        AdultVisibility walkVisibility;
        QStringList counted;
    };
    for (const Case &c : {Case{"hidden", AdultVisibility::hidden, {"c3"}}, Case{"visible", AdultVisibility::hidden, {"c1", "c2", "c3"}},
                          Case{"hidden", AdultVisibility::visible, {"c1", "c2", "c3"}}}) {
        put(kResultKey, encodeCatalogueResult(3, {{QStringLiteral("c1"), 1}, {QStringLiteral("c2"), 2}}, m_clock.nowMs(),
                                              QString::fromLatin1(c.storedMode), {}));
        // Emptied so that nothing a previous round stored as progress is resumed.
        put(kProgressKey, QString());
        m_clock.log.clear();
        const std::shared_ptr<LineCount> walk = openAndRun(setup(categories(3), counter(), c.walkVisibility));
        // The total is 6 in each case, either 3 stored plus c3 or 1 + 2 + 3 counted afresh, so
        // only the log tells whether the stored counts were used.
        EXPECT_EQ(m_clock.log, c.counted) << c.storedMode;
        EXPECT_TRUE(walk->complete());
        const QJsonObject result = storedObject(kResultKey);
        EXPECT_EQ(result.value("total").toInt(), 6);
        EXPECT_EQ(result.value("mode").toString(), catalogueModeName(c.walkVisibility));
        // A finished walk leaves its progress row in place with an empty text; a missing row would
        // be nullopt and fail here.
        EXPECT_EQ(stored(kProgressKey), QString());
    }
}

TEST_F(CatalogueCountTest, NoCategoriesStoreAnEmptyFinishedResult)
{
    const std::shared_ptr<LineCount> walk = runTask(LineCount::open(setup({}, counter())));
    EXPECT_FALSE(walk->hasWork());
    EXPECT_TRUE(walk->complete());
    runTask(walk->flush());
    const QJsonObject result = storedObject(kResultKey);
    // The default of -1 keeps a missing total from passing as 0.
    EXPECT_EQ(result.value("total").toInt(-1), 0);
    EXPECT_TRUE(result.value("by").toObject().isEmpty());
    EXPECT_TRUE(result.value("complete").toBool());
    EXPECT_EQ(walk->stats({}).total, 0);
}

TEST_F(CatalogueCountTest, AProviderPauseStopsAtOnceAndTheCategoryGoesFirstNextTime)
{
    int calls = 0;
    const CatalogueCounter pausing = [&](Category category) -> QCoro::Task<qint64> {
        // The fifth call, for c5, reports a provider pause instead of an ordinary failure.
        if (++calls == 5)
            throw ProviderPausedException::of(GuardBlock::slowDown);
        co_return category.categoryId().mid(1).toLongLong();
    };
    const std::shared_ptr<LineCount> walk = openAndRun(setup(categories(8), pausing));
    EXPECT_TRUE(walk->paused());
    EXPECT_EQ(walk->counts().size(), 4);
    EXPECT_EQ(walk->attempted(), 4);
    // The pause is not held against c5: it is neither attempted nor failed, so it needs no place
    // at the end and no rest.
    EXPECT_EQ(storedObject(kProgressKey).value("failed").toArray().size(), 0);

    const std::shared_ptr<LineCount> next = openAndRun(setup(categories(8), counter()));
    EXPECT_TRUE(next->resumed());
    EXPECT_EQ(m_clock.log.first(), QStringLiteral("c5"));
    // The pausing counter does not log, so these are the second walk's calls alone: c5 to c8,
    // added to the four stored counts.
    EXPECT_EQ(m_clock.log.size(), 4);
    EXPECT_EQ(storedObject(kResultKey).value("total").toInt(), 36);
}

TEST_F(CatalogueCountTest, InterleavedWalksMergeTheirCounts)
{
    // Each walk fails on every other category, the other half of the other walk's.
    const auto alternate = [](int parity) -> CatalogueCounter {
        return [parity](Category category) -> QCoro::Task<qint64> {
            auto yielding = zv::timerWait(1ms);
            co_await std::move(yielding);
            const qint64 n = category.categoryId().mid(1).toLongLong();
            if (n % 2 == parity)
                throw std::runtime_error("no list");
            co_return n;
        };
    };
    const QList<Category> cats = categories(40);
    // Both walks are opened before either runs, so neither starts from the other's counts and the
    // merging has to happen as they save.
    auto first = runTask(LineCount::open(setup(cats, alternate(0))));
    auto second = runTask(LineCount::open(setup(cats, alternate(1))));
    auto both = [](std::shared_ptr<LineCount> a, std::shared_ptr<LineCount> b) -> QCoro::Task<void> {
        // A QCoro task starts when it is called, so both walks are under way before the first
        // await.
        auto runningA = runWalk(a);
        auto runningB = runWalk(b);
        co_await std::move(runningA);
        co_await std::move(runningB);
    };
    runTask(both(first, second), 60s);

    const QJsonObject result = storedObject(kResultKey);
    EXPECT_TRUE(result.value("complete").toBool());
    EXPECT_EQ(result.value("by").toObject().size(), 40);
    // The first walk counts the odd numbers, 400 in all, and the second the even ones, 420;
    // neither could store 820 or a complete result alone.
    EXPECT_EQ(result.value("total").toInt(), 820);
}

} // namespace
