/*
 * Drives the media groups repository against a test database and reads each outcome back through
 * the database, the sync signal's removed keys or the queue of pending deletions. The fake clock
 * starts at 7000 and moves only when a test moves it, so ids and times built from it can be
 * compared exactly. The steps within a test build on each other: later positions, keys and counts
 * depend on the groups made, renamed or deleted before.
 */
#include "data/repositories/media_groups_repository.h"

#include "core/async/clock.h"
#include "core/prefs/preferences_store.h"
#include "data/database/database_error.h"
#include "data/pending_deletions.h"
#include "data/db_test_util.h"

using namespace zv;
using namespace zv::test;

class MediaGroupsRepositoryTest : public DbTest
{
protected:
    // Asks the database directly for the groups of the profile "default" and keeps the order of
    // the query, so a check on the list also checks the stored order.
    QStringList groupNames(const char *type)
    {
        QStringList out;
        for (const auto &g : runTask(db().mediaGroupsFor(QStringLiteral("default"), QString::fromLatin1(type))))
            out << g.name;
        return out;
    }

    // Declaration order matters here: members are built from top to bottom, and each later one
    // takes a reference or pointer to one above it. The repository must stay last.
    FakeClock clock{7'000};
    PreferencesStore prefs{m_dir.filePath(QStringLiteral("prefs.json"))};
    PendingDeletions pending{prefs};
    MediaGroupsRepository repo{db(&clock), liveProfileResolver(db()), pending};
};

TEST_F(MediaGroupsRepositoryTest, CreateRenameDelete)
{
    const QString first = runTask(repo.createGroup(QStringLiteral("movie"), QStringLiteral("  My Films ")));
    EXPECT_EQ(first, QStringLiteral("grp_7000_0"));
    clock.advanceMs(1);
    EXPECT_EQ(runTask(repo.createGroup(QStringLiteral("movie"), QStringLiteral("B"))), QStringLiteral("grp_7001_1"));
    clock.advanceMs(1);
    const QString third = runTask(repo.createGroup(QStringLiteral("movie"), QStringLiteral("C")));
    // The id joins the clock's time and a number that starts at 0 for each type. The third movie
    // group and this first channel group are made at the same 7002, yet this one still ends on 0.
    EXPECT_EQ(runTask(repo.createGroup(QStringLiteral("channel"), QStringLiteral("Live"))), QStringLiteral("grp_7002_0"));
    EXPECT_EQ(groupNames("movie"), (QStringList{"My Films", "B", "C"}));

    EXPECT_THROW(runTask(repo.createGroup(QStringLiteral("movie"), QString(31, 'x'))), InvalidDataError);
    EXPECT_EQ(groupNames("movie").size(), 3);

    // A rename that only changes letter case records no removal. The next rename changes the name
    // itself, so the key of the old one is recorded, spelled as it was just before: "my films".
    runTask(repo.rename(first, QStringLiteral("my films")));
    EXPECT_TRUE(m_sync.userRemovedKeys().isEmpty());
    EXPECT_EQ(groupNames("movie")[0], QStringLiteral("my films"));
    runTask(repo.rename(first, QStringLiteral(" Other ")));
    EXPECT_EQ(m_sync.userRemovedKeys(), QStringList{"group|default|movie|my films"});

    // The member sits in the third group so that deleting the group also shows its members
    // leaving.
    runTask(repo.addMember({.groupId = third, .contentId = QStringLiteral("1"), .playlistId = QStringLiteral("p")}));
    runTask(repo.deleteGroup(QStringLiteral("grp_7001_1")));
    runTask(repo.deleteGroup(third));
    EXPECT_TRUE(runTask(repo.groupIdsForItem(QStringLiteral("1"), QStringLiteral("p"))).isEmpty());
    clock.advanceMs(1);
    runTask(repo.createGroup(QStringLiteral("movie"), QStringLiteral("D")));
    const auto groups = runTask(db().mediaGroupsFor(QStringLiteral("default"), QStringLiteral("movie")));
    ASSERT_EQ(groups.size(), 2);
    // "Other" kept position 0 when the two groups behind it were deleted, so the new group follows
    // it at 1.
    EXPECT_EQ(groups[1].position, 1);
    EXPECT_TRUE(runTask(pending.peek()).isEmpty()); // group removals queue no tombstone

    runTask(repo.saveGroupOrder({}));
    int calls = 0;
    m_sync.setListener([&] { ++calls; });
    // Saving the order of two groups must notify the listener once, not once per row. The listener
    // is set after the empty save, which therefore plays no part in the count.
    runTask(repo.saveGroupOrder({groups[1].id, groups[0].id}));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(groupNames("movie"), (QStringList{"D", "Other"}));
}

TEST_F(MediaGroupsRepositoryTest, MembersOrderAndTombstones)
{
    const QString g = runTask(repo.createGroup(QStringLiteral("series"), QStringLiteral("Shows")));
    // Written straight to the database, because each row needs an addedAt of its own choosing.
    // Without saved positions the times decide: 5000, 3000, 1000 gives a, c, b.
    for (const auto &[id, at] : QList<std::pair<QString, qint64>>{{"a", 5000}, {"b", 1000}, {"c", 3000}})
        runTask(db().addGroupMember({.groupId = g, .contentId = id, .playlistId = QStringLiteral("p"), .addedAt = at}));
    auto members = runTask(repo.orderedMembers(g));
    QStringList newestFirst;
    for (const auto &m : members)
        newestFirst << m.contentId;
    EXPECT_EQ(newestFirst, (QStringList{"a", "c", "b"}));

    // Saving writes positions 0, 1, 2 and also rewrites addedAt as rising values from 1000, which
    // was the lowest time stored before.
    runTask(repo.saveMemberOrder(members));
    QList<std::tuple<QString, qint64, qint64>> got;
    for (const auto &m : runTask(repo.orderedMembers(g)))
        got.append({m.contentId, m.position, m.addedAt});
    EXPECT_EQ(got, (QList<std::tuple<QString, qint64, qint64>>{{"a", 0, 1000}, {"c", 1, 1001}, {"b", 2, 1002}}));

    // Adding a member that is already there updates its row: the title and addedAt are new (7000 +
    // 10), while the count stays 3 and c keeps position 1.
    clock.advanceMs(10);
    runTask(repo.addMember({.groupId = g, .contentId = QStringLiteral("c"), .playlistId = QStringLiteral("p"),
                            .title = QStringLiteral("Refreshed")}));
    members = runTask(repo.orderedMembers(g));
    EXPECT_EQ(members.size(), 3);
    EXPECT_EQ(members[1].contentId, QStringLiteral("c"));
    EXPECT_EQ(members[1].title, QStringLiteral("Refreshed"));
    EXPECT_EQ(members[1].addedAt, 7010);

    // Both removals go through the repository, but only the one from an existing group queues a
    // tombstone. The unknown group still gets its key recorded as removed. The tombstone names the
    // group by its name, "Shows", not by its id.
    runTask(repo.removeMember(g, QStringLiteral("b"), QStringLiteral("p")));
    runTask(repo.removeMember(QStringLiteral("no-group"), QStringLiteral("x"), QStringLiteral("p")));
    EXPECT_TRUE(m_sync.wasUserRemoved(SyncSignal::memberKey(QStringLiteral("no-group"), QStringLiteral("x"), QStringLiteral("p"))));
    const auto queued = runTask(pending.peek());
    ASSERT_EQ(queued.size(), 1);
    ASSERT_EQ(queued[0].tombstones.size(), 1);
    EXPECT_EQ(queued[0].tombstones[0].toJson(),
              QByteArray(R"({"content_type":"series","content_id":"b","playlist_id":"p","group_key":"Shows"})"));

    Recorder<QList<MediaGroup>> rec;
    rec.listen(repo.watchGroups(QStringLiteral("series")));
    // The first list must have arrived before the rename, or the two states could not be told
    // apart. The asserts also guard the indexing into the recorded values.
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.values[0].size(), 1);
    runTask(repo.rename(g, QStringLiteral("Shows 2")));
    ASSERT_TRUE(rec.waitFor(2));
    EXPECT_EQ(rec.values[1][0].name, QStringLiteral("Shows 2"));
}
