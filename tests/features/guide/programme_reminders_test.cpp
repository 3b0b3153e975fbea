/*
 * Checks which stored reminders count for a playlist and profile, and how their ids are built. The
 * plain tests pass rows straight to reminderSlotKeys, while the fixture writes rows to a database
 * and waits for reminderSlotsProvider to follow. Ids carry the start in milliseconds, but rows and
 * slot keys use seconds.
 */
#include "state/app_scope_fixture.h"

#include "features/guide/programme_reminders.h"

namespace zv::test {
namespace {

// `startS` is in seconds, while the id is passed ready-made with its own time in milliseconds.
Reminder reminderRow(const QString &id, const QString &profileId, const QString &channelId, qint64 startS)
{
    Reminder row;
    row.id = id;
    row.profileId = profileId;
    row.channelId = channelId;
    row.startTime = startS;
    row.title = QStringLiteral("News");
    return row;
}

// Sets just the times, since the channel is given to hasProgrammeReminder separately.
EpgProgramme programmeAt(qint64 startS)
{
    EpgProgrammeFields fields;
    fields.start = startS;
    fields.stop = startS + 600;
    return EpgProgramme(fields);
}

TEST(ReminderSlotKeys, CountTheProfilesRowsOfThisPlaylistAndTheOlderFormEverywhere)
{
    // Playlist "pp" is there to show that the playlist part of an id is compared whole: a plain
    // prefix test for "p" would let channel 11 in.
    const QList<Reminder> rows{
        reminderRow(QStringLiteral("remp:p:7:1000000"), QStringLiteral("default"), QStringLiteral("7"), 1000),
        reminderRow(QStringLiteral("rem:8:2000000"), QStringLiteral("default"), QStringLiteral("8"), 2000),
        reminderRow(QStringLiteral("remp:q:9:3000000"), QStringLiteral("default"), QStringLiteral("9"), 3000),
        reminderRow(QStringLiteral("remp:p:10:4000000"), QStringLiteral("kid"), QStringLiteral("10"), 4000),
        reminderRow(QStringLiteral("remp:pp:11:5000000"), QStringLiteral("default"), QStringLiteral("11"), 5000),
    };
    EXPECT_EQ(reminderSlotKeys(rows, QStringLiteral("p"), QStringLiteral("default")),
              (QSet<QString>{QStringLiteral("7:1000"), QStringLiteral("8:2000")}));
    EXPECT_EQ(reminderSlotKeys(rows, QStringLiteral("q"), QStringLiteral("default")),
              (QSet<QString>{QStringLiteral("8:2000"), QStringLiteral("9:3000")}));
    // The older-form row belongs to the default profile, so it does not appear for "kid".
    EXPECT_EQ(reminderSlotKeys(rows, QStringLiteral("p"), QStringLiteral("kid")), (QSet<QString>{QStringLiteral("10:4000")}));
    // Both functions take the start before the channel, though the id has them the other way
    // round.
    EXPECT_EQ(scopedReminderId(QStringLiteral("p"), 4'000'000, QStringLiteral("10")), QStringLiteral("remp:p:10:4000000"));
    EXPECT_EQ(legacyReminderId(4'000'000, QStringLiteral("10")), QStringLiteral("rem:10:4000000"));
}

class ReminderSlots : public AppScopeTest
{
protected:
    void add(const QString &id, const QString &channelId, qint64 startS)
    {
        runTask(db().addReminder(RemindersCompanion{.id = id, .profileId = QStringLiteral("default"), .channelId = channelId,
                                                    .startTime = startS, .title = QStringLiteral("News")}));
    }
    // Waits for an exact match on a loaded value, so an extra key fails as well as a missing one.
    bool slotsAre(const QSet<QString> &expected)
    {
        return waitUntil([&] {
            const auto v = c().read(reminderSlotsProvider);
            return !v.isLoading() && v.hasValue() && *v.valueOrNull() == expected;
        });
    }
};

TEST_F(ReminderSlots, FollowTheTableOfTheActivePlaylist)
{
    addRow(QStringLiteral("p"), true, 0);
    // The listener keeps the provider alive and following the table until `held` goes out of
    // scope.
    auto held = c().listen(reminderSlotsProvider, [](const auto *, const auto &) {});
    EXPECT_TRUE(slotsAre({}));
    add(QStringLiteral("remp:p:7:1000000"), QStringLiteral("7"), 1000);
    add(QStringLiteral("remp:q:9:3000000"), QStringLiteral("9"), 3000);
    add(QStringLiteral("rem:8:2000000"), QStringLiteral("8"), 2000);
    EXPECT_TRUE(slotsAre({QStringLiteral("7:1000"), QStringLiteral("8:2000")}));
    EXPECT_TRUE(hasProgrammeReminder(c(), QStringLiteral("8"), programmeAt(2000)));
    runTask(db().removeReminder(QStringLiteral("remp:p:7:1000000")));
    EXPECT_TRUE(slotsAre({QStringLiteral("8:2000")}));
}

TEST_F(ReminderSlots, AreEmptyWithoutAnActivePlaylist)
{
    // This older-form row counts for any playlist, so an empty result here comes from having none
    // active.
    add(QStringLiteral("rem:8:2000000"), QStringLiteral("8"), 2000);
    auto held = c().listen(reminderSlotsProvider, [](const auto *, const auto &) {});
    EXPECT_TRUE(slotsAre({}));
    // The first check can pass before the row has had any effect, so it is repeated after a pause.
    spin(200);
    EXPECT_TRUE(slotsAre({}));
    EXPECT_FALSE(hasProgrammeReminder(c(), QStringLiteral("8"), programmeAt(2000)));
}

} // namespace
} // namespace zv::test
