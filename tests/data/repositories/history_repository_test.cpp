/*
 * Pins down when a viewing counts as completed and which progress reports reach the history table.
 * The first test calls the completion rule alone. The fixture's tests record progress under a fake
 * clock and read the rows back, including the profile they land under and how a watched list
 * follows a write.
 */
#include "data/repositories/history_repository.h"

#include "core/async/clock.h"
#include "data/db_test_util.h"

using namespace zv;
using namespace zv::test;

TEST(HistoryCompletion, Thresholds)
{
    struct Case
    {
        qint64 position;
        std::optional<qint64> duration;
        bool completed;
    };
    // A viewing is complete from 98 per cent on: 3528 of 3600 is exactly that, and 3527 falls
    // short. A longer item is also complete with 60 seconds left, so 61 of 121 counts and 60 of
    // 121 does not. 40 of 100 leaves 60 seconds too but is not complete, so that second rule
    // spares short items. A missing, zero or negative duration gives false.
    const QList<Case> cases{
        {500, std::nullopt, false}, {500, 0, false},    {3540, 3600, true}, {3527, 3600, false}, {3528, 3600, true},
        {97, 100, false},           {98, 100, true},     {40, 100, false},   {61, 121, true},     {60, 121, false},
        {3600, -5, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HistoryRepository::isCompleted(c.position, c.duration), c.completed)
            << c.position << "/" << c.duration.value_or(-1);
}

class HistoryRepositoryTest : public DbTest
{
protected:
    std::optional<WatchHistoryData> stored(const char *type, const char *id)
    {
        // Looks under the default profile and playlist p, so a row saved for another profile comes
        // back as nothing.
        return runTask(db().historyFor(QStringLiteral("default"), QString::fromLatin1(type), QString::fromLatin1(id), QStringLiteral("p")));
    }

    FakeClock clock{50'000};
    HistoryRepository repo{db(&clock), cachingProfileResolver(db())};
};

TEST_F(HistoryRepositoryTest, RecordProgressStoresByTheRules)
{
    runTask(repo.recordProgress("m", "movie", "p", 29));
    EXPECT_FALSE(stored("movie", "m"));
    runTask(repo.recordProgress("m", "movie", "p", 0, {.completed = true}));
    EXPECT_FALSE(stored("movie", "m"));
    // A film gets its row at 30 seconds; 29 left none, and neither did 0 with the completed flag
    // set. The channel below is stored at 0.
    runTask(repo.recordProgress("m", "movie", "p", 30, {.title = QStringLiteral("Film")}));
    ASSERT_TRUE(stored("movie", "m"));
    EXPECT_FALSE(stored("movie", "m")->completed);

    runTask(repo.recordProgress("c", "channel", "p", 0));
    EXPECT_EQ(stored("channel", "c")->positionSeconds, 0);
    EXPECT_FALSE(stored("channel", "c")->completed);

    clock.advanceMs(1000);
    runTask(repo.recordProgress("m", "movie", "p", 100, {.durationSeconds = 100, .completed = true}));
    auto m = *stored("movie", "m");
    EXPECT_TRUE(m.completed);
    EXPECT_EQ(m.title, QStringLiteral("Film")); // absent fields are not written
    EXPECT_EQ(m.watchedAt, 51'000);
    // Position 5 of 100 overwrites the finished row, so a film started again is no longer marked
    // as completed.
    runTask(repo.recordProgress("m", "movie", "p", 5, {.durationSeconds = 100, .title = QStringLiteral("New")}));
    m = *stored("movie", "m");
    EXPECT_FALSE(m.completed);
    EXPECT_EQ(m.title, QStringLiteral("New"));
    runTask(repo.recordProgress("z", "movie", "p", 500, {.durationSeconds = 0}));
    EXPECT_FALSE(stored("movie", "z")->completed);

    // The history resolver reads the current profile once and keeps it.
    runTask(db().updateSettings({.currentProfileId = OptText(QStringLiteral("kid"))}));
    // The calls above already made the resolver settle on default, so this row lands there
    // although the setting now says kid, and stored() finds it.
    runTask(repo.recordProgress("k", "movie", "p", 40));
    EXPECT_TRUE(stored("movie", "k"));
    EXPECT_EQ(runTask(liveProfileResolver(db())()), QStringLiteral("kid"));
    runTask(db().updateSettings({.currentProfileId = OptText()}));
    EXPECT_EQ(runTask(liveProfileResolver(db())()), QStringLiteral("default"));
}

TEST_F(HistoryRepositoryTest, WatchRecentFollowsWrites)
{
    Recorder<QList<WatchHistoryData>> rec;
    rec.listen(repo.watchRecent());
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_TRUE(rec.values[0].isEmpty());
    runTask(repo.recordProgress("c", "channel", "p", 0));
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.values[1].size(), 1);
    EXPECT_EQ(runTask(repo.recent(10)).size(), 1);
    // The one row is a channel, and this list is for films and the like.
    EXPECT_TRUE(runTask(repo.continueWatchingVod()).isEmpty());
}
