/*
 * Runs ContentRepository against a panel that counts its requests and a table whose rows can be
 * read back. A call is answered from memory, from the table or from the panel, and the tests tell
 * these apart by the request count, by the row under the key, or by a size or name that differs
 * between the copies. ageBy moves time on, and a further repo() stands for a restart with empty
 * memory. A list can be answered before its row lands, so tests call waitStored before they age,
 * compare or overwrite that row. The revalidation counter and the health revision are static, so
 * they are compared with a value read beforehand.
 */
#include "data/repositories/content_repository.h"

#include "data/db_test_util.h"
#include "data/repositories/content_repository_fixture.h"
#include "data/sources/xtream_answer_decoder.h"
#include "support/catalogue_texts.h"

#include <QJsonDocument>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

// Keeps every thread of the global pool busy until released.
class PoolHold
{
public:
    // Starts one blocking job per pool thread and returns once they all run. With 8 threads, 8
    // jobs each add one permit to started and then wait at the gate, so work started afterwards
    // can only queue.
    PoolHold() : m_state(std::make_shared<State>())
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_threads = pool->maxThreadCount();
        for (int i = 0; i < m_threads; ++i) {
            // The job copies the shared pointer, so the semaphores outlive the PoolHold if the
            // last job is still returning from done.release() when the destructor finishes.
            pool->start([state = m_state] {
                state->started.release();
                state->gate.acquire();
                state->done.release();
            });
        }
        // Without this wait a job could still be queued, leaving a thread free for the work that
        // is meant to find none.
        m_state->started.acquire(m_threads);
    }
    // Waits until the pool is free again, so that later work finds its threads.
    ~PoolHold()
    {
        // Does nothing when the test has already called release(), and otherwise opens the gate so
        // that the wait below can end.
        release();
        m_state->done.acquire(m_held);
    }
    // May be called twice. With 8 threads the first call hands out 8 permits and leaves m_held at
    // 8 and m_threads at 0; a second call hands out 0 and adds 0, so the destructor still waits
    // for exactly 8 jobs.
    void release()
    {
        m_state->gate.release(m_threads);
        // Has to come before m_threads is cleared, or the destructor would wait for no jobs.
        m_held += m_threads;
        m_threads = 0;
    }

private:
    // Shared by the holder and its jobs. A job passes the three semaphores in the order they are
    // declared: it reports that it runs, waits to be let go, and reports that it is finished.
    struct State
    {
        QSemaphore started;
        QSemaphore gate;
        QSemaphore done;
    };
    std::shared_ptr<State> m_state;
    // Jobs still waiting at the gate; 0 once release() has run.
    int m_threads = 0;
    // Jobs already let go, whose done permits the destructor collects.
    int m_held = 0;
};

using ContentRepositoryTest = ContentRepositoryFixture;

// A scope puts itself and the format tag before the name, as in 12::v4::live_categories. A scope
// of QString() leaves the bare name, with neither separator nor tag. The row is looked up under
// the expected key, which shows that scoped() and the store agree.
TEST_F(ContentRepositoryTest, CacheKeysCarryTheScopeAndTheFormatTag)
{
    struct Case
    {
        QString scope;
        QString key;
    };
    for (const Case &c : {Case{QStringLiteral("12"), QStringLiteral("12::v4::live_categories")},
                          Case{QString(), QStringLiteral("live_categories")},
                          Case{QStringLiteral("m3u:7"), QStringLiteral("m3u:7::v4::live_categories")}}) {
        ContentRepository &r = repo(c.scope);
        EXPECT_EQ(r.scoped(QStringLiteral("live_categories")), c.key);
        const QList<Category> categories = runTask(r.liveCategories());
        EXPECT_EQ(categories.size(), 4);
        EXPECT_TRUE(waitStored(c.key)) << c.key.toStdString();
    }
}

