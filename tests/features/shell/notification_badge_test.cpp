/*
 * Checks which keys the notification badge collects from the share inbox, friend requests, due
 * reminders and the update check, and how acknowledged keys come off its count. A test sets the
 * settable providers, the overridden sources watch them, and keys() waits for the sources to
 * settle before it reads the badge. Reminders go another way: they are rows in the test database
 * judged against a fake clock, so changing one means writing the row and invalidating the
 * provider. Acknowledged keys live in the preferences, so they outlast a container being disposed
 * and rebuilt.
 */
#include "state/app_scope_fixture.h"

#include "features/shell/notification_badge.h"
#include "state/friends_state.h"
#include "state/guide/programme_reminders.h"
#include "state/live/live_clock.h"
#include "state/sharing_placeholder.h"
#include "state/update_check.h"

#include <QSignalSpy>

#include <stdexcept>

namespace zv::test {
namespace {

constexpr qint64 kBadgeNowS = 1'700'000'000;

// What the sources not built yet answer in these tests; an inbox of none fails to load.
const SettableProvider<std::optional<ShareInbox>> testInboxProvider{std::optional<ShareInbox>(ShareInbox{})};
const SettableProvider<FriendList> testFriendsProvider(FriendList{});
const SettableProvider<UpdateInfo> testUpdateProvider(UpdateInfo{});

SharedItem badgeShare(qint64 id, bool seen = false)
{
    SharedItem item;
    item.id = id;
    item.kind = QStringLiteral("movie");
    item.seen = seen;
    return item;
}

// Requests differ by code alone. A code given twice is listed twice, which lets a test check that
// the badge makes one key of it.
FriendList askedBy(const QStringList &codes)
{
    FriendList list;
    for (const QString &code : codes)
        list.incoming.append(Friend{.name = QStringLiteral("Ann"), .code = code, .mine = {}, .nick = {}});
    return list;
}

// The reminder starts at the clock's own now, so it is due as soon as its row exists. The id ends
// in milliseconds (1700000000000), while the row's startTime is in seconds.
const QString kDueReminder = QStringLiteral("remp:p:5:") + QString::number(kBadgeNowS * 1000);

// The badge over a real database (where due reminders come from), with the inbox, friends and
// update check given by the test.
class NotificationBadge : public AppScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> extra;
        extra.push_back(liveClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        extra.push_back(shareInboxProvider.overrideWith([](Ref ref) -> QCoro::Task<ShareInbox> {
            const std::optional<ShareInbox> inbox = ref.watch(testInboxProvider);
            // Thrown in a coroutine, this ends up in the task, so the provider stops loading with
            // an error and keys() does not wait in vain.
            if (!inbox)
                throw std::runtime_error("inbox unreachable");
            co_return *inbox;
        }));
        extra.push_back(friendsListProvider.overrideWith(
            [](Ref ref) -> QCoro::Task<FriendList> { co_return ref.watch(testFriendsProvider); }));
        extra.push_back(updateCheckProvider.overrideWith(
            [](Ref ref) -> QCoro::Task<UpdateInfo> { co_return ref.watch(testUpdateProvider); }));
        return extra;
    }

    void SetUp() override
    {
        AppScopeTest::SetUp();
        addRow(QStringLiteral("p"), true, 0);
    }

    void setReminderDue(bool due)
    {
        if (due)
            runTask(db().addReminder(RemindersCompanion{.id = kDueReminder, .profileId = QStringLiteral("default"),
                                                        .channelId = QStringLiteral("5"), .startTime = kBadgeNowS,
                                                        .title = QStringLiteral("News")}));
        else
            runTask(db().removeReminder(kDueReminder));
        // The write has finished by now, so the ids loaded next see it; without this the provider
        // could keep its earlier answer.
        c().invalidate(dueReminderIdsProvider);
    }

    // The keys once every source has settled.
    QStringList keys()
    {
        // A source that failed counts as settled, since it is no longer loading.
        const bool settled = waitUntil([&] {
            return !c().read(shareInboxProvider).isLoading() && !c().read(friendsListProvider).isLoading()
                && !c().read(dueReminderIdsProvider).isLoading() && !c().read(updateCheckProvider).isLoading();
        });
        EXPECT_TRUE(settled);
        return c().read(notificationBadgeKeysProvider);
    }
    int count()
    {
        // Called for its wait alone, so that the count is not read while a source is loading.
        keys();
        return c().read(notificationBadgeCountProvider);
    }
    SeenSetNotifier &acked() { return c().read(ackedNotificationKeysProvider.notifier()); }

