/*
 * Checks the Live channel lists from the panel's JSON answers to what views receive: order, banner
 * rows, hidden content, saved order, catch-up and pins. One fixture fills the active playlist "p"
 * with two categories, the other adds an inactive playlist "q" whose category is pinned. Answers
 * and gates are set before a list is first read, and later changes are awaited because the lists
 * rebuild asynchronously. Two plain tests at the end cover the divider rule and the fallback for
 * unreadable hidden sets.
 */
#include "live_lists_fixture.h"

#include "state/hidden_content_sets.h"
#include "state/live/live_list_holders.h"
#include "state/pinned_live_categories.h"

#include "core/reactive/qml_holder_registry.h"

namespace zv::test {
namespace {

const QString liveStreamsAction = QStringLiteral("get_live_streams");
const QString liveCategoriesAction = QStringLiteral("get_live_categories");

// Categories X (10) and Y (20); channels y1, x1, z1 (no category), x2 and a banner row of X.
// Y's own request answers nothing, as some panels do.
class LiveListsOfActivePlaylist : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        // The order here, X before Y, is the rail order that the whole list is expected to follow.
        m_panel.setAnswer(liveCategoriesAction, {}, categoriesJson({{"10", "X"}, {"20", "Y"}}));
        // Mixed on purpose: y1 comes before x1 and x2 comes after z1, so provider order cannot
        // pass for rail order.
        m_panel.setAnswer(liveStreamsAction, {},
                          streamsJson({{"31", "y1", "20"}, {"11", "x1", "10"}, {"41", "z1", ""}, {"12", "x2", "10"},
                                       {"19", "=== NEWS ===", "10"}}));
        m_panel.setAnswer(liveStreamsAction, QStringLiteral("10"),
                          streamsJson({{"11", "x1", "10"}, {"12", "x2", "10"}, {"19", "=== NEWS ===", "10"}}));
        m_panel.setAnswer(liveStreamsAction, QStringLiteral("20"), "[]");
        addPanel();
        waitForActiveRepo();
    }
};

TEST_F(LiveListsOfActivePlaylist, AllFollowsTheRailOrderWithoutBannerRowsAndTheEmptyKeyIsAll)
{
    ASSERT_EQ(settled(allLiveCategoriesProvider).size(), 2);
    // X's channels come first in their own order, then Y's, then z1, which has no category. The
    // banner row 19 is dropped.
    const QStringList expected{"x1", "x2", "y1", "z1"};
    // Waits for the content, not just for a loaded list, because the order can still change once
    // the categories arrive.
    ASSERT_TRUE(waitUntil([&] { return namesOf(c().read(liveChannelsProvider(QString())).valueOr({})) == expected; }))
        << namesOf(c().read(liveChannelsProvider(QString())).valueOr({})).join(u',').toStdString();
    EXPECT_EQ(namesOf(settled(liveChannelsProvider(QStringLiteral("")))), expected);
    for (const LiveChannel &channel : settled(liveChannelsProvider(QString())))
        EXPECT_EQ(channel.playlistId().value_or(QString()), QStringLiteral("p"));
    EXPECT_EQ(namesOf(settled(liveChannelsProvider(QStringLiteral("10")))), (QStringList{"x1", "x2"}));
}

TEST_F(LiveListsOfActivePlaylist, AHiddenCategoryLeavesAllButStaysInItsOwnList)
{
    // Five rows less the banner. Settling the list first means the hide below has to update one
    // that is already built.
    ASSERT_EQ(settled(liveChannelsProvider(QString())).size(), 4);
    runTask(c().read(hiddenLiveCategoriesProvider.notifier()).hide(QStringLiteral("10")));
    ASSERT_TRUE(waitUntil([&] { return namesOf(c().read(liveChannelsProvider(QString())).valueOr({})) == QStringList{"y1", "z1"}; }))
        << namesOf(c().read(liveChannelsProvider(QString())).valueOr({})).join(u',').toStdString();
    EXPECT_EQ(namesOf(settled(liveChannelsProvider(QStringLiteral("10")))), (QStringList{"x1", "x2"}));
    // This holder leaves out the hidden X, while allLiveCategoriesProvider counted both.
    EXPECT_EQ(settled(liveCategoriesProvider).size(), 1);

    // Hiding a single channel, here x2, does remove it from its category's own list, unlike hiding
    // the category.
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(QStringLiteral("12")));
    EXPECT_TRUE(waitUntil([&] { return namesOf(c().read(liveChannelsProvider(QStringLiteral("10"))).valueOr({})) == QStringList{"x1"}; }));
}