TEST_F(ContentRepositoryTest, ConcurrentIdenticalListCallsShareOneRequest)
{
    // QCoro tasks start running when they are called, so the first fetch is already under way when
    // the second call is made and can be joined.
    ContentRepository &r = repo();
    const QString category = XtreamCatalogue::vodCategoryId(1);
    std::vector<QCoro::Task<QList<Movie>>> tasks;
    tasks.push_back(r.vodStreams(category));
    tasks.push_back(r.vodStreams(category));
    // Another freshness is another request.
    tasks.push_back(r.vodStreams(category, ListOptions{.ttl = 1200s}));
    const QList<QList<Movie>> results = runTask(awaitAll(&tasks));

    // One request is shared by the first two calls, and the one with a ttl of 1200 s makes the
    // second.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")), 2);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].size(), 10);
    // The joined call received the very same list.
    ASSERT_EQ(results[0].size(), results[1].size());
    for (qsizetype i = 0; i < results[0].size(); ++i)
        EXPECT_EQ(results[0][i], results[1][i]);
    EXPECT_EQ(results[2].size(), 10);

    // Now in memory: no further request.
    EXPECT_EQ(runTask(r.vodStreams(category)).size(), 10);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")), 2);
}

// Stale-while-revalidate: a list past its ttl is answered from the table at once, while one
// background fetch replaces it in memory and in the table. The sizes 40 and 41 tell the old copy
// from the new.
TEST_F(ContentRepositoryTest, StaleStoredListIsAnsweredAtOnceThenRevalidatedOnce)
{
    const QString key = QStringLiteral("12::v4::vod_streams:all:0");
    EXPECT_EQ(runTask(repo().vodStreams()).size(), 40);
    ASSERT_TRUE(waitStored(key));

    // One second past the ttl is enough to make the row stale.
    ageBy(ContentRepository::defaultListTtl + 1s);
    XtreamCatalogue grown;
    grown.movies = 41;
    m_panel.setCatalogue(grown);
    const int revalidatedBefore = ContentRepository::revalidated().value();
    // The revalidation takes a while at the panel, long after both answers below.
    m_panel.queueFaults(QStringLiteral("get_vod_streams"), {PanelFault::stall(700)});

    // A new repository (after a restart) has nothing in memory. The panel holds 41 films now,
    // so 40 is the stored copy.
    ContentRepository &r = repo();
    EXPECT_EQ(runTask(r.vodStreams()).size(), 40);
    // Asked again while the revalidation runs: the same stale copy, no second revalidation.
    EXPECT_EQ(runTask(r.vodStreams()).size(), 40);
    // The guard lists the key for as long as its revalidation runs, which is how the second stale
    // answer is kept from starting another.
    EXPECT_EQ(m_api->guard()->revalidating(), QSet<QString>{key});

    ASSERT_TRUE(waitUntil([&] { return ContentRepository::revalidated().value() == revalidatedBefore + 1; }));
    // Leaves time for a wrongly started second revalidation to show in the counter and the request
    // count below.
    spin(500);
    EXPECT_EQ(ContentRepository::revalidated().value(), revalidatedBefore + 1);
    // The first fill and the single revalidation; neither stale answer added a request of its own.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")), 2);
    EXPECT_TRUE(m_api->guard()->revalidating().isEmpty());

    // The newer list is remembered as fresh and was stored before the counter rose.
    EXPECT_EQ(runTask(r.vodStreams()).size(), 41);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")), 2);
    const auto row = runTask(m_db->getCacheWithAge(key, 10s));
    ASSERT_TRUE(row);
    EXPECT_EQ(runTask(ContentRepository::decodeList(row->payload))->size(), 41);
}

