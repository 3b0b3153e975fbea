/*
 * Drives the search index maintainer through whole sweeps, pauses and playlist changes, and judges
 * it almost entirely by the log lines it writes. A typical test adds playlist rows, waits until
 * they are visible, starts the maintainer through a watching view and then moves the fake clock on
 * to let timers fire. Background work also needs the event loop, so each clock step is followed by
 * a short spin or a wait for a condition. Counts come from the collected log, so clearing it
 * between steps starts them again at zero.
 */
#include "state/search/search_index_fixture.h"

#include "core/reactive/view_ref.h"
#include "data/sources/xtream_errors.h"
#include "state/cross_device_sync.h"

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// Which playlist ids the test's repository holder refuses as the provider would.
inline QSet<QString> *g_refusedIds = nullptr;

class SearchIndexMaintainerTest : public SearchIndexTest
{
protected:
    // The watch was made on the test's container, so it is released before the base class takes
    // its own state down. The refused set lives in a test body, and a null pointer makes the
    // override refuse nothing in the next test.
    void TearDown() override
    {
        m_watch.reset();
        g_refusedIds = nullptr;
        SearchIndexTest::TearDown();
    }

    // The flag is read when the overrides are gathered, so a test that sets it must build a new
    // container afterwards.
    std::vector<Override> searchExtraOverrides() override
    {
        if (!m_refusing)
            return {};
        // The co_return makes this a coroutine, so the exception reaches whoever awaits the task,
        // not the code that creates it. Ids that are not refused get a null repository, which the
        // sweep logs as skipped.
        return {contentRepoForPlaylistProvider.overrideWith([](Ref, QString id) -> QCoro::Task<std::shared_ptr<ContentRepository>> {
            if (g_refusedIds && g_refusedIds->contains(id))
                throw XtreamException(XtreamErrorKind::refused, QStringLiteral("Provider refused this line"));
            co_return std::shared_ptr<ContentRepository>();
        })};
    }

    // Starts the maintainer as the root view does and waits for the first sweep to finish.
    void startMaintainer(int sweeps = 1)
    {
        m_watch = std::make_unique<ViewRef>(c());
        m_watch->bind([this] { m_watch->watch(searchIndexMaintainerProvider); });
        // The count covers every finished sweep in the log, not just new ones. A failed ASSERT
        // here leaves this helper only; the calling test carries on.
        ASSERT_TRUE(waitUntil([&] { return logCount(QStringLiteral("SEARCHINDEX sweep finished")) >= sweeps; }));
    }
    int sweepsStarted() const { return logCount(QStringLiteral("SEARCHINDEX sweep starting")); }
    // Playlists without a login: they have no catalogue, so each sweep visit logs at once.
    QStringList skippedOrder() const
    {
        // The id is the second word of the line: "SEARCHINDEX A — no catalogue repo…" gives "A".
        // This relies on test ids that contain no space.
        QStringList out;
        for (const QString &line : m_log)
            if (line.endsWith(QStringLiteral("— no catalogue repo (m3u?), skipping")))
                out.append(line.section(u' ', 1, 1));
        return out;
    }

    bool m_refusing = false;
    std::unique_ptr<ViewRef> m_watch;
};