TEST_F(LiveListsOfActivePlaylist, ACategoryWhoseOwnRequestIsEmptyListsItsChannelsFromTheWholeList)
{
    // The request for 20 answers "[]", so y1 can only come from the whole list, matched by its
    // category_id.
    EXPECT_EQ(namesOf(settled(liveChannelsProvider(QStringLiteral("20")))), (QStringList{"y1"}));
}

TEST_F(LiveListsOfActivePlaylist, ASavedChannelOrderGoesFirstAndTheRestKeepTheirPlace)
{
    m_panel.setAnswer(liveStreamsAction, QStringLiteral("30"), streamsJson({{"51", "a", "30"}, {"52", "b", "30"}, {"53", "c", "30"}}));
    // The saved order names 52 and 51 but not 53, so b and a lead and c follows.
    runTask(db().writeChannelOrder(QStringLiteral("p"), QStringLiteral("live"), QStringLiteral("30"), {"52", "51"}));
    EXPECT_EQ(namesOf(settled(liveChannelsProvider(QStringLiteral("30")))), (QStringList{"b", "a", "c"}));
}

TEST_F(LiveListsOfActivePlaylist, CatchupListsTheChannelsWithAnArchive)
{
    // Replaces the whole-list answer from SetUp before this test reads any list.
    m_panel.setAnswer(liveStreamsAction, {},
                      R"([{"stream_id":"1","name":"plain"},{"stream_id":"2","name":"archived","tv_archive":1}])");
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(catchupChannelsProvider);
        return v.hasValue() && !v.isLoading();
    }));
    EXPECT_EQ(namesOf(*c().read(catchupChannelsProvider).valueOrNull()), (QStringList{"archived"}));
}

TEST_F(LiveListsOfActivePlaylist, ViewsFindTheListsByName)
{
    registerLiveListQmlHolders();
    for (const char *name : {"allLiveCategoriesProvider", "liveCategoriesProvider", "liveChannelsProvider", "pinnedCategoryChannelsProvider",
                             "catchupChannelsProvider", "recentlyWatchedChannelsProvider"})
        EXPECT_NE(QmlHolderRegistry::instance().find(QString::fromLatin1(name)), nullptr) << name;

    QmlSnapshot last;
    const auto *subscribe = QmlHolderRegistry::instance().find(QStringLiteral("liveChannelsProvider"));
    ASSERT_NE(subscribe, nullptr);
    // Without an argument the subscription gives the whole list. It is declared after last and so
    // destroyed first, which keeps the callback from writing to a dead snapshot.
    ProviderSubscription watching = (*subscribe)(c(), QVariant(), [&](const QmlSnapshot &s) { last = s; });
    // The list shows in provider order until the categories are there, then in theirs.
    ASSERT_TRUE(waitUntil([&] {
        return !last.loading && last.value.toList().size() == 4
               && last.value.toList().first().toMap().value(QStringLiteral("name")).toString() == QStringLiteral("x1");
    }));
    // The identity joins playlist id and stream id, so equal stream ids in two playlists stay
    // distinct.
    EXPECT_EQ(last.value.toList().first().toMap().value(QStringLiteral("identity")).toString(), QStringLiteral("p|11"));
}

// A pin of a category of a second playlist, whose id holds a colon.
class PinnedLiveCategory : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        addPanel();
        m_second.setAnswer(liveStreamsAction, QStringLiteral("sport:uk"),
                           streamsJson({{"71", "Sport One", "sport:uk"}, {"79", "##### UK #####", "sport:uk"}, {"72", "Sport Two", "sport:uk"}}));
        // Added as inactive, so "p" stays the active playlist and the pin has to reach across to
        // "q".
        addPanelPlaylist(m_second, QStringLiteral("q"), false, 1);
        waitForActiveRepo();
    }

    XtreamPanel m_second;
    const QString m_pin = pinSelId(QStringLiteral("q"), QStringLiteral("sport:uk"));
};

TEST_F(PinnedLiveCategory, ListsThatPlaylistsChannelsWithTheirDividerRow)
{
    // The category part may hold colons, so only the one after the playlist id separates: "q" and
    // "sport:uk". Splitting at the last colon would give "q:sport" and "uk".
    ASSERT_EQ(m_pin, QStringLiteral("pin:q:sport:uk"));
    const QList<LiveChannel> pinned = settled(pinnedCategoryChannelsProvider(m_pin));
    // Pinned lists keep divider rows and the panel's order, whereas the active playlist's lists
    // drop them.
    EXPECT_EQ(namesOf(pinned), (QStringList{"Sport One", "##### UK #####", "Sport Two"}));
    for (const LiveChannel &channel : pinned)
        EXPECT_EQ(channel.playlistId().value_or(QString()), QStringLiteral("q"));
    // A pin without a category part gives an empty list and no error; settled would fail on one.
    EXPECT_TRUE(settled(pinnedCategoryChannelsProvider(QStringLiteral("pin:q"))).isEmpty());
}