    FakeClock m_clock{kBadgeNowS * 1000};
};

struct BadgeCase
{
    const char *name;
    std::optional<ShareInbox> inbox;
    FriendList friends;
    bool reminderDue;
    UpdateInfo update;
    QStringList keys;
};

TEST_F(NotificationBadge, CollectsOneKeyPerNotificationInSourceOrder)
{
    const ShareInbox twoUnseen{{badgeShare(11), badgeShare(12, true), badgeShare(13)}, 2};
    // The order of the expected keys matters: shares, requests, reminder, update. F1 asking twice
    // yields one key, and a failing inbox costs the share keys alone.
    const QList<BadgeCase> cases{
        {"two unseen shares and a request", twoUnseen, askedBy({"F1"}), false, {}, {"share:11", "share:13", "req:F1"}},
        {"nothing", ShareInbox{}, {}, false, {}, {}},
        {"an update without a version", ShareInbox{}, {}, false, {true, QString()}, {}},
        {"an update not available", ShareInbox{}, {}, false, {false, "2.0"}, {}},
        {"every source",
         twoUnseen,
         askedBy({"F1", "F2", "F1"}),
         true,
         {true, "2.0"},
         {"share:11", "share:13", "req:F1", "req:F2", "reminder:" + kDueReminder, "update:2.0"}},
        {"the inbox failing", std::nullopt, askedBy({"F1"}), true, {true, "2.0"}, {"req:F1", "reminder:" + kDueReminder, "update:2.0"}},
    };
    // Tracks what the database holds, as the cases share one: the reminder is added at "every
    // source" and is still there for the case after it.
    bool reminderDue = false;
    for (const BadgeCase &bc : cases) {
        c().set(testInboxProvider, bc.inbox);
        c().set(testFriendsProvider, bc.friends);
        c().set(testUpdateProvider, bc.update);
        if (bc.reminderDue != reminderDue)
            setReminderDue(reminderDue = bc.reminderDue);
        EXPECT_EQ(keys(), bc.keys) << bc.name;
        EXPECT_EQ(c().read(notificationBadgeCountProvider), bc.keys.size()) << bc.name;
    }
}

TEST_F(NotificationBadge, AcknowledgedKeysStayOffTheCountAcrossRuns)
{
    c().set(testInboxProvider, std::optional<ShareInbox>(ShareInbox{{badgeShare(11), badgeShare(12), badgeShare(13, true)}, 2}));
    c().set(testFriendsProvider, askedBy({"F1"}));
    ASSERT_EQ(count(), 3);

    QSignalSpy writes(m_prefs.get(), &PreferencesStore::changed);
    acked().markSeen(c().read(unackedNotificationKeysProvider));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(writes.count(), 1);
    const QStringList stored{"share:11", "share:12", "req:F1"};
    EXPECT_EQ(m_prefs->getStringList(QStringLiteral("acked_notification_keys")), stored);

    c().set(testInboxProvider, std::optional<ShareInbox>(ShareInbox{{badgeShare(11), badgeShare(12), badgeShare(14)}, 3}));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(c().read(unackedNotificationKeysProvider), QStringList{"share:14"});

    // These are known already, one of them given twice, so nothing is written.
    acked().markSeen({"req:F1", "share:11", "req:F1"});
    EXPECT_EQ(writes.count(), 1);
    // New keys join the end in the order given and share:11 is not repeated. update:2.0 is stored
    // although the test never offers an update.
    acked().markSeen({"share:14", "share:11", "update:2.0"});
    EXPECT_EQ(m_prefs->getStringList(QStringLiteral("acked_notification_keys")),
              (QStringList{"share:11", "share:12", "req:F1", "share:14", "update:2.0"}));

    // A request vanishes, and after a restart it is back, already acknowledged.
    c().set(testFriendsProvider, FriendList{});
    EXPECT_EQ(count(), 0);
    // Written before the restart, so the new container finds a plain string where a list is
    // expected.
    m_prefs->setString(QStringLiteral("seen_friend_requests"), QStringLiteral("F1"));
    // Taken before the dispose, because the old database is closed after it and ahead of the new
    // container.
    const std::shared_ptr<AppDatabase> first = c().read(appDatabaseProvider);
    m_container->dispose();
    runTask(first->closeOnce());
    m_container = makeContainer();
    // The new container has its sources set again. Of share 14, F1 and F3, only F3 was never
    // acknowledged.
    c().set(testInboxProvider, std::optional<ShareInbox>(ShareInbox{{badgeShare(14)}, 1}));
    c().set(testFriendsProvider, askedBy({"F1", "F3"}));
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(c().read(unackedNotificationKeysProvider), QStringList{"req:F3"});
    // A stored value that is not a list counts as an empty set.
    EXPECT_TRUE(c().read(seenFriendRequestsProvider).isEmpty());
}

} // namespace
} // namespace zv::test