// The order of fallbacks when the provider fails: a fetch is retried, then the stored row is used
// even at 400 days old, and only without a row does the error reach the caller. The failure marks
// scope 12 down and leaves scope 13 alone.
TEST_F(ContentRepositoryTest, ProviderFailureFallsBackToAStoredCopyOfAnyAgeAndMarksTheScopeDown)
{
    EXPECT_EQ(runTask(repo().vodStreams()).size(), 40);
    ASSERT_TRUE(waitStored(QStringLiteral("12::v4::vod_streams:all:0")));
    ageBy(std::chrono::hours(24 * 400));
    m_panel.setFault(XtreamPanel::anyAction, PanelFault::serverError(503));
    const int revision = ProviderHealth::revision().value();

    // A walker request never takes a stale copy, so it asks the provider, which fails.
    ContentRepository &r = repo();
    // With revalidate off, the old row is not an acceptable first answer but still serves as the
    // last resort. The expected request count is 1 for the fill above plus 4 for this failing
    // call.
    const QList<Movie> films = runTask(r.vodStreams(std::nullopt, ListOptions{.revalidate = false}));
    EXPECT_EQ(films.size(), 40);
    // One request and three retries.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")), 1 + 4);
    EXPECT_TRUE(ProviderHealth::isDown(QStringLiteral("12")));
    EXPECT_FALSE(ProviderHealth::isDown(QStringLiteral("13")));
    EXPECT_EQ(ProviderHealth::revision().value(), revision + 1);

    // Nothing stored at all: the provider's error reaches the caller.
    try {
        runTask(r.seriesCategories());
        ADD_FAILURE() << "expected the provider's error";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.kind(), XtreamErrorKind::providerDown);
        EXPECT_EQ(e.message(), QStringLiteral("Server error 503"));
    }
    // The scope was already down, so the second failure changes nothing and the revision stays
    // where the first one put it.
    EXPECT_EQ(ProviderHealth::revision().value(), revision + 1);

    // The mark holds for 120 s, then lapses.
    ageBy(120s);
    // The limit is inclusive: at 120 s the scope still counts as down, at 121 s it no longer does.
    EXPECT_TRUE(ProviderHealth::isDown(QStringLiteral("12")));
    ageBy(1s);
    EXPECT_FALSE(ProviderHealth::isDown(QStringLiteral("12")));

    // A successful fetch marks the scope up again.
    ProviderHealth::markDown(QStringLiteral("12"));
    // The mark set by hand is needed because the earlier one has lapsed; without it the last check
    // would hold even if a fetch cleared nothing.
    m_panel.clearFaults();
    // Film categories have not been asked for in this test, so this call has to reach the
    // provider.
    EXPECT_EQ(runTask(r.vodCategories()).size(), 4);
    EXPECT_FALSE(ProviderHealth::isDown(QStringLiteral("12")));
}

