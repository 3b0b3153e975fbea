/*
 * Feeds scripted share inboxes and friend lists to the banner memory and compares the banners it
 * hands to its callback. In the table tests one memory lives for a whole case while the collected
 * banners are cleared before each step, so a step is judged alone but against what the earlier
 * steps left behind. The scope test attaches the same memory to a provider container, where it has
 * to follow the holders by itself. The last test starts from a finished banner and checks the way
 * from the shell's view up to the host that shows it.
 */
#include "features/shell/shell_banners.h"

#include "../../state/memory_scope_fixture.h"

#include "features/shell/main_scaffold_controller.h"
#include "widgets/snack_host.h"

#include "core/i18n/locale_controller.h"
#include "core/i18n/locale_notifier.h"
#include "state/friends_state.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

const QString kBannerTestEn = QStringLiteral("en");

Friend bannerTestPerson(const char *name, const char *code)
{
    Friend f;
    f.name = QString::fromUtf8(name);
    f.code = QString::fromLatin1(code);
    return f;
}

SharedItem bannerTestShare(const char *kind, const char *title, bool seen, const char *from = "Ann")
{
    SharedItem item;
    item.kind = QString::fromLatin1(kind);
    item.title = QString::fromUtf8(title);
    item.seen = seen;
    item.fromName = QString::fromUtf8(from);
    return item;
}

ShareInbox bannerTestInbox(qint64 unseen, QList<SharedItem> shares = {})
{
    return ShareInbox{std::move(shares), unseen};
}

// The error state needs a real exception pointer, so one is made from a throwaway error; no
// expectation reads its text.
template<typename T>
AsyncValue<T> bannerTestFailed()
{
    return AsyncValue<T>::failure(std::make_exception_ptr(std::runtime_error("offline")));
}

// The callback captures this, so a copied object would still append to the list of the one it was
// copied from; each case therefore builds its own in place. The list is declared before the
// memory, so it exists before the callback can run and is destroyed after it.
struct BannerTestCollected
{
    QList<ShellBanner> banners;
    ShellBanners memory{[this](const ShellBanner &b) { banners.append(b); }};
};

// One step of a scripted sequence: a value (or a failure when none) and the banners it raises.
template<typename T>
struct BannerTestStep
{
    std::optional<T> value;
    // The banners of this step alone, in order; an empty list asserts silence rather than leaving
    // the step unchecked.
    QList<ShellBanner> raised;
};

struct BannerTestShareCase
{
    const char *name;
    QList<BannerTestStep<ShareInbox>> steps;
};

struct BannerTestFriendCase
{
    const char *name;
    QList<BannerTestStep<FriendList>> steps;
};

// The message is read as UTF-8 because the expected texts hold curly quotes, which Latin-1
// decoding would garble.
ShellBanner bannerTestBanner(const char *message, const char *icon, const char *kind, std::chrono::milliseconds duration)
{
    return ShellBanner{QString::fromUtf8(message), QString::fromLatin1(icon), QString::fromUtf8(kind), duration};
}

