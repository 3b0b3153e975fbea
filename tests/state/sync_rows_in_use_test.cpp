// The synced-row count over a real database and preferences file.

#include "state/cross_device_sync.h"

#include "state/app_scope_fixture.h"

namespace zv::test {
namespace {

// The helpers write real rows and preference keys, and rowsInUse() counts them anew on each call,
// so a test can change the database or the preferences between two counts.
class SyncRowsInUse : public AppScopeTest
{
protected:
    int rowsInUse() { return runTask(CrossDeviceSync::rowsInUse(c().read(appDatabaseProvider), *m_prefs)); }

    void addFavourite(const QString &profile, const char *kind, const QString &id)
    {
        runTask(db().addFavourite({.profileId = profile, .contentType = QString::fromLatin1(kind), .contentId = id,
                                   .playlistId = QStringLiteral("p"), .addedAt = qint64(1)}));
    }
    // Adds the group row first, then its members, whose content ids run from "0" to members - 1.
    void addGroup(const QString &profile, const char *kind, const QString &id, int members)
    {
        runTask(db().upsertMediaGroup({.id = id, .profileId = profile, .contentType = QString::fromLatin1(kind),
                                       .name = id, .createdAt = qint64(1)}));
        for (int i = 0; i < members; ++i)
            runTask(db().addGroupMember({.groupId = id, .contentId = QString::number(i), .playlistId = QStringLiteral("p"),
                                         .addedAt = qint64(1)}));
    }
    // 3 favourites, one group of 2 members and 4 hidden ids, beside what is never synced.
    void arrangeTen()
    {
        const QString me = QStringLiteral("default");
        // Three kinds of favourite under one profile, each worth one row.
        addFavourite(me, "channel", QStringLiteral("1"));
        addFavourite(me, "movie", QStringLiteral("2"));
        addFavourite(me, "watchlist_series", QStringLiteral("3"));
        // Belongs to the other profile, so it is missing from the first count and is the 1 in the
        // second.
        addFavourite(QStringLiteral("someone"), "channel", QStringLiteral("4"));
        // A group costs its own row plus its members: 1 + 2 = 3 here, and 1 + 5 = 6 for g2.
        addGroup(me, "channel", QStringLiteral("g1"), 2);
        addGroup(QStringLiteral("someone"), "movie", QStringLiteral("g2"), 5);
        m_prefs->setStringList(QStringLiteral("hidden_channels::p"), {"10", "11"});
        m_prefs->setStringList(QStringLiteral("hidden_live_categories::q"), {"7", ""});
        m_prefs->setStringList(QStringLiteral("hidden_vod_categories"), {"101"});
        // This key holds JSON text, not a list. Were it taken for a synced set, the count would
        // fail and give the whole budget instead of 10.
        m_prefs->setString(QStringLiteral("hidden_at::hidden_channels::p"), QStringLiteral(R"({"10":1,"11":2})"));
        m_prefs->setStringList(QStringLiteral("hidden_channels::p::at"), {"old"});
        m_prefs->setStringList(QStringLiteral("hidden_home_belts"), {"shorts"});
        m_prefs->setStringList(QStringLiteral("hidden_discover"), {"nasa"});
    }
};

TEST_F(SyncRowsInUse, CountsTheProfilesSyncedRowsAndTheWholeBudgetOnAnyFailure)
{
    arrangeTen();
    // 3 favourites + 3 for group g1 + 4 hidden ids.
    EXPECT_EQ(rowsInUse(), 10);

    // Another current profile sees its own favourites and groups; hidden sets are the device's.
    runTask(db().updateSettings({.currentProfileId = OptText(QStringLiteral("someone"))}));
    // One favourite, group g2 with its five members, and the same four hidden ids.
    EXPECT_EQ(rowsInUse(), 1 + 6 + 4);
    runTask(db().updateSettings({.currentProfileId = OptText(QStringLiteral("default"))}));

    // A synced key holding something else than a list fails the count, as it would the push.
    m_prefs->setString(QStringLiteral("hidden_series_categories::p"), QStringLiteral("201"));
    // One bad key gives the whole budget, not the 10 rows that could still be counted.
    EXPECT_EQ(rowsInUse(), CrossDeviceSync::kSyncRowBudget);
    m_prefs->remove(QStringLiteral("hidden_series_categories::p"));
    EXPECT_EQ(rowsInUse(), 10);

    EXPECT_EQ(runTask(CrossDeviceSync::rowsInUse(nullptr, *m_prefs)), CrossDeviceSync::kSyncRowBudget);
    // Comes last, because the counts above need the open database.
    runTask(db().closeOnce());
    EXPECT_EQ(rowsInUse(), CrossDeviceSync::kSyncRowBudget);
}

} // namespace
} // namespace zv::test