// An answer that arrives but cannot be used is a parse error, not an outage: it is not retried,
// does not overwrite the stored row and does not mark the scope down.
TEST_F(ContentRepositoryTest, AnAnswerThatCannotBeReadKeepsTheStoredCopy)
{
    const QString key = QStringLiteral("12::v4::vod_streams:all:0");
    EXPECT_EQ(runTask(repo().vodStreams()).size(), 40);
    ASSERT_TRUE(waitStored(key));
    const QString storedBefore = *stored(key);
    ageBy(std::chrono::hours(24 * 400));

    // Keeps the normal reply and changes just the declared length to twice the cap, so the length
    // alone has to cause the refusal.
    PanelFault overCap{[](const StandInReply &normal) {
        StandInReply reply = normal;
        reply.declaredLength = 2 * XtreamApi::maxAnswerBytes;
        return reply;
    }};
    struct Case
    {
        const char *what;
        PanelFault fault;
        QString message; // of the live list, which has no stored copy
    };
    // In the last case the array holds one empty object more than maxContainers: the leading one
    // plus maxContainers repeats.
    const Case cases[] = {
        {"a maintenance page", PanelFault::body("<html>Maintenance</html>"),
         QStringLiteral("Invalid live list payload")},
        {"cut short", PanelFault::body(R"([{"stream_id":1},{"str)"), QStringLiteral("Invalid live list payload")},
        {"over the byte cap", overCap, QStringLiteral("Answer too large")},
        {"more entries than any panel sends", PanelFault::body("[{}" + QByteArray(",{}").repeated(XtreamAnswerDecoder::maxContainers) + "]"),
         QStringLiteral("Too many entries")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_panel.clearFaults();
        m_panel.setFault(XtreamPanel::anyAction, c.fault);
        // A new repository for each case, so that films remembered in an earlier round cannot
        // answer.
        ContentRepository &r = repo();
        // The panel's count runs on across the cases, so each one measures its own difference.
        const int asked = m_panel.requestCount(QStringLiteral("get_vod_streams"));
        // A walker asks the provider; its failure leaves the stored films as the answer.
        EXPECT_EQ(runTask(r.vodStreams(std::nullopt, ListOptions{.revalidate = false})).size(), 40);
        EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")) - asked, 1) << "not retried";
        EXPECT_EQ(stored(key), storedBefore);
        // Live streams were never fetched successfully here, so there is no row to fall back on
        // and the error itself can be inspected.
        try {
            runTask(r.liveStreams());
            ADD_FAILURE() << "expected the decoder's error";
        } catch (const XtreamException &e) {
            EXPECT_EQ(e.kind(), XtreamErrorKind::parse);
            EXPECT_EQ(e.message(), c.message);
        }
        // The provider answered; it is not down.
        EXPECT_FALSE(ProviderHealth::isDown(QStringLiteral("12")));
    }
}

// The caller gets the stale copy and no exception; the failed background fetch shows only in the
// provider's health. The row stays and the counter does not move, since it counts successful
// revalidations.
TEST_F(ContentRepositoryTest, FailedRevalidationMarksTheScopeDownAndKeepsTheStaleCopy)
{
    EXPECT_EQ(runTask(repo().liveCategories()).size(), 4);
    ASSERT_TRUE(waitStored(QStringLiteral("12::v4::live_categories")));
    ageBy(ContentRepository::defaultListTtl * 2);
    m_panel.setFault(XtreamPanel::anyAction, PanelFault::serverError(502));
    const int revalidatedBefore = ContentRepository::revalidated().value();

    ContentRepository &r = repo();
    EXPECT_EQ(runTask(r.liveCategories()).size(), 4);
    ASSERT_TRUE(waitUntil([&] { return ProviderHealth::isDown(QStringLiteral("12")); }));
    // The scope being down does not prove that the revalidation has ended, so its key must be gone
    // before the counter is judged.
    ASSERT_TRUE(waitUntil([&] { return m_api->guard()->revalidating().isEmpty(); }));
    EXPECT_EQ(ContentRepository::revalidated().value(), revalidatedBefore);
    EXPECT_TRUE(stored(QStringLiteral("12::v4::live_categories")));
}

TEST_F(ContentRepositoryTest, WalkerWithOnlyAStaleCopyFetchesInsteadOfRevalidating)
{
    EXPECT_EQ(runTask(repo().series()).size(), 12);
    ASSERT_TRUE(waitStored(QStringLiteral("12::v4::series:all")));
    ageBy(ContentRepository::defaultListTtl + 1s);
    const int revalidatedBefore = ContentRepository::revalidated().value();

    // The same stale row would satisfy an ordinary call. With revalidate off the caller waits for
    // a real fetch, which makes the second request.
    const QList<Series> fetched = runTask(repo().series(std::nullopt, ListOptions{.revalidate = false}));
    EXPECT_EQ(fetched.size(), 12);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_series")), 2);
    // Gives a background revalidation the chance to appear, so that the unchanged counts mean
    // something.
    spin(300);
    EXPECT_EQ(ContentRepository::revalidated().value(), revalidatedBefore);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_series")), 2);
}

TEST_F(ContentRepositoryTest, SavedOnlyNeverAsksTheProvider)
{
    ContentRepository &r = repo();
    // With nothing saved the answer is an empty list, not an error and not a fetch.
    EXPECT_TRUE(runTask(r.liveStreams(std::nullopt, ListOptions{.savedOnly = true})).isEmpty());
    EXPECT_EQ(m_panel.requestCount(), 0);

    EXPECT_EQ(runTask(repo().liveStreams()).size(), 40);
    ASSERT_TRUE(waitStored(QStringLiteral("12::v4::live_streams:all")));
    ageBy(std::chrono::hours(24 * 30));
    // Any age will do, from the table and then from memory.
    ContentRepository &fresh = repo();
    EXPECT_EQ(runTask(fresh.liveStreams(std::nullopt, ListOptions{.savedOnly = true})).size(), 40);
    EXPECT_EQ(runTask(fresh.liveStreams(std::nullopt, ListOptions{.savedOnly = true})).size(), 40);
    // The single request is the ordinary call that filled the table; the savedOnly calls added
    // none.
    EXPECT_EQ(m_panel.requestCount(), 1);
}

// A stale list is still answered when the host has too much background work waiting, but its
// revalidation is dropped and counted as skipped.
TEST_F(ContentRepositoryTest, RevalidationIsSkippedWhileTheHostsBackgroundQueueIsLong)
{
    EXPECT_EQ(runTask(repo().vodCategories()).size(), 4);
    ASSERT_TRUE(waitStored(QStringLiteral("12::v4::vod_categories")));
    ageBy(ContentRepository::defaultListTtl + 1s);

    auto guard = m_api->guard();
    // The loop runs to the limit inclusive, so the queue ends at maxQueuedForRevalidation + 1, the
    // first length that is too long.
    for (int i = 0; i <= ContentRepository::maxQueuedForRevalidation; ++i)
        guard->budget().raiseQueued();
    const int skipped = guard->skippedRevalidations();
    EXPECT_EQ(runTask(repo().vodCategories()).size(), 4);
    EXPECT_EQ(guard->skippedRevalidations(), skipped + 1);
    EXPECT_TRUE(guard->revalidating().isEmpty());
    spin(400);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_categories")), 1);
    // Takes back exactly as many as were raised, leaving the guard's budget as it was.
    for (int i = 0; i <= ContentRepository::maxQueuedForRevalidation; ++i)
        guard->budget().lowerQueued();
}

// A user call must not inherit the fate of a background fetch of the same list. The background
// call is started first, so the user call could have joined it, and would then have failed with
// the pause.
TEST_F(ContentRepositoryTest, AUserCallBehindAPausedBackgroundFetchFetchesByItself)
{
    ContentRepository &r = repo();
    // Kept apart from the user call because awaiting these is expected to throw.
    std::vector<QCoro::Task<QList<LiveChannel>>> background;
    background.push_back(r.liveStreams(std::nullopt, ListOptions{.priority = FetchPriority::background}));
    std::vector<QCoro::Task<QList<LiveChannel>>> user;
    user.push_back(r.liveStreams());
    background.push_back(r.liveStreams(std::nullopt, ListOptions{.priority = FetchPriority::background}));
    // Background work for the line stops before the background pump's first pass.
    m_api->guard()->markLineRefused(m_api->username(), 403);

    EXPECT_EQ(runTask(awaitAll(&user)).front().size(), 40);
    try {
        runTask(awaitAll(&background));
        ADD_FAILURE() << "expected the background pause";
    } catch (const ProviderPausedException &e) {
        EXPECT_EQ(e.block(), GuardBlock::lineRefused);
        EXPECT_EQ(e.message(), QStringLiteral("Provider refused this line — background work paused"));
    }
    // The user's own request; the two background calls were stopped before sending one.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), 1);
}

TEST_F(ContentRepositoryTest, AListOverTheStoreCapIsServedButLeavesNoRow)
{
    XtreamCatalogue huge;
    // One channel over the cap, the smallest list that is served without being stored.
    huge.liveChannels = int(ContentRepository::maxStoredChannels) + 1;
    m_panel.setCatalogue(huge);

    ContentRepository &r = repo();
    // Given a longer wait than the default because the list is so large.
    const QList<LiveChannel> channels = runTask(r.liveStreams(), 120s);
    EXPECT_EQ(channels.size(), 60'001);
    // Remembered: the next ask is answered from memory.
    EXPECT_EQ(runTask(r.liveStreams()).size(), 60'001);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), 1);

    // A later store has landed, so a store of the big list would have too.
    runTask(r.liveCategories());
    ASSERT_TRUE(waitStored(QStringLiteral("12::v4::live_categories")));
    EXPECT_FALSE(stored(QStringLiteral("12::v4::live_streams:all")));

    // After a restart it is fetched again.
    EXPECT_EQ(runTask(repo().liveStreams(), 120s).size(), 60'001);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), 2);
}

TEST_F(ContentRepositoryTest, AnEmptyAnswerIsReturnedButNeitherRememberedNorStored)
{
    ContentRepository &r = repo();
    EXPECT_EQ(runTask(r.liveStreams(QStringLiteral("999"))).size(), 0);
    EXPECT_EQ(runTask(r.liveStreams(QStringLiteral("999"))).size(), 0);
    // Both calls reached the panel, so the empty answer was not remembered. Keeping it would hide
    // channels that the panel adds later.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), 2);
    // Serves as a marker in the order of stores: once this row is there, a row for the empty list
    // would be there too.
    runTask(r.liveCategories());
    ASSERT_TRUE(waitStored(QStringLiteral("12::v4::live_categories")));
    EXPECT_FALSE(stored(QStringLiteral("12::v4::live_streams:999")));
}

// Memory holds listMemoryCap lists and drops the one that was put in first. One list more than the
// cap is loaded, so list 0 is gone and list 1 is the oldest left.
TEST_F(ContentRepositoryTest, TheTwentyFifthListPushesTheFirstOutOfMemory)
{
    XtreamCatalogue many;
    many.liveCategories = ContentRepository::listMemoryCap + 1;
    // Two channels per category, so an answer from memory has 2 entries while the marker row has
    // 1.
    many.liveChannels = 2 * many.liveCategories;
    m_panel.setCatalogue(many);
    ContentRepository &r = repo();
    for (int i = 0; i < many.liveCategories; ++i)
        ASSERT_EQ(runTask(r.liveStreams(XtreamCatalogue::liveCategoryId(i))).size(), 2);
    // The rows must have landed before they are replaced below, or a late store would overwrite
    // the marker.
    for (int i = 0; i < many.liveCategories; ++i)
        ASSERT_TRUE(waitStored(r.scoped(QStringLiteral("live_streams:") + XtreamCatalogue::liveCategoryId(i))));

    // Rows that differ from what memory holds show where an answer came from.
    const QString marker = QStringLiteral(R"([{"stream_id":"1","name":"from the table"}])");
    for (int i : {0, 1})
        runTask(m_db->putCache(r.scoped(QStringLiteral("live_streams:") + XtreamCatalogue::liveCategoryId(i)), marker));

    // The second list is still remembered; the first was pushed out and comes from the table
    // (becoming the newest, which in turn pushes the second out).
    EXPECT_EQ(runTask(r.liveStreams(XtreamCatalogue::liveCategoryId(1))).size(), 2);
    EXPECT_EQ(namesOf(runTask(r.liveStreams(XtreamCatalogue::liveCategoryId(0)))), QStringList{QStringLiteral("from the table")});
    // List 1 was read just before list 0 came back, yet it is the one pushed out: reading a list
    // does not renew its place, only putting it in does.
    EXPECT_EQ(namesOf(runTask(r.liveStreams(XtreamCatalogue::liveCategoryId(1)))), QStringList{QStringLiteral("from the table")});
    // One request per list from the first loop; the later answers came from memory or the table.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), many.liveCategories);
}

TEST_F(ContentRepositoryTest, SeriesDetailsComeBackFromTheirStoredFormAndFallBackWhenTheProviderFails)
{
    const QString id = XtreamCatalogue::seriesId(2); // episodes sent as lists of seasons
    ContentRepository &r = repo();
    const Series series = runTask(r.seriesInfo(id, FetchPriority::detail));
    const auto row = stored(QStringLiteral("12::v4::series_info:") + id);
    ASSERT_TRUE(row); // waited for before the answer
    // Reads the row back through the same parser as a later call would, so a field lost in the
    // stored form shows as a difference.
    const Series fromRow = Series::fromInfo(QJsonDocument::fromJson(row->toUtf8()).object(), id);
    EXPECT_EQ(series.seriesId(), id);
    EXPECT_EQ(series.name(), fromRow.name());
    EXPECT_EQ(series.seasons(), fromRow.seasons());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(series.seasons(), (QList<qint64>{1, 2}));
    EXPECT_EQ(series.episodes().value(2).size(), 3);
    EXPECT_FALSE(series.tmdb());

    // Fresh in the table: no second request.
    EXPECT_EQ(runTask(repo().seriesInfo(id)).name(), series.name());
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_series_info")), 1);

    // Old and the provider down: the stored details, of any age.
    ageBy(ContentRepository::defaultListTtl * 100);
    m_panel.setFault(QStringLiteral("get_series_info"), PanelFault::status(404));
    EXPECT_EQ(runTask(repo().seriesInfo(id)).episodes().value(1).size(), 3);
    // The first fetch and one failed attempt: a 404 is not retried, unlike the 503 above.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_series_info")), 2);

    try {
        // This series has no stored details, so the refusal cannot be covered by a row.
        runTask(r.seriesInfo(XtreamCatalogue::seriesId(3)));
        ADD_FAILURE() << "expected the provider's refusal";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.kind(), XtreamErrorKind::refused);
        EXPECT_EQ(e.message(), QStringLiteral("Provider refused the line (HTTP 404)"));
    }
}

TEST_F(ContentRepositoryTest, FilmDetailsAreTheFetchedFilmAndAreStored)
{
    const QString id = XtreamCatalogue::movieId(4);
    ContentRepository &r = repo();
    const Movie film = runTask(r.vodInfo(id, FetchPriority::detail));
    EXPECT_EQ(film.name(), XtreamCatalogue::movieName(4));
    const auto row = stored(QStringLiteral("12::v4::vod_info:") + id);
    ASSERT_TRUE(row);
    // The row is exactly the film's own cache form, so whatever toInfoCacheJson leaves out is lost
    // after a restart.
    EXPECT_EQ(QString::fromUtf8(film.toInfoCacheJson()), *row);
    EXPECT_EQ(runTask(repo().vodInfo(id)).plot(), film.plot());
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), 1);
}

TEST_F(ContentRepositoryTest, LargeStoredPayloadsAreDecodedOffTheUiThread)
{
    // The decision point: a payload of exactly the limit is decoded at once, one more
    // character goes to a worker. With every worker of the pool held, only the inline decode
    // can finish.
    const QString head = QStringLiteral(R"([{"n":")");
    const QString tail = QStringLiteral(R"("}])");
    for (const qsizetype size : {ContentRepository::inlineDecodeLimit, ContentRepository::inlineDecodeLimit + 1}) {
        // Fills the gap with x so that the whole text has the wanted length: head takes 7
        // characters and tail 3, so a size of 100 would need 90.
        const QString payload = head + QString(size - head.size() - tail.size(), u'x') + tail;
        ASSERT_EQ(payload.size(), size);
        PoolHold hold;
        auto task = ContentRepository::decodeList(payload);
        // Lets the event loop turn, so that a result from a worker would have arrived had one been
        // free.
        spin(50);
        EXPECT_EQ(task.isReady(), size == ContentRepository::inlineDecodeLimit) << size;
        // Must come before the task is awaited, since the larger payload is queued behind the held
        // threads and could not finish.
        hold.release();
        const auto decoded = runTask(std::move(task));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), 1);
    }
    // Valid JSON that is not an array and text that is not JSON both give no value, which differs
    // from an empty list.
    EXPECT_FALSE(runTask(ContentRepository::decodeList(QStringLiteral("{\"not\":\"a list\"}"))));
    EXPECT_FALSE(runTask(ContentRepository::decodeList(QStringLiteral("[broken"))));

    // A stored list of the largest storable size is read back whole by a new repository, with no
    // second request. How long the UI loop stalls meanwhile is the live_lists benchmark's figure.
    XtreamCatalogue big;
    big.liveChannels = int(ContentRepository::maxStoredChannels);
    m_panel.setCatalogue(big);
    EXPECT_EQ(runTask(repo().liveStreams(), 120s).size(), 60'000);
    ASSERT_TRUE(waitStored(QStringLiteral("12::v4::live_streams:all")));
    ContentRepository &fresh = repo();
    EXPECT_EQ(runTask(fresh.liveStreams(), 120s).size(), 60'000);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), 1);
}

TEST_F(ContentRepositoryTest, ASlowFetchIsLogged)
{
    LogCapture log;
    m_panel.queueFaults(QStringLiteral("get_vod_categories"), {PanelFault::stall(1600)});
    // Uses the system clock in place of the one the tests move by hand, so that the panel's stall
    // of 1600 ms counts as elapsed time.
    EXPECT_EQ(runTask(repo(QStringLiteral("12"), &systemClock()).vodCategories()).size(), 4);
    // Just the start and the end of the line are compared, because the timings between them vary
    // from run to run.
    const QStringList lines = log.matching(QStringLiteral("FETCH SLOW 12::v4::vod_categories: queued "));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().endsWith(QStringLiteral(" 4 items, priority=user"))) << lines.front().toStdString();
}