TEST(ShellBanners, SharesAnnounceWhatTheUnseenCountGained)
{
    // The first film is already seen, so a single gain has to skip it and name the second one,
    // whose NF prefix is expected to come out as Netflix.
    const QList<SharedItem> films{bannerTestShare("movie", "Old one", true), bannerTestShare("movie", "NF - Heat (1995)", false),
                                  bannerTestShare("series", "Later", false)};
    // What counts is the difference from the last known unseen count, not the length of the list:
    // 4 then 5 is one newcomer and names the first unseen item, 2 then 5 is three and gives only
    // the number. A drop from 5 to 2 is silent but moves the base, so 3 is again a gain of one.
    // The name with percent signs must come through unchanged, though it looks like a placeholder.
    const QList<BannerTestShareCase> cases{
        {"the first inbox only sets the count; one more is the first unseen share",
         {{bannerTestInbox(4, films), {}},
          {bannerTestInbox(5, films), {bannerTestBanner("Ann shared “Netflix - Heat (1995)” with you", "movie", "Movie", 30s)}}}},
        {"several newcomers are counted",
         {{bannerTestInbox(2, films), {}}, {bannerTestInbox(5, films), {bannerTestBanner("3 new shares from your friends", "theaters", "Shared", 30s)}}}},
        {"a channel keeps its title as sent",
         {{bannerTestInbox(0), {}},
          {bannerTestInbox(1, {bannerTestShare("channel", "NF - Sky One", false, "Bo")}),
           {bannerTestBanner("Bo shared “NF - Sky One” with you", "live_tv", "Live", 30s)}}}},
        {"a series share and an unknown kind",
         {{bannerTestInbox(0), {}},
          {bannerTestInbox(1, {bannerTestShare("series", "Dark", false)}), {bannerTestBanner("Ann shared “Dark” with you", "tv", "Series", 30s)}},
          {bannerTestInbox(2, {bannerTestShare("podcast", "Talk", false)}), {bannerTestBanner("Ann shared “Talk” with you", "theaters", "Shared", 30s)}}}},
        {"no unseen share in the list names a friend and no title",
         {{bannerTestInbox(0), {}}, {bannerTestInbox(1, {bannerTestShare("movie", "Seen", true)}), {bannerTestBanner("A friend shared “” with you", "theaters", "Shared", 30s)}}}},
        {"a sender's name is not filled again",
         {{bannerTestInbox(0), {}}, {bannerTestInbox(1, {bannerTestShare("movie", "Up", false, "%t %s")}), {bannerTestBanner("%t %s shared “Up” with you", "movie", "Movie", 30s)}}}},
        {"a count that went down is the new base",
         {{bannerTestInbox(5), {}}, {bannerTestInbox(2), {}}, {bannerTestInbox(3, films), {bannerTestBanner("Ann shared “Netflix - Heat (1995)” with you", "movie", "Movie", 30s)}}}},
        {"a failed load changes nothing",
         {{bannerTestInbox(3, films), {}}, {std::nullopt, {}}, {bannerTestInbox(3, films), {}}}},
        {"a failure before the first inbox keeps it the first",
         {{std::nullopt, {}}, {bannerTestInbox(3, films), {}}}},
    };
    for (const BannerTestShareCase &c : cases) {
        SCOPED_TRACE(c.name);
        BannerTestCollected collected;
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            const BannerTestStep<ShareInbox> &step = c.steps[i];
            // Only the output is cleared. The memory keeps its base from the steps before, which
            // is what the sequences test.
            collected.banners.clear();
            collected.memory.onShareInbox(step.value ? AsyncValue<ShareInbox>::data(*step.value) : bannerTestFailed<ShareInbox>(), kBannerTestEn);
            // The whole lists are compared, so a surplus banner fails as well as a missing one,
            // and the case goes on to its later steps.
            EXPECT_EQ(collected.banners, step.raised) << "step " << i;
        }
    }
}

TEST(ShellBanners, FriendsAnnounceNewRequestsAndAcceptedOnes)
{
    // The three lists are friends, incoming requests and outgoing requests: Cy is a friend, Di has
    // asked me, and Bo and Ed have been asked by me.
    const FriendList start{{bannerTestPerson("Cy", "C1")}, {bannerTestPerson("Di", "D1")}, {bannerTestPerson("Bo", "B1"), bannerTestPerson("Ed", "E1")}};
    FriendList request = start;
    // A name of spaces only has nothing to show, so the banner is expected to use the general user
    // name instead.
    request.incoming.append(bannerTestPerson("   ", "N1"));
    FriendList accepted = start;
    // An acceptance shows as B1 leaving the outgoing list and turning up among the friends in the
    // same answer. The padded name must be trimmed in the banner.
    accepted.outgoing = {bannerTestPerson("Ed", "E1")};
    accepted.friends.append(bannerTestPerson(" Bo ", "B1"));
    FriendList stranger = start;
    // Z1 was never in the outgoing list, so nobody accepted anything and no banner is due.
    stranger.friends.append(bannerTestPerson("Zed", "Z1"));

    const QList<BannerTestFriendCase> cases{
        {"the first value raises nothing", {{request, {}}}},
        {"a request from a blank name",
         {{start, {}}, {request, {bannerTestBanner("ZelvoView user sent you a friend request", "person_add", "Friend request", 30s)}}}},
        {"an outgoing request that turned friend",
         {{start, {}}, {accepted, {bannerTestBanner("Bo accepted your friend request", "people", "", 5s)}}}},
        {"a new friend who was no request of mine", {{start, {}}, {stranger, {}}}},
        {"a request already seen is not announced again", {{request, {}}, {request, {}}}},
        {"an error between two equal answers", {{start, {}}, {std::nullopt, {}}, {start, {}}}},
        {"an error keeps what was seen, so the next request still shows",
         {{start, {}},
          {std::nullopt, {}},
          {request, {bannerTestBanner("ZelvoView user sent you a friend request", "person_add", "Friend request", 30s)}}}},
    };
    for (const BannerTestFriendCase &c : cases) {
        SCOPED_TRACE(c.name);
        BannerTestCollected collected;
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            const BannerTestStep<FriendList> &step = c.steps[i];
            collected.banners.clear();
            collected.memory.onFriendList(step.value ? AsyncValue<FriendList>::data(*step.value) : bannerTestFailed<FriendList>(), kBannerTestEn);
            EXPECT_EQ(collected.banners, step.raised) << "step " << i;
        }
    }
}

