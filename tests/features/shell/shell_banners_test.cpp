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

const QString kEn = QStringLiteral("en");

Friend person(const char *name, const char *code)
{
    Friend f;
    f.name = QString::fromUtf8(name);
    f.code = QString::fromLatin1(code);
    return f;
}

SharedItem share(const char *kind, const char *title, bool seen, const char *from = "Ann")
{
    SharedItem item;
    item.kind = QString::fromLatin1(kind);
    item.title = QString::fromUtf8(title);
    item.seen = seen;
    item.fromName = QString::fromUtf8(from);
    return item;
}

ShareInbox inbox(qint64 unseen, QList<SharedItem> shares = {})
{
    return ShareInbox{std::move(shares), unseen};
}

template<typename T>
AsyncValue<T> failed()
{
    return AsyncValue<T>::failure(std::make_exception_ptr(std::runtime_error("offline")));
}

struct Collected
{
    QList<ShellBanner> banners;
    ShellBanners memory{[this](const ShellBanner &b) { banners.append(b); }};
};

// One step of a scripted sequence: a value (or a failure when none) and the banners it raises.
template<typename T>
struct Step
{
    std::optional<T> value;
    QList<ShellBanner> raised;
};

struct ShareCase
{
    const char *name;
    QList<Step<ShareInbox>> steps;
};

struct FriendCase
{
    const char *name;
    QList<Step<FriendList>> steps;
};

ShellBanner banner(const char *message, const char *icon, const char *kind, std::chrono::milliseconds duration)
{
    return ShellBanner{QString::fromUtf8(message), QString::fromLatin1(icon), QString::fromUtf8(kind), duration};
}

TEST(ShellBanners, SharesAnnounceWhatTheUnseenCountGained)
{
    const QList<SharedItem> films{share("movie", "Old one", true), share("movie", "NF - Heat (1995)", false),
                                  share("series", "Later", false)};
    const QList<ShareCase> cases{
        {"the first inbox only sets the count; one more is the first unseen share",
         {{inbox(4, films), {}},
          {inbox(5, films), {banner("Ann shared “Netflix - Heat (1995)” with you", "movie", "Movie", 30s)}}}},
        {"several newcomers are counted",
         {{inbox(2, films), {}}, {inbox(5, films), {banner("3 new shares from your friends", "theaters", "Shared", 30s)}}}},
        {"a channel keeps its title as sent",
         {{inbox(0), {}},
          {inbox(1, {share("channel", "NF - Sky One", false, "Bo")}),
           {banner("Bo shared “NF - Sky One” with you", "live_tv", "Live", 30s)}}}},
        {"a series share and an unknown kind",
         {{inbox(0), {}},
          {inbox(1, {share("series", "Dark", false)}), {banner("Ann shared “Dark” with you", "tv", "Series", 30s)}},
          {inbox(2, {share("podcast", "Talk", false)}), {banner("Ann shared “Talk” with you", "theaters", "Shared", 30s)}}}},
        {"no unseen share in the list names a friend and no title",
         {{inbox(0), {}}, {inbox(1, {share("movie", "Seen", true)}), {banner("A friend shared “” with you", "theaters", "Shared", 30s)}}}},
        {"a sender's name is not filled again",
         {{inbox(0), {}}, {inbox(1, {share("movie", "Up", false, "%t %s")}), {banner("%t %s shared “Up” with you", "movie", "Movie", 30s)}}}},
        {"a count that went down is the new base",
         {{inbox(5), {}}, {inbox(2), {}}, {inbox(3, films), {banner("Ann shared “Netflix - Heat (1995)” with you", "movie", "Movie", 30s)}}}},
        {"a failed load changes nothing",
         {{inbox(3, films), {}}, {std::nullopt, {}}, {inbox(3, films), {}}}},
        {"a failure before the first inbox keeps it the first",
         {{std::nullopt, {}}, {inbox(3, films), {}}}},
    };
    for (const ShareCase &c : cases) {
        SCOPED_TRACE(c.name);
        Collected collected;
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            const Step<ShareInbox> &step = c.steps[i];
            collected.banners.clear();
            collected.memory.onShareInbox(step.value ? AsyncValue<ShareInbox>::data(*step.value) : failed<ShareInbox>(), kEn);
            EXPECT_EQ(collected.banners, step.raised) << "step " << i;
        }
    }
}

