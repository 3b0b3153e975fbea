#include "features/settings/clear_history_flow.h"

#include "../../state/app_scope_fixture.h"

#include "core/async/ready_latch.h"
#include "data/database/sql_connection.h"

#include <algorithm>

namespace zv::test {
namespace {

// The playlist defaults to p1, the one addHistory writes, so a remote row counts as the same item
// as a local one unless a test names another playlist.
RemoteHistoryRow remote(const QString &type, const QString &id, const QString &playlist = QStringLiteral("p1"))
{
    RemoteHistoryRow row;
    row.contentType = type;
    row.contentId = id;
    row.playlistId = playlist;
    return row;
}

TEST(OtherRoomsHistoryRemovals, TakesMatchingRowsOnceAndNeverOnesWithoutAnId)
{
    const QList<HistoryRemoval> collected{{QStringLiteral("movie"), QStringLiteral("m1"), QStringLiteral("p1"), std::nullopt}};
    const QList<RemoteHistoryRow> rows{remote(QStringLiteral("movie"), QStringLiteral("m1")), // already local
                                       remote(QStringLiteral("movie"), QStringLiteral("m2")),
                                       remote(QStringLiteral("movie"), QStringLiteral("m2")), // twice from the service
                                       remote(QStringLiteral("movie"), QStringLiteral("m2"), QStringLiteral("p2")),
                                       remote(QStringLiteral("series"), QString()),
                                       remote(QStringLiteral("channel"), QStringLiteral("c1"))};

    // Of the six rows two survive. m1 is already collected, the second m2 of p1 repeats the first,
    // the series has no id, and the channel is not of the kind asked for. m2 of p2 stays because
    // the playlist is part of what makes a row distinct. Results keep the order of the input.
    const QList<HistoryRemoval> vod = otherRoomsHistoryRemovals(rows, false, collected, true);
    const QList<HistoryRemoval> wanted{{QStringLiteral("movie"), QStringLiteral("m2"), QStringLiteral("p1"), std::nullopt},
                                       {QStringLiteral("movie"), QStringLiteral("m2"), QStringLiteral("p2"), std::nullopt}};
    EXPECT_EQ(vod, wanted);
    // With the two flags swapped just the channel row qualifies, and the movie already collected
    // has no bearing on it.
    const QList<HistoryRemoval> live = otherRoomsHistoryRemovals(rows, true, collected, false);
    EXPECT_EQ(live, (QList<HistoryRemoval>{{QStringLiteral("channel"), QStringLiteral("c1"), QStringLiteral("p1"), std::nullopt}}));
}

class ClearHistoryTest : public AppScopeTest
{
protected:
    // The controller takes no options of its own, so the recording removal and the fake clock have
    // to reach it through the provider.
    std::vector<Override> extraOverrides() override
    {
        return {crossDeviceHistoryProvider.overrideWith([this](Ref) { return remoteRows(); }),
                historyClearingProvider.overrideWithValue(recording())};
    }
    // A member coroutine keeps `this` in its frame; a capturing lambda's would be gone on resume.
    QCoro::Task<QList<RemoteHistoryRow>> remoteRows()
    {
        // While held, the fetch stays suspended until the latch opens. m_remote is read after the
        // wait, so it is the list as it stands then that gets returned.
        if (m_holdRemote)
            co_await m_remoteLatch.wait();
        co_return m_remote;
    }

    void addHistory(int count, const QString &type, int from = 0)
    {
        runTask(db().run([=](SqlConnection &conn) {
            // One transaction covers the whole batch, so 2500 rows cost a single commit. Ids are
            // the type plus a running number, movie0, movie1 and so on, which lets tests name a
            // row they expect.
            conn.transaction([&] {
                for (int i = from; i < from + count; ++i) {
                    conn.execute(QStringLiteral("INSERT INTO watch_history (profile_id, content_type, content_id, playlist_id, "
                                                "position_seconds, watched_at, completed, is_adult) "
                                                "VALUES ('default', ?, ?, 'p1', 10, ?, 0, 0)"),
                                 {type, type + QString::number(i), 1000 + i});
                }
            });
        }));
    }
    qint64 rowsOf(const QString &type)
    {
        qint64 n = 0;
        // The result is written through a reference to a local, which holds because runTask comes
        // back after the query has run. A count query yields one row even when nothing matches, so
        // front() has something to read.
        runTask(db().run([&](SqlConnection &conn) {
            n = conn.query(QStringLiteral("SELECT count(*) AS n FROM watch_history WHERE content_type = ?"), {type})
                    .front()
                    .value(QStringLiteral("n"))
                    .toLongLong();
        }));
        return n;
    }

    HistoryClearing recording()
    {
        HistoryClearing options;
        options.clock = &m_clock;
        // The callback keeps a pointer to the fixture and the options keep one to its clock, so
        // neither may be used after the test object is gone.
        options.remove = [this](ProviderContainer &ref, QList<HistoryRemoval> removals) {
            // Size and content are noted before the list is moved into the real removal, as the
            // list cannot be relied on afterwards.
            m_pages.append(int(removals.size()));
            m_handed.append(removals);
            return removeHistoryRows(ref, std::move(removals));
        };
        return options;
    }