TEST(ShellBanners, LoadingValuesRaiseNothingAndKeepTheMemory)
{
    BannerTestCollected collected;
    // Were loading taken for an inbox with a count of 0, the 2 that follows would look like two
    // newcomers and raise a banner.
    collected.memory.onShareInbox(AsyncValue<ShareInbox>::loading(), kBannerTestEn);
    collected.memory.onShareInbox(AsyncValue<ShareInbox>::data(bannerTestInbox(2)), kBannerTestEn);
    EXPECT_TRUE(collected.banners.isEmpty()) << "the first real inbox is still the first";
    // Loading in between must keep the base of 2, so the 4 that follows gains two and not four.
    collected.memory.onShareInbox(AsyncValue<ShareInbox>::loading(), kBannerTestEn);
    collected.memory.onShareInbox(AsyncValue<ShareInbox>::data(bannerTestInbox(4)), kBannerTestEn);
    ASSERT_EQ(collected.banners.size(), 1);
    EXPECT_EQ(collected.banners[0].message, QStringLiteral("2 new shares from your friends"));
}

// The holders as the shell sees them; a test sets the next answer.
const SettableProvider<FriendList> bannerTestFriendsHolder = SettableProvider<FriendList>(FriendList());
const SettableProvider<ShareInbox> bannerTestInboxHolder = SettableProvider<ShareInbox>(ShareInbox());

class ShellBannersScope : public MemoryScopeTest
{
};

TEST_F(ShellBannersScope, FollowsTheHoldersFromTheirFirstValue)
{
    LocaleController locale(*m_prefs);
    ProviderContainer &c = scope({}, {
        localeControllerProvider.overrideWithValue(&locale),
        friendsListProvider.overrideWith([](Ref ref) { return detail::readyTask(ref.watch(bannerTestFriendsHolder)); }),
        shareInboxProvider.overrideWith([](Ref ref) { return detail::readyTask(ref.watch(bannerTestInboxHolder)); }),
    });
    // Both holders are filled before attach, so one request and one unseen share form the base and
    // not news.
    c.set(bannerTestFriendsHolder, FriendList{{}, {bannerTestPerson("Al", "A1")}, {}});
    c.set(bannerTestInboxHolder, bannerTestInbox(1, {bannerTestShare("movie", "Up", false)}));

    QList<ShellBanner> raised;
    ShellBanners banners([&raised](const ShellBanner &b) { raised.append(b); });
    banners.attach(c);
    // The overridden providers answer through tasks, so the event loop has to turn before silence
    // means anything.
    spin(5);
    EXPECT_TRUE(raised.isEmpty()) << "what was there when the shell came raises nothing";

    // One request is added to the known one and the unseen count goes from 1 to 2, so each holder
    // owes exactly one banner.
    c.set(bannerTestFriendsHolder, FriendList{{}, {bannerTestPerson("Al", "A1"), bannerTestPerson("Flo", "F1")}, {}});
    c.set(bannerTestInboxHolder, bannerTestInbox(2, {bannerTestShare("movie", "Up", false)}));
    spin(5);
    // An assert, since the lines below index into the list.
    ASSERT_EQ(raised.size(), 2);
    EXPECT_EQ(raised[0].message, QStringLiteral("Flo sent you a friend request"));
    EXPECT_EQ(raised[1].message, QStringLiteral("Ann shared “Up” with you"));
}

TEST(ShellBanners, TheShellShowsABannerInTheHostAboveIt)
{
    const ShellBanner request = bannerTestBanner("Ann sent you a friend request", "person_add", "Friend request", 30s);
    SnackHost host;
    // The controller is given only the innermost item, so it has to climb from view over page to
    // reach the host.
    QQuickItem page(&host);
    QQuickItem view(&page);
    MainScaffoldController shell;
    shell.setView(&view);
    shell.notifyBanner(request);
    EXPECT_TRUE(host.shown());
    EXPECT_EQ(host.message(), request.message);
    EXPECT_EQ(host.icon(), request.icon);
    EXPECT_EQ(host.kindLabel(), request.kindLabel);

    // This item has no parent and thus no host to find; returning from the call is the whole
    // check.
    QQuickItem alone;
    MainScaffoldController hostless;
    hostless.setView(&alone);
    hostless.notifyBanner(request);
    SUCCEED() << "no host: dropped";

    // Here no view was ever set, so there is not even an item to start climbing from.
    MainScaffoldController viewless;
    viewless.notifyBanner(request);
}

} // namespace
} // namespace zv::test
