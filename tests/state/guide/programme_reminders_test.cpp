/*
 * Checks which stored reminders count for the active playlist and profile, first through plain
 * functions on a row list, then through providers over a database. Ids come in two forms: "remp:"
 * names a playlist, while the older "rem:" names none and counts for whichever playlist is active.
 * The fixtures write rows straight to the table and activate a playlist with addRow. Provider
 * results arrive asynchronously, so the tests poll or wait for a settled value before comparing.
 */
#include "state/app_scope_fixture.h"

#include "state/guide/programme_reminders.h"
#include "state/live/live_clock.h"
#include "state/live/live_lists.h"

#include "core/async/clock.h"

namespace zv::test {
namespace {

// Takes the start in seconds, while the ids passed in carry it in milliseconds: start 1000 goes
// with an id ending in 1000000.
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

// Ten minutes long and without a title: the reminder checks here identify a programme by channel
// and start.
EpgProgramme programmeAt(qint64 startS)
{
    EpgProgrammeFields fields;
    fields.start = startS;
    fields.stop = startS + 600;
    return EpgProgramme(fields);
}

TEST(ReminderSlotKeys, CountTheProfilesRowsOfThisPlaylistAndTheOlderFormEverywhere)
{
    // One row for each reason to keep or drop: own playlist, older form, another playlist, another
    // profile, and playlist "pp", which would slip in if "p" were matched as a mere prefix.
    const QList<Reminder> rows{
        reminderRow(QStringLiteral("remp:p:7:1000000"), QStringLiteral("default"), QStringLiteral("7"), 1000),
        reminderRow(QStringLiteral("rem:8:2000000"), QStringLiteral("default"), QStringLiteral("8"), 2000),
        reminderRow(QStringLiteral("remp:q:9:3000000"), QStringLiteral("default"), QStringLiteral("9"), 3000),
        reminderRow(QStringLiteral("remp:p:10:4000000"), QStringLiteral("kid"), QStringLiteral("10"), 4000),
        reminderRow(QStringLiteral("remp:pp:11:5000000"), QStringLiteral("default"), QStringLiteral("11"), 5000),
    };
    // A slot key is the channel and the start in seconds, so the id ending in 7:1000000 gives
    // "7:1000".
    EXPECT_EQ(reminderSlotKeys(rows, QStringLiteral("p"), QStringLiteral("default")),
              (QSet<QString>{QStringLiteral("7:1000"), QStringLiteral("8:2000")}));
    EXPECT_EQ(reminderSlotKeys(rows, QStringLiteral("q"), QStringLiteral("default")),
              (QSet<QString>{QStringLiteral("8:2000"), QStringLiteral("9:3000")}));
    // The older form is free of the playlist but not of the profile: "8:2000" belongs to "default"
    // and stays out for "kid".
    EXPECT_EQ(reminderSlotKeys(rows, QStringLiteral("p"), QStringLiteral("kid")), (QSet<QString>{QStringLiteral("10:4000")}));
    // The start is passed before the channel, but in the id the channel comes first.
    EXPECT_EQ(scopedReminderId(QStringLiteral("p"), 4'000'000, QStringLiteral("10")), QStringLiteral("remp:p:10:4000000"));
    EXPECT_EQ(legacyReminderId(4'000'000, QStringLiteral("10")), QStringLiteral("rem:10:4000000"));
}

class ReminderSlots : public AppScopeTest
{
protected:
    // Writes to the table only and invalidates nothing, so a changed slot set shows that the
    // provider follows the table by itself.
    void add(const QString &id, const QString &channelId, qint64 startS)
    {
        runTask(db().addReminder(RemindersCompanion{.id = id, .profileId = QStringLiteral("default"), .channelId = channelId,
                                                    .startTime = startS, .title = QStringLiteral("News")}));
    }
    // Polls until the provider has finished loading and holds exactly the expected set; a value
    // still marked as loading does not count, even if it matches.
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
    // Keeps the provider listened to while rows come and go. The callback is empty because
    // slotsAre reads the value itself.
    auto held = c().listen(reminderSlotsProvider, [](const auto *, const auto &) {});
    EXPECT_TRUE(slotsAre({}));
    add(QStringLiteral("remp:p:7:1000000"), QStringLiteral("7"), 1000);
    add(QStringLiteral("remp:q:9:3000000"), QStringLiteral("9"), 3000);
    add(QStringLiteral("rem:8:2000000"), QStringLiteral("8"), 2000);
    EXPECT_TRUE(slotsAre({QStringLiteral("7:1000"), QStringLiteral("8:2000")}));
    // Channel 8 has only an older-form row, so this shows that such a row also marks the programme
    // as having a reminder.
    EXPECT_TRUE(hasProgrammeReminder(c(), QStringLiteral("8"), programmeAt(2000)));
    runTask(db().removeReminder(QStringLiteral("remp:p:7:1000000")));
    EXPECT_TRUE(slotsAre({QStringLiteral("8:2000")}));
}

TEST_F(ReminderSlots, AreEmptyWithoutAnActivePlaylist)
{
    add(QStringLiteral("rem:8:2000000"), QStringLiteral("8"), 2000);
    auto held = c().listen(reminderSlotsProvider, [](const auto *, const auto &) {});
    EXPECT_TRUE(slotsAre({}));
    // The first check could pass before the stored row had any effect, so the test lets time go by
    // and looks again.
    spin(200);
    EXPECT_TRUE(slotsAre({}));
    EXPECT_FALSE(hasProgrammeReminder(c(), QStringLiteral("8"), programmeAt(2000)));
}

// The upcoming list and the due ids over a real database, a channel list of the test's own and a
// clock standing at `kNowS`.
constexpr qint64 kNowS = 1'700'000'000;

// Stands in for the channel list; tests replace its value through c().set, and whatever watches it
// is recomputed.
const SettableProvider<QList<LiveChannel>> testReminderChannelsProvider(QList<LiveChannel>{});

LiveChannel reminderChannel(const QString &streamId, const QString &categoryId)
{
    LiveChannelFields fields;
    fields.streamId = streamId;
    fields.name = QStringLiteral("Channel ") + streamId;
    fields.categoryId = categoryId;
    return LiveChannel(fields);
}

class ReminderLists : public AppScopeTest
{
protected:
    // The clock override hands over a plain pointer to the fixture's own member, cast to the
    // interface type. The channel override ignores its string argument and returns the same test
    // list for each one.
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> extra;
        extra.push_back(liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        extra.push_back(liveChannelsProvider.overrideWith([](Ref ref, QString) -> QCoro::Task<QList<LiveChannel>> {
            co_return ref.watch(testReminderChannelsProvider);
        }));
        return extra;
    }
    void add(const QString &id, const QString &channelId, qint64 startS, const QString &profile = QStringLiteral("default"))
    {
        runTask(db().addReminder(RemindersCompanion{.id = id, .profileId = profile, .channelId = channelId,
                                                    .startTime = startS, .title = QStringLiteral("News")}));
    }
    // Invalidates before reading, so each call computes the list afresh from the current rows.
    // That makes it usable inside waitUntil, but unsuitable for proving that a writer refreshed
    // the list.
    QStringList upcomingIds()
    {
        c().invalidate(upcomingRemindersProvider);
        QStringList ids;
        for (const UpcomingReminder &entry : settledValue(upcomingRemindersProvider).value_or(QList<UpcomingReminder>{}))
            ids.append(entry.reminder.id);
        return ids;
    }
    QStringList dueIds()
    {
        c().invalidate(dueReminderIdsProvider);
        // The fallback is a non-empty list, so a read that yields no value cannot pass for
        // "nothing is due".
        return settledValue(dueReminderIdsProvider).value_or(QStringList{QStringLiteral("<none>")});
    }