    FakeClock m_clock;
    QList<RemoteHistoryRow> m_remote;
    bool m_holdRemote = false;
    ReadyLatch m_remoteLatch;
    // m_pages gets one number per call of the removal, while m_handed runs the rows of those calls
    // together into one list.
    QList<int> m_pages;
    QList<HistoryRemoval> m_handed;
};

TEST_F(ClearHistoryTest, EveryMatchingRowGoesIsCountedAndIsHandedOverInPages)
{
    addHistory(2500, QStringLiteral("movie"));
    addHistory(3, QStringLiteral("channel"));
    // As the settings page runs it: the count text is the page's.
    ClearHistoryController page;
    page.attach(c());
    QStringList said;
    // Connected before clear() is called, so the text cannot be emitted unheard.
    QObject::connect(&page, &ClearHistoryController::cleared, [&](const QString &text) { said.append(text); });
    page.clear(QStringLiteral("vod"));
    ASSERT_TRUE(waitUntil([&] { return !said.isEmpty(); }, 60s));
    EXPECT_EQ(said, QStringList{QStringLiteral("Cleared 2500 item(s)")});
    EXPECT_FALSE(page.running());
    // 2500 rows are cut into a page of 2000 and a rest of 500. The channels are not among them,
    // which the last check confirms in the table.
    EXPECT_EQ(m_pages, (QList<int>{2000, 500}));
    EXPECT_EQ(rowsOf(QStringLiteral("movie")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("channel")), 3);
}

TEST_F(ClearHistoryTest, AnOtherDevicesCopyOfALocalRowGoesOnce)
{
    addHistory(3, QStringLiteral("movie"));
    m_remote = {remote(QStringLiteral("movie"), QStringLiteral("movie1")), remote(QStringLiteral("series"), QStringLiteral("s9"))};

    // The count is three local movies plus s9, so 4; the remote movie1 adds nothing. The temporary
    // LifeGuard lives until the end of the full expression, and runTask finishes within it, so the
    // check holds for the whole run.
    EXPECT_EQ(runTask(clearWatchHistory(c(), QStringLiteral("vod"), LifeGuard().check(), recording())), 4);
    const auto handedOf = [&](const char *id) {
        return std::count_if(m_handed.cbegin(), m_handed.cend(),
                             [&](const HistoryRemoval &r) { return r.contentId == QLatin1String(id); });
    };
    EXPECT_EQ(handedOf("movie1"), 1);
    EXPECT_EQ(handedOf("s9"), 1);
    EXPECT_EQ(m_handed.size(), 4);
    EXPECT_EQ(rowsOf(QStringLiteral("movie")), 0);
}

TEST_F(ClearHistoryTest, EachChoiceClearsItsOwnKind)
{
    // An empty cleared stands for a choice that did not run at all, as "cancel" does, and differs
    // from a run that removed 0 rows.
    struct Case
    {
        const char *choice;
        qint64 channelsLeft, moviesLeft;
        std::optional<int> cleared;
    };
    for (const Case &c : {Case{"live", 0, 2, 1}, Case{"vod", 1, 0, 2}, Case{"both", 0, 0, 3}, Case{"cancel", 1, 2, std::nullopt}}) {
        // The cases share one database, so each starts by emptying the table and then gets one
        // channel and two movies again.
        runTask(db().run([](SqlConnection &conn) { conn.execute(QStringLiteral("DELETE FROM watch_history")); }));
        addHistory(1, QStringLiteral("channel"));
        addHistory(2, QStringLiteral("movie"));
        // The loop variable hides the fixture's c(), hence the explicit this.
        EXPECT_EQ(runTask(clearWatchHistory(this->c(), QString::fromLatin1(c.choice), LifeGuard().check(), recording())), c.cleared)
            << c.choice;
        EXPECT_EQ(rowsOf(QStringLiteral("channel")), c.channelsLeft) << c.choice;
        EXPECT_EQ(rowsOf(QStringLiteral("movie")), c.moviesLeft) << c.choice;
    }
}

TEST_F(ClearHistoryTest, AnEmptyHistoryStillReportsZero)
{
    // Expects a present 0 and not an empty optional, since the user did choose to clear and is to
    // be told the count.
    EXPECT_EQ(runTask(clearWatchHistory(c(), QStringLiteral("both"), LifeGuard().check(), recording())), 0);
}

TEST_F(ClearHistoryTest, ClosingThePageDuringTheRefreshClearsNothing)
{
    addHistory(4, QStringLiteral("movie"));
    m_holdRemote = true;
    auto page = std::make_unique<LifeGuard>();
    // The outer optional tells whether the task has finished, the inner one is its result. A
    // single optional could not separate "still running" from "ended without clearing".
    std::optional<std::optional<int>> outcome;
    // The lambda captures nothing and gets the task by value, so what the coroutine needs sits in
    // its own frame after the temporary lambda is gone. outcome is taken by reference and must
    // outlive it.
    [](auto task, auto &out) -> QCoro::Task<void> { out = co_await std::move(task); }(
        clearWatchHistory(c(), QStringLiteral("both"), page->check(), recording()), outcome);
    // A pending sleep on the fake clock shows that the flow has reached its timed wait for the
    // held remote rows.
    ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() > 0; }));
    // The guard goes before the clock moves. The flow therefore wakes from its wait to find the
    // page gone, and has to stop before it hands over a single page.
    page.reset();
    m_clock.advanceMs(2000);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_EQ(rowsOf(QStringLiteral("movie")), 4);
    EXPECT_TRUE(m_pages.isEmpty());
    // The remote fetch is still suspended at this point; opening the latch lets it finish while
    // the fixture it reads from exists.
    m_remoteLatch.open();
}

} // namespace
} // namespace zv::test