TEST_F(SearchIndexMaintainerTest, SweepsTheActivePlaylistFirst)
{
    addRow(QStringLiteral("B"), false, 0);
    addRow(QStringLiteral("A"), true, 1);
    addRow(QStringLiteral("C"), false, 2);
    waitForPlaylists(3);
    startMaintainer();
    // A is added second but is active, so it comes before B; B and C keep their own order behind
    // it.
    EXPECT_EQ(skippedOrder(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(logCount(QStringLiteral("sweep starting — 3 playlist(s)")), 1);
    EXPECT_EQ(logCount(QStringLiteral("SEARCHINDEX repaired: cleared 3 index(es)")), 1);
    EXPECT_EQ(m_prefs->getBool(kSearchIndexRepairKey), true);
}

// The maintainer is bound by hand because startMaintainer would wait for a sweep that never comes
// without a playlist. Even an explicit resume must leave no line, not so much as the one about
// pausing.
TEST_F(SearchIndexMaintainerTest, NoPlaylistRunsNothing)
{
    m_watch = std::make_unique<ViewRef>(c());
    m_watch->bind([this] { m_watch->watch(searchIndexMaintainerProvider); });
    spin(100);
    m_fake.advance(200s);
    spin(50);
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_EQ(m_fake.pendingSleeps(), 0);
    resumeIndexAfter(0s);
    EXPECT_TRUE(m_log.isEmpty());
}

TEST_F(SearchIndexMaintainerTest, ResumeTimerKeepsTheEarliestRestart)
{
    addRow(QStringLiteral("A"), true, 0);
    waitForPlaylists(1);
    startMaintainer();
    int sweeps = sweepsStarted();

    struct Step
    {
        std::chrono::seconds firstWait;
        std::optional<std::chrono::seconds> secondWait;
        std::chrono::seconds restartsAfter;
        const char *logged;
    };
    // The waits fit the requested pause plus 30 s with a floor of 60 s: 10 + 30 = 40 becomes 60,
    // and 300 + 30 = 330. The log gives whole minutes, so 330 s reads as 5m.
    const Step steps[] = {
        {10s, {}, 60s, "SEARCHINDEX paused — carrying on in 1m"},
        {300s, {}, 330s, "SEARCHINDEX paused — carrying on in 5m"},
        {300s, 10s, 60s, nullptr},  // an earlier pause replaces the timer
        {10s, 300s, 60s, nullptr},  // a later one does not
    };
    for (const Step &step : steps) {
        m_log.clear();
        resumeIndexAfter(step.firstWait);
        if (step.secondWait)
            resumeIndexAfter(*step.secondWait);
        if (step.logged) {
            EXPECT_EQ(logCount(QString::fromUtf8(step.logged)), 1);
        }
        // Stopping one second short, at 59 s or 329 s, shows that the restart isn't early; the
        // last second then has to set it off.
        m_fake.advance(step.restartsAfter - 1s);
        spin(20);
        EXPECT_EQ(sweepsStarted(), 0) << step.restartsAfter.count();
        m_fake.advance(1s);
        ASSERT_TRUE(waitUntil([&] { return logCount(QStringLiteral("SEARCHINDEX sweep finished")) == 1; }));
        EXPECT_EQ(sweepsStarted(), 1) << step.restartsAfter.count();
        // Nothing else was left pending.
        m_fake.advance(400s);
        // In the two-pause rows, 60 + 400 s lies well past the 330 s of the longer pause, so a
        // timer that had survived would show up as a second sweep.
        spin(20);
        EXPECT_EQ(sweepsStarted(), 1) << step.restartsAfter.count();
        ++sweeps;
    }
}

TEST_F(SearchIndexMaintainerTest, TenOnDemandCallsStartOneTask)
{
    addPanel();
    waitForPlaylists(1);
    for (int i = 0; i < 10; ++i)
        ensureSearchIndexFor(ref(), QStringLiteral("p"));
    ASSERT_TRUE(waitUntil([&] { return m_fake.pendingSleeps() == 1; }));
    // The wait above can end as soon as the first call sleeps. The extra spin gives the other nine
    // time to add sleeps of their own before the count is taken again.
    spin(50);
    EXPECT_EQ(m_fake.pendingSleeps(), 1);
    m_fake.advance(8s);
    // The stamp is awaited rather than the log line, because "building" is logged when the work
    // begins and the checks below need its result.
    ASSERT_TRUE(waitUntil([&] { return cached(SearchIndexKeys::ensured(QStringLiteral("p"))).value_or(QString()) != QString(); }));
    EXPECT_EQ(logCount(QStringLiteral("SEARCHINDEX p building")), 1);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), 1);
    EXPECT_TRUE(runTask(searchIndexReady(database(), QStringLiteral("p"))));

    // Stamped within 12 h: a further call does nothing.
    m_log.clear();
    ensureSearchIndexFor(ref(), QStringLiteral("p"));
    spin(100);
    // 10 s is longer than the 8 s that released the first task, so a second task would have had
    // time to log or ask the panel. The panel's request count isn't cleared with the log and so
    // stays at 1.
    m_fake.advance(10s);
    spin(50);
    EXPECT_TRUE(m_log.isEmpty());
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), 1);
}

