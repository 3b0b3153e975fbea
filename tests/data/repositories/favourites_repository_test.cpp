/*
 * Checks how favourites are stored, ordered, toggled and removed on a test database. A fake clock
 * supplies the adding times that decide the order among rows of equal position, and a listener
 * counts the marks that writes leave for syncing. Removals are followed into the queue of pending
 * deletions, and the last two tests rewrite the order, once with success and once with the
 * database refusing a row.
 */
#include "data/repositories/favourites_repository.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "data/pending_deletions.h"
#include "data/db_test_util.h"

using namespace zv;
using namespace zv::test;

class FavouritesRepositoryTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        m_sync.setListener([this] { ++listenerCalls; });
    }
    FavouriteItem item(const char *id, const char *playlist = "p") const
    {
        // title and isAdult stay at their defaults, so adding such an item over a stored one
        // clears both.
        return {.contentType = QStringLiteral("movie"), .contentId = QString::fromLatin1(id), .playlistId = QString::fromLatin1(playlist)};
    }
    QStringList order()
    {
        QStringList out;
        for (const auto &f : runTask(repo.ordered(QStringLiteral("movie"))))
            out << f.contentId;
        return out;
    }

    void addOne(const FavouriteItem &f)
    {
        runTask(repo.add(f));
        // Items added one after another need different adding times, because they share position 0
        // and the time is then what orders them.
        clock.advanceMs(1);
    }

    FakeClock clock{10'000};
    PreferencesStore prefs{m_dir.filePath(QStringLiteral("prefs.json"))};
    PendingDeletions pending{prefs};
    // Arguments in braces are evaluated from left to right, so db(&clock) is called before db().
    // The members above must stay above: this line uses clock and pending, and pending uses prefs.
    FavouritesRepository repo{db(&clock), liveProfileResolver(db()), pending};
    int listenerCalls = 0;
};

TEST_F(FavouritesRepositoryTest, AddKeepsPositionAndRefreshesFields)
{
    auto first = item("a");
    first.title = QStringLiteral("Old title");
    first.isAdult = true;
    addOne(first);
    EXPECT_EQ(listenerCalls, 2); // the write's mark, then the user's
    addOne(item("b"));
    addOne(item("c"));
    // Saving gives a, b and c the positions 0, 1 and 2. The new d then gets position 0 as well,
    // but a was added at 10'000 and d at 10'053, so d lands between a and b.
    runTask(repo.saveOrder(runTask(repo.ordered(QStringLiteral("movie")))));
    clock.advanceMs(50);
    runTask(repo.add(item("d")));
    // New rows sit at position 0 and sort by adding time there.
    EXPECT_EQ(order(), (QStringList{"a", "d", "b", "c"}));

    clock.advanceMs(50);
    const qint64 readdedAt = clock.nowMs();
    runTask(repo.add(item("a")));
    const auto rows = runTask(db().favouritesFor(QStringLiteral("default"), QStringLiteral("movie")));
    const auto a = *std::find_if(rows.begin(), rows.end(), [](const Favourite &f) { return f.contentId == QLatin1String("a"); });
    EXPECT_EQ(a.position, 0);
    EXPECT_EQ(a.addedAt, readdedAt);
    EXPECT_FALSE(a.title.has_value());
    EXPECT_FALSE(a.isAdult);

    // Same item from another playlist or for another profile is another row.
    auto otherProfile = item("a");
    otherProfile.profileId = QStringLiteral("kid");
    runTask(repo.add(otherProfile));
    runTask(repo.add(item("a", "q")));
    EXPECT_TRUE(runTask(repo.isFavourite(QStringLiteral("movie"), QStringLiteral("a"), QStringLiteral("q"))));
    EXPECT_FALSE(runTask(repo.isFavourite(QStringLiteral("series"), QStringLiteral("a"), QStringLiteral("q"))));
    // Six rows: a, b, c and d, then a for the kid profile and a from playlist q. Adding a again at
    // 10'103 changed its row and made no second one.
    EXPECT_EQ(rawInt(QStringLiteral("SELECT COUNT(*) FROM favourites")), 6);
}