TEST_F(PinnedLiveCategory, HidesWhatThatPlaylistHides)
{
    // This writes q's stored set directly, so the revision is bumped by hand to make the lists
    // read it again.
    m_prefs->setStringList(hiddenSetKey(hiddenChannelsKey, QStringLiteral("q")), {"72"});
    bumpHiddenRevision();
    EXPECT_EQ(namesOf(settled(pinnedCategoryChannelsProvider(m_pin))), (QStringList{"Sport One", "##### UK #####"}));

    // Hiding the category empties its pinned list, while on the active playlist a hidden category
    // keeps its own list.
    m_prefs->setStringList(hiddenSetKey(hiddenLiveCategoriesKey, QStringLiteral("q")), {"sport:uk"});
    bumpHiddenRevision();
    EXPECT_TRUE(waitUntil([&] {
        const auto v = c().read(pinnedCategoryChannelsProvider(m_pin));
        return !v.isLoading() && v.hasValue() && v.valueOrNull()->isEmpty();
    }));
}

TEST_F(PinnedLiveCategory, WithAdultContentHiddenWaitsFifteenSecondsForTheAdultCategoriesThenFillsWhenTheyCome)
{
    ReadyLatch gate;
    liveTestAdultIdsGate = &gate;
    // This first read starts the holder, so the gate has to be in place before it.
    c().read(pinnedCategoryChannelsProvider(m_pin));
    ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() > 0; }));
    spin(50);
    // Real time has passed but the fake clock has not moved, so the list must still be loading.
    EXPECT_TRUE(c().read(pinnedCategoryChannelsProvider(m_pin)).isLoading());

    m_clock.advance(std::chrono::seconds(15));
    // When the wait runs out the list settles empty instead of showing channels that were not
    // checked against the adult categories.
    EXPECT_TRUE(settled(pinnedCategoryChannelsProvider(m_pin)).isEmpty());

    gate.open();
    // The late answer rebuilds the list without a new request from the test; the 3 rows include
    // the divider.
    EXPECT_TRUE(waitUntil([&] { return c().read(pinnedCategoryChannelsProvider(m_pin)).valueOr({}).size() == 3; }));
}

TEST_F(PinnedLiveCategory, WithAdultContentVisibleDoesNotWaitForTheAdultCategories)
{
    ReadyLatch gate;
    liveTestAdultIdsGate = &gate;
    c().set(liveTestVisibility, AdultVisibility::visible);
    EXPECT_EQ(settled(pinnedCategoryChannelsProvider(m_pin)).size(), 3);
    // No timeout was even started, so the list did not merely outlast a short wait.
    EXPECT_EQ(m_clock.pendingSleeps(), 0);
    gate.open();
}

TEST(LiveListRules, DividerNames)
{
    struct Case
    {
        const char *name;
        bool divider;
    };
    // The cases pin a run of three symbols anywhere in the name: "a***b" counts, the pairs in
    // "__x" and "News -- Live" do not, and "-_-" shows that the symbols may be mixed.
    for (const Case &c : {Case{"=== NEWS ===", true}, Case{"#### SPORT", true}, Case{"a***b", true}, Case{"__x", false},
                          Case{"News -- Live", false}, Case{"BBC One", false}, Case{"-_-", true}, Case{"", false}})
        EXPECT_EQ(isChannelDividerName(QString::fromUtf8(c.name)), c.divider) << c.name;
}

TEST(LiveListRules, AnUnreadableHiddenViewHidesNothing)
{
    auto failing = []() -> QCoro::Task<HiddenByPlaylist> {
        throw std::runtime_error("unreadable");
        // Never reached, but it makes the lambda a coroutine, so the exception arrives when the
        // task is awaited and not at the call, outside the function under test.
        co_return HiddenByPlaylist{};
    };
    const HiddenByPlaylist none = runTask(hiddenByPlaylistOrNone(failing()));
    EXPECT_FALSE(none.hides(QStringLiteral("p"), QStringLiteral("1")));
    EXPECT_EQ(none.totalIds(), 0);
}

} // namespace
} // namespace zv::test