TEST_F(SearchIndexMaintainerTest, RefusedLineIsLoggedOnceAndNeverRetried)
{
    m_refusing = true;
    // SetUp has already built a container without the refusing override, so it is replaced before
    // any playlist is added.
    m_container->dispose();
    m_container = makeContainer();
    QSet<QString> refused{QStringLiteral("R")};
    g_refusedIds = &refused;
    addRow(QStringLiteral("R"), true, 0);
    addRow(QStringLiteral("S"), false, 1);
    waitForPlaylists(2);
    startMaintainer();
    EXPECT_EQ(logCount(QStringLiteral("SEARCHINDEX R REFUSED by the provider — not retrying")), 1);
    // "retrying" is also part of "not retrying", so equal counts mean that no line announces a
    // retry.
    EXPECT_EQ(logCount(QStringLiteral("retrying")), logCount(QStringLiteral("not retrying")));

    resumeIndexAfter(0s);
    m_fake.advance(60s);
    ASSERT_TRUE(waitUntil([&] { return logCount(QStringLiteral("SEARCHINDEX sweep finished")) == 2; }));
    EXPECT_EQ(logCount(QStringLiteral("REFUSED")), 1);
    // S is visited in both sweeps and R in neither list: its refusal is logged once, and the
    // second sweep passes over it silently.
    EXPECT_EQ(skippedOrder(), (QStringList{QStringLiteral("S"), QStringLiteral("S")}));
}

TEST_F(SearchIndexMaintainerTest, SyncChangeAfterFiveReRunsInvalidatesOnce)
{
    addRow(QStringLiteral("A"), true, 0);
    addRow(QStringLiteral("B"), false, 1);
    waitForPlaylists(2);
    startMaintainer();
    for (int i = 0; i < 5; ++i) {
        // A starts out active, so the order B, A, B, A, B makes each step a real change. With the
        // first sweep already counted, step i brings the total to i + 2, ending at 6.
        const QString next = i % 2 == 0 ? QStringLiteral("B") : QStringLiteral("A");
        runTask(db().setActivePlaylist(next));
        ASSERT_TRUE(waitUntil([&] { return sweepsStarted() == i + 2; }));
    }
    m_fake.advance(40s);
    spin(50);
    // Six runs have started by now. If the earlier ones had kept their listeners, this single
    // notification would be counted more than once.
    c().read(crossDeviceSyncProvider)->changed().notify();
    spin(20);
    EXPECT_EQ(searchIndexSyncInvalidationRuns(), 1);

    // Another re-run drops its listener with it and sets up its own after 40 s.
    runTask(db().setActivePlaylist(QStringLiteral("A")));
    ASSERT_TRUE(waitUntil([&] { return sweepsStarted() == 7; }));
    // This falls between the two listeners: the old one went with the re-run and the new one has
    // not had its 40 s, so the total stays at 1 until the notification after the advance.
    c().read(crossDeviceSyncProvider)->changed().notify();
    spin(20);
    EXPECT_EQ(searchIndexSyncInvalidationRuns(), 1);
    m_fake.advance(40s);
    spin(50);
    c().read(crossDeviceSyncProvider)->changed().notify();
    spin(20);
    EXPECT_EQ(searchIndexSyncInvalidationRuns(), 2);
}

} // namespace
} // namespace zv::test