TEST_F(FavouritesRepositoryTest, ToggleRemoveAndTombstones)
{
    runTask(repo.add(item("a")));
    clock.advanceMs(10);
    EXPECT_FALSE(runTask(repo.toggle(item("a"))));
    EXPECT_TRUE(m_sync.wasUserRemoved(SyncSignal::favouriteKey("default", "movie", "a", "p")));
    clock.advanceMs(10);
    EXPECT_TRUE(runTask(repo.toggle(item("a"))));
    // Removed at 10'010 and added back at 10'020: the row carries the time of the second toggle,
    // not the 10'000 of the first add.
    EXPECT_EQ(runTask(db().favouritesFor("default", "movie"))[0].addedAt, 10'020);

    listenerCalls = 0;
    // No favourite has this id, yet the removal is marked and queued like that of a stored one.
    runTask(repo.remove(QStringLiteral("movie"), QStringLiteral("never"), QStringLiteral("p")));
    EXPECT_EQ(listenerCalls, 2);
    runTask(repo.remove(QStringLiteral("movie"), QStringLiteral("a"), QString()));
    const auto queued = runTask(pending.peek());
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].kind, QStringLiteral("favourite"));
    ASSERT_EQ(queued[0].tombstones.size(), 2); // "a" (toggle) and "never"; the empty playlist queues nothing
    EXPECT_EQ(queued[0].tombstones[1].toJson(),
              QByteArray(R"({"content_type":"movie","content_id":"never","playlist_id":"p"})"));
}

TEST_F(FavouritesRepositoryTest, SaveOrderRestampsAndWatchFollowsEveryWrite)
{
    for (const auto &[id, at] : QList<std::pair<QString, qint64>>{{"x", 5000}, {"y", 1000}, {"z", 3000}})
        runTask(db().addFavourite({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("movie"),
                                   .contentId = id, .playlistId = QStringLiteral("p"), .addedAt = at, .position = qint64(7)}));
    Recorder<QList<Favourite>> rec;
    rec.listen(repo.watch(QStringLiteral("movie")));
    ASSERT_TRUE(rec.waitFor(1));
    auto rows = rec.values[0];
    // The three rows share position 7, so adding time orders them y, z, x. Sorting by id gives
    // saveOrder() an order that differs from the stored one.
    std::sort(rows.begin(), rows.end(), [](const Favourite &a, const Favourite &b) { return a.contentId < b.contentId; });
    runTask(repo.saveOrder(rows));
    ASSERT_TRUE(rec.waitFor(2));
    QList<std::tuple<QString, qint64, qint64>> got;
    for (const auto &f : rec.values[1])
        got.append({f.contentId, f.position, f.addedAt});
    // The stamps start at the smallest adding time in the list, 1000, and rise by one per row, so
    // x drops from 5000 to 1000. Position and adding time then give the same order.
    EXPECT_EQ(got, (QList<std::tuple<QString, qint64, qint64>>{{"x", 0, 1000}, {"y", 1, 1001}, {"z", 2, 1002}}));

    // Saving the same order again writes nothing; another profile's write still re-runs the query.
    db().setStatementTrace([](const QString &sql) { EXPECT_FALSE(sql.startsWith(QLatin1String("UPDATE"))) << sql.toStdString(); });
    runTask(repo.saveOrder(rec.values[1]));
    db().setStatementTrace({});
    runTask(db().addFavourite({.profileId = QStringLiteral("kid"), .contentType = QStringLiteral("series"),
                               .contentId = QStringLiteral("s"), .playlistId = QStringLiteral("p"), .addedAt = qint64(1)}));
    ASSERT_TRUE(rec.waitFor(3));
    // The kid's series row does not belong to this profile's films, so the repeated query still
    // finds three.
    EXPECT_EQ(rec.values[2].size(), 3);
}

TEST_F(FavouritesRepositoryTest, FailedPositionWriteKeepsTheOldOrder)
{
    for (const char *id : {"a", "b", "c"})
        addOne(item(id));
    runTask(repo.saveOrder(runTask(repo.ordered(QStringLiteral("movie")))));
    auto rows = runTask(repo.ordered(QStringLiteral("movie")));
    std::reverse(rows.begin(), rows.end());
    // RAISE(ABORT) undoes just the failing statement. In the reversed list c comes first, so its
    // move to position 0 may already be written when a is refused; the whole save has to be
    // undone, or c would stand ahead of b.
    raw().execute(QStringLiteral("CREATE TRIGGER no_b BEFORE UPDATE ON favourites WHEN OLD.content_id = 'a' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_ANY_THROW(runTask(repo.saveOrder(rows)));
    EXPECT_EQ(order(), (QStringList{"a", "b", "c"}));
}