TEST(ShellBanners, FriendsAnnounceNewRequestsAndAcceptedOnes)
{
    const FriendList start{{person("Cy", "C1")}, {person("Di", "D1")}, {person("Bo", "B1"), person("Ed", "E1")}};
    FriendList request = start;
    request.incoming.append(person("   ", "N1"));
    FriendList accepted = start;
    accepted.outgoing = {person("Ed", "E1")};
    accepted.friends.append(person(" Bo ", "B1"));
    FriendList stranger = start;
    stranger.friends.append(person("Zed", "Z1"));

    const QList<FriendCase> cases{
        {"the first value raises nothing", {{request, {}}}},
        {"a request from a blank name",
         {{start, {}}, {request, {banner("ZelvoView user sent you a friend request", "person_add", "Friend request", 30s)}}}},
        {"an outgoing request that turned friend",
         {{start, {}}, {accepted, {banner("Bo accepted your friend request", "people", "", 5s)}}}},
        {"a new friend who was no request of mine", {{start, {}}, {stranger, {}}}},
        {"a request already seen is not announced again", {{request, {}}, {request, {}}}},
        {"an error between two equal answers", {{start, {}}, {std::nullopt, {}}, {start, {}}}},
        {"an error keeps what was seen, so the next request still shows",
         {{start, {}},
          {std::nullopt, {}},
          {request, {banner("ZelvoView user sent you a friend request", "person_add", "Friend request", 30s)}}}},
    };
    for (const FriendCase &c : cases) {
        SCOPED_TRACE(c.name);
        Collected collected;
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            const Step<FriendList> &step = c.steps[i];
            collected.banners.clear();
            collected.memory.onFriendList(step.value ? AsyncValue<FriendList>::data(*step.value) : failed<FriendList>(), kEn);
            EXPECT_EQ(collected.banners, step.raised) << "step " << i;
        }
    }
}

TEST(ShellBanners, LoadingValuesRaiseNothingAndKeepTheMemory)
{
    Collected collected;
    collected.memory.onShareInbox(AsyncValue<ShareInbox>::loading(), kEn);
    collected.memory.onShareInbox(AsyncValue<ShareInbox>::data(inbox(2)), kEn);
    EXPECT_TRUE(collected.banners.isEmpty()) << "the first real inbox is still the first";
    collected.memory.onShareInbox(AsyncValue<ShareInbox>::loading(), kEn);
    collected.memory.onShareInbox(AsyncValue<ShareInbox>::data(inbox(4)), kEn);
    ASSERT_EQ(collected.banners.size(), 1);
    EXPECT_EQ(collected.banners[0].message, QStringLiteral("2 new shares from your friends"));
}

// The holders as the shell sees them; a test sets the next answer.
const SettableProvider<FriendList> bannerTestFriends = SettableProvider<FriendList>(FriendList());
const SettableProvider<ShareInbox> bannerTestInbox = SettableProvider<ShareInbox>(ShareInbox());

class ShellBannersScope : public MemoryScopeTest
{
};

TEST_F(ShellBannersScope, FollowsTheHoldersFromTheirFirstValue)
{
    LocaleController locale(*m_prefs);
    ProviderContainer &c = scope({}, {
        localeControllerProvider.overrideWithValue(&locale),
        friendsListProvider.overrideWith([](Ref ref) { return detail::readyTask(ref.watch(bannerTestFriends)); }),
        shareInboxProvider.overrideWith([](Ref ref) { return detail::readyTask(ref.watch(bannerTestInbox)); }),
    });
    c.set(bannerTestFriends, FriendList{{}, {person("Al", "A1")}, {}});
    c.set(bannerTestInbox, inbox(1, {share("movie", "Up", false)}));

    QList<ShellBanner> raised;
    ShellBanners banners([&raised](const ShellBanner &b) { raised.append(b); });
    banners.attach(c);
    spin(5);
    EXPECT_TRUE(raised.isEmpty()) << "what was there when the shell came raises nothing";

    c.set(bannerTestFriends, FriendList{{}, {person("Al", "A1"), person("Flo", "F1")}, {}});
    c.set(bannerTestInbox, inbox(2, {share("movie", "Up", false)}));
    spin(5);
    ASSERT_EQ(raised.size(), 2);
    EXPECT_EQ(raised[0].message, QStringLiteral("Flo sent you a friend request"));
    EXPECT_EQ(raised[1].message, QStringLiteral("Ann shared “Up” with you"));
}

TEST(ShellBanners, TheShellShowsABannerInTheHostAboveIt)
{
    const ShellBanner request = banner("Ann sent you a friend request", "person_add", "Friend request", 30s);
    SnackHost host;
    QQuickItem page(&host);
    QQuickItem view(&page);
    MainScaffoldController shell;
    shell.setView(&view);
    shell.notifyBanner(request);
    EXPECT_TRUE(host.shown());
    EXPECT_EQ(host.message(), request.message);
    EXPECT_EQ(host.icon(), request.icon);
    EXPECT_EQ(host.kindLabel(), request.kindLabel);

    QQuickItem alone;
    MainScaffoldController hostless;
    hostless.setView(&alone);
    hostless.notifyBanner(request);
    SUCCEED() << "no host: dropped";

    MainScaffoldController viewless;
    viewless.notifyBanner(request);
}

} // namespace
} // namespace zv::test