    // The clock counts in milliseconds, the reminder rows in seconds.
    FakeClock m_clock{kNowS * 1000};
};

TEST_F(ReminderLists, TakeTheProfilesRowsInTheActivePlaylistsScope)
{
    // Rows go in out of time order on purpose: +60 is added before +30, yet the upcoming list must
    // give +30 first.
    add(QStringLiteral("remp:p:1:") + QString::number((kNowS + 60) * 1000), QStringLiteral("1"), kNowS + 60);
    add(QStringLiteral("rem:2:") + QString::number((kNowS + 30) * 1000), QStringLiteral("2"), kNowS + 30);
    add(QStringLiteral("remp:q:3:") + QString::number((kNowS + 90) * 1000), QStringLiteral("3"), kNowS + 90);
    add(QStringLiteral("remp:p:4:") + QString::number((kNowS + 120) * 1000), QStringLiteral("4"), kNowS + 120, QStringLiteral("kid"));
    // Due: exactly now, and before.
    add(QStringLiteral("remp:p:5:") + QString::number(kNowS * 1000), QStringLiteral("5"), kNowS);
    add(QStringLiteral("rem:6:") + QString::number((kNowS - 100) * 1000), QStringLiteral("6"), kNowS - 100);
    add(QStringLiteral("remp:q:7:") + QString::number((kNowS - 100) * 1000), QStringLiteral("7"), kNowS - 100);

    // No active playlist: nothing anywhere.
    EXPECT_EQ(upcomingIds(), QStringList{});
    EXPECT_EQ(dueIds(), QStringList{});

    addRow(QStringLiteral("p"), true, 0);
    c().set(testReminderChannelsProvider, QList<LiveChannel>{reminderChannel(QStringLiteral("1"), QStringLiteral("c1"))});
    // Activating the playlist takes effect asynchronously, so the list is recomputed until
    // something appears.
    ASSERT_TRUE(waitUntil([&] { return !upcomingIds().isEmpty(); }));
    EXPECT_EQ(upcomingIds(), (QStringList{QStringLiteral("rem:2:") + QString::number((kNowS + 30) * 1000),
                                          QStringLiteral("remp:p:1:") + QString::number((kNowS + 60) * 1000)}));
    // A start equal to now is due and no longer upcoming. The earliest comes first, and the row of
    // playlist "q" stays out although its time has passed.
    EXPECT_EQ(dueIds(), (QStringList{QStringLiteral("rem:6:") + QString::number((kNowS - 100) * 1000),
                                     QStringLiteral("remp:p:5:") + QString::number(kNowS * 1000)}));

    // The entry carries its channel when the list has it, none otherwise.
    const auto entries = settledValue(upcomingRemindersProvider).value();
    // Fatal on purpose, since the lines below index both entries. Entry 0 is channel 2, absent
    // from the test list; entry 1 is channel 1, which is in it.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries.at(0).channel.has_value());
    ASSERT_TRUE(entries.at(1).channel.has_value());
    EXPECT_EQ(entries.at(1).channel->name(), QStringLiteral("Channel 1"));
}

TEST_F(ReminderLists, LeaveOutHiddenChannelsAndChannelsOfHiddenCategories)
{
    addRow(QStringLiteral("p"), true, 0);
    // Builds the id from stream and start in seconds, so stored rows and expected results share
    // one spelling.
    const auto id = [](const QString &stream, qint64 startS) {
        return QStringLiteral("remp:p:") + stream + u':' + QString::number(startS * 1000);
    };
    add(id(QStringLiteral("1"), kNowS + 60), QStringLiteral("1"), kNowS + 60);  // hidden itself
    add(id(QStringLiteral("2"), kNowS + 70), QStringLiteral("2"), kNowS + 70);  // listed, category hidden
    add(id(QStringLiteral("3"), kNowS + 80), QStringLiteral("3"), kNowS + 80);  // not listed, index: hidden category
    add(id(QStringLiteral("4"), kNowS + 90), QStringLiteral("4"), kNowS + 90);  // not listed, index: shown category
    add(id(QStringLiteral("5"), kNowS + 95), QStringLiteral("5"), kNowS + 95);  // not listed, broken summary
    add(id(QStringLiteral("3"), kNowS - 10), QStringLiteral("3"), kNowS - 10);  // due, index: hidden category
    add(id(QStringLiteral("4"), kNowS - 10), QStringLiteral("4"), kNowS - 10);  // due, shown
    // For channels missing from the list, the category comes from the JSON summary in the search
    // index. Channel 5 has a summary that cannot be parsed, so no hidden category can be found and
    // its reminder stays.
    runTask(db().searchIndexInsert({
        SearchIndexRow{QStringLiteral("p"), 0, QStringLiteral("3"), QStringLiteral("three"),
                       QStringLiteral("{\"stream_id\":\"3\",\"name\":\"Three\",\"category_id\":\"adult\"}")},
        SearchIndexRow{QStringLiteral("p"), 0, QStringLiteral("4"), QStringLiteral("four"),
                       QStringLiteral("{\"stream_id\":\"4\",\"name\":\"Four\",\"category_id\":\"news\"}")},
        SearchIndexRow{QStringLiteral("p"), 0, QStringLiteral("5"), QStringLiteral("five"), QStringLiteral("[not json")},
    }));
    // Only channel 2 is listed, so its category is known from the list itself, and it has no index
    // row.
    c().set(testReminderChannelsProvider, QList<LiveChannel>{reminderChannel(QStringLiteral("2"), QStringLiteral("adult"))});
    m_prefs->setStringList(QStringLiteral("hidden_channels::p"), {QStringLiteral("1")});
    m_prefs->setStringList(QStringLiteral("hidden_live_categories::p"), {QStringLiteral("adult")});
    // Comes after both lists are stored, so that what reloads on the new revision finds them
    // complete.
    bumpHiddenRevision();

    // Five upcoming rows shrink to two: 1 is hidden itself, 2 and 3 fall with category "adult",
    // and 4 and 5 remain.
    ASSERT_TRUE(waitUntil([&] { return upcomingIds().size() == 2; }));
    EXPECT_EQ(upcomingIds(), (QStringList{id(QStringLiteral("4"), kNowS + 90), id(QStringLiteral("5"), kNowS + 95)}));
    EXPECT_EQ(dueIds(), QStringList{id(QStringLiteral("4"), kNowS - 10)});
}

TEST_F(ReminderLists, WritersRefreshTheUpcomingListAndASecondSetAddsNoRow)
{
    addRow(QStringLiteral("p"), true, 0);
    auto held = c().listen(reminderSlotsProvider, [](const auto *, const auto &) {});
    auto listed = c().listen(upcomingRemindersProvider, [](const auto *, const auto &) {});
    // Lets the list settle before any row exists, so the two entries seen later cannot come from
    // this first computation.
    ASSERT_TRUE(settledValue(upcomingRemindersProvider).has_value());
    // A legacy row holds the slot: setting the programme again writes no scoped row.
    add(QStringLiteral("rem:8:") + QString::number((kNowS + 600) * 1000), QStringLiteral("8"), kNowS + 600);
    // The result tells whether a row was written: false for a slot already taken, in either id
    // form, and true for a new one.
    EXPECT_FALSE(runTask(setProgrammeReminderOnce(c(), QStringLiteral("8"), programmeAt(kNowS + 600))));
    EXPECT_TRUE(runTask(setProgrammeReminderOnce(c(), QStringLiteral("9"), programmeAt(kNowS + 900))));
    EXPECT_FALSE(runTask(setProgrammeReminderOnce(c(), QStringLiteral("9"), programmeAt(kNowS + 900))));
    // Written without invalidating by hand: the writer did.
    EXPECT_TRUE(settledValue(upcomingRemindersProvider, [](const QList<UpcomingReminder> &entries) { return entries.size() == 2; }));
    // Counts in the table itself: one older-form row for channel 8 and one for channel 9, so the
    // repeated calls left no duplicate behind.
    EXPECT_EQ(runTask(db().upcomingReminders(QStringLiteral("default"), kNowS)).size(), 2);
}

} // namespace
} // namespace zv::test