TEST_F(ContentRepositoryTest, ProviderStateFollowsTheHostsGovernor)
{
    ContentRepository &r = repo();
    EXPECT_FALSE(r.providerNotAnswering());
    EXPECT_FALSE(r.backgroundPause());
    EXPECT_EQ(r.backgroundResumeIn(), 0us);

    auto guard = m_api->guard();
    guard->slowDown(std::chrono::seconds(90));
    EXPECT_TRUE(r.providerNotAnswering());
    ASSERT_TRUE(r.backgroundPause());
    EXPECT_EQ(r.backgroundPause()->block(), GuardBlock::slowDown);
    // Compared with 80 s rather than 90 s, to leave room for time passing since the slowdown
    // began.
    EXPECT_GT(r.backgroundResumeIn(), 80s);
    // A good answer ends the slowdown at once, without waiting for the 90 s to run out.
    guard->answeredOk(m_api->username());
    EXPECT_FALSE(r.providerNotAnswering());

    // Two unanswered requests in a row are enough for the breaker to report the provider as not
    // answering, and one answer below clears it.
    guard->breaker().recordNoAnswer(guard->now(), false);
    guard->breaker().recordNoAnswer(guard->now(), false);
    EXPECT_TRUE(r.providerNotAnswering());
    guard->breaker().recordAnswer();
    EXPECT_FALSE(r.providerNotAnswering());
}

TEST_F(ContentRepositoryTest, ADroppedRepositorySendsNothingMore)
{
    // Built by hand rather than through the fixture, so that the test can destroy it while a call
    // is pending.
    auto owned = std::make_unique<ContentRepository>(m_api, *m_db, QStringLiteral("12"),
                                                     ContentRepository::Options{ContentRepository::defaultListTtl, &m_clock});
    std::vector<QCoro::Task<QList<Category>>> tasks;
    tasks.push_back(owned->liveCategories());
    // The task outlives its repository, so the coroutine must not touch the destroyed object when
    // it resumes. The client is closed before the event loop runs again, and the waiting call ends
    // with a network error without reaching the panel.
    owned.reset();
    m_api->dispose();
    try {
        runTask(awaitAll(&tasks));
        ADD_FAILURE() << "expected the closed-client error";
    } catch (const XtreamException &e) {
        EXPECT_EQ(e.kind(), XtreamErrorKind::network);
    }
    EXPECT_EQ(m_panel.requestCount(), 0);
}

} // namespace
