// The free hub's holders against the maker-service stand-in over loopback: the four request
// forms, the fallbacks, the back-off on a fake clock, the pager and the home rails.

#include "features/hub/hub_client.h"
#include "features/hub/hub_rails.h"
#include "features/hub/hub_state.h"

#include "core/async/clock.h"
#include "core/crash/maker_service_base.h"
#include "core/reactive/provider_container.h"
#include "support/maker_service_scope.h"
#include "support/run_task.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;
using namespace zv::test;
using namespace std::chrono_literals;

namespace {

// The holders share this one path and differ only by query, so a fault or answer set for it hits
// categories, featured, a category and a collection page alike.
const QString kHubPath = QStringLiteral("/api/hub.php");

// The count of requests belongs to the service, not to the scope: it runs on through a scope
// reset, so the numbers in a test add up over everything asked since its start.
class HubState : public MakerServiceScope
{
protected:
    HubState() : MakerServiceScope(hubClockProvider) {}

    // Watched, as a screen would: a retry then refetches at once.
    template<typename P>
    void watch(const P &p)
    {
        // The callback is empty because only being listened to matters. The subscription is kept
        // in m_subs, since one dropped at the end of this call would leave the provider unwatched
        // again.
        m_subs.push_back(scope().listen(p, [](const auto *, const auto &) {}));
    }
    QList<ServiceCall> hubCalls() const { return m_service.calls(kHubPath); }
    int asked() const { return int(hubCalls().size()); }
    // Waits for at least n requests and then insists on exactly n, so a surplus one fails too:
    // with three already sent, askedTimes(2) is false. A surplus that arrives later is not seen
    // here, which is why tests also move the clock and look at asked().
    bool askedTimes(int n) { return waitUntil([&] { return asked() >= n; }) && asked() == n; }
    // Moves the fake clock on and lets what it woke run.
    void after(std::chrono::seconds by)
    {
        m_clock.advance(by);
        spin(20);
    }
    template<typename T>
    AsyncValue<T> settledState(const AsyncProvider<T> &p)
    {
        // Reading a provider for the first time also starts its fetch, so this needs no watch
        // before it. A wait that runs out is not reported here: the state comes back still loading
        // and the caller's checks fail on it.
        waitUntil([&] { return !scope().read(p).isLoading(); });
        return scope().read(p);
    }

};

TEST_F(HubState, AsksTheFourFormsAsPlainGetsWithEveryValueEncodedAsOne)
{
    // Each request is awaited before the next one starts, because the calls are checked by
    // position below.
    runTask(scope().read(hubCategoriesProvider.future()));
    runTask(scope().read(hubFeaturedProvider.future()));
    // Put into the address as it stands, this slug would split into a category "a" and a second
    // parameter x=1. A category the service does not know gives an empty list, not an error.
    EXPECT_TRUE(runTask(scope().read(hubCategoryProvider(QStringLiteral("a&x=1")).future())).isEmpty());
    auto &pager = scope().read(hubCollectionProvider(101).notifier());
    // Nobody calls loadMore here: the pager asks for its first page, offset 0, as soon as it is
    // made.
    waitUntil([&] { return !pager.state().loading; });

    const QList<ServiceCall> calls = hubCalls();
    ASSERT_EQ(calls.size(), 4);
    using Query = QList<std::pair<QString, QString>>;
    EXPECT_EQ(calls[0].query, (Query{{"categories", "1"}}));
    EXPECT_EQ(calls[1].query, Query{});
    EXPECT_EQ(calls[2].query, (Query{{"category", "a&x=1"}}));
    EXPECT_EQ(calls[3].query, (Query{{"collection", "101"}, {"offset", "0"}, {"limit", "50"}}));
    for (const ServiceCall &call : calls) {
        EXPECT_EQ(call.method, "GET");
        EXPECT_TRUE(call.body.isEmpty());
    }
}

TEST_F(HubState, CategoriesNeverFailAndRetryAfter30ThenDoubleUntilASuccessResets)
{
    m_service.setFault(kHubPath, ServiceFault{500});
    watch(hubCategoriesProvider);
    EXPECT_EQ(runTask(scope().read(hubCategoriesProvider.future())), hubBuiltInCats());
    ASSERT_TRUE(askedTimes(1));

    // The steps add up on the fake clock: 29 s and 1 s reach the first wait of 30 s, then 59 s and
    // 1 s reach the doubled one of 60 s. Stopping one second short shows that no request goes out
    // early.
    after(29s);
    EXPECT_EQ(asked(), 1);
    after(1s);
    ASSERT_TRUE(askedTimes(2));
    after(59s);
    EXPECT_EQ(asked(), 2);
    // The fault goes before the last second passes, so the third request is the one that succeeds.
    m_service.clearFault(kHubPath);
    after(1s);
    ASSERT_TRUE(askedTimes(3));
    const AsyncValue<QList<HubCat>> merged = settledState(hubCategoriesProvider);
    ASSERT_TRUE(merged.hasValue());
    EXPECT_EQ(merged.valueOrNull()->size(), 10); // the fixture's free_movies and kids
    EXPECT_EQ(merged.valueOrNull()->at(4).group, "Entertainment");

    // No further fetch after a success; the next failure waits 30 s again.
    after(600s);
    EXPECT_EQ(asked(), 3);
    m_service.setFault(kHubPath, ServiceFault{0, 0, true});
    // The provider is watched, so invalidating it fetches at once, without any move of the clock.
    // The failure count was cleared by the success, so the wait that follows is 30 s and not the
    // 120 s a third failure in a row would bring.
    scope().invalidate(hubCategoriesProvider);
    ASSERT_TRUE(askedTimes(4));
    EXPECT_EQ(settledState(hubCategoriesProvider).valueOr({}), hubBuiltInCats());
    after(29s);
    EXPECT_EQ(asked(), 4);
    after(1s);
    EXPECT_TRUE(askedTimes(5));
}

TEST_F(HubState, AnyBadCategoriesAnswerGivesTheBuiltInsWithoutGroups)
{
    // In turn: a video count sent as text, a category that is not an object, a list where an
    // object belongs, and a bare null.
    const char *answers[] = {R"({"categories":[{"slug":"x","videos":"12"}]})", R"({"categories":[3]})", R"([])", "null"};
    for (const char *answer : answers) {
        // A fresh scope for each answer, so that no earlier value or pending retry can stand in
        // for the result.
        m_scope.reset();
        m_service.setAnswerText(kHubPath, answer);
        EXPECT_EQ(runTask(scope().read(hubCategoriesProvider.future())), hubBuiltInCats()) << answer;
    }
    m_scope.reset();
    m_service.clearAnswer(kHubPath);
    m_service.setFault(kHubPath, ServiceFault{0, kForever});
    auto pending = scope().read(hubCategoriesProvider.future());
    // Four answers above and this request make five. It must have gone out before the clock moves,
    // or the 20 s would pass before the wait for the answer began.
    ASSERT_TRUE(waitUntil([&] { return asked() == 5; }));
    // The answer never comes, so it is the clock that ends the wait, and the built-in list takes
    // its place just as after a bad answer.
    after(20s);
    EXPECT_EQ(runTask(std::move(pending)), hubBuiltInCats());
}

TEST_F(HubState, AFailedCategoryIsAnErrorWithTheEarlierValueReadableUntilTheRetryMends)
{
    const auto comedy = hubCategoryProvider(QStringLiteral("comedy"));
    watch(comedy);
    const QList<HubCollection> first = runTask(scope().read(comedy.future()));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].count, 130);
    // A category brings only the first 12 items of a collection next to its full count of 130; the
    // rest comes through the pager.
    EXPECT_EQ(first[0].items.size(), 12);

    m_service.setAnswerText(kHubPath, R"({"categories":[{"collections":[{"title":"no id"}]}]})");
    scope().invalidate(comedy);
    ASSERT_TRUE(askedTimes(2));
    AsyncValue<QList<HubCollection>> failed = settledState<QList<HubCollection>>(comedy);
    EXPECT_TRUE(failed.hasError());
    ASSERT_TRUE(failed.hasValue());
    EXPECT_EQ(*failed.valueOrNull(), first);
    // State and future differ after a failure: the state still offers the earlier list beside its
    // error, while whoever awaits the future gets the exception.
    EXPECT_THROW(runTask(scope().read(comedy.future())), HubParseError);

    m_service.clearAnswer(kHubPath);
    m_service.setFault(kHubPath, ServiceFault{500});
    after(30s);
    ASSERT_TRUE(askedTimes(3));
    failed = settledState<QList<HubCollection>>(comedy);
    EXPECT_EQ(failed.errorText(), "hub.php 500");
    EXPECT_EQ(*failed.valueOrNull(), first);

    m_service.clearFault(kHubPath);
    // The unreadable answer and the 500 are two failures in a row, so this time the clock goes on
    // by 60 s, twice the first wait.
    after(60s);
    ASSERT_TRUE(askedTimes(4));
    const AsyncValue<QList<HubCollection>> mended = settledState<QList<HubCollection>>(comedy);
    EXPECT_FALSE(mended.hasError());
    EXPECT_EQ(mended.valueOr({}), first);
}

TEST_F(HubState, ARebuiltOrDisposedHolderDropsItsRetry)
{
    const auto ufo = hubCategoryProvider(QStringLiteral("ufo"));
    watch(ufo);
    // The last value limits the fault to one request, so the rebuild below succeeds without
    // clearFault.
    m_service.setFault(kHubPath, ServiceFault{500, 0, false, 1});
    EXPECT_TRUE(settledState<QList<HubCollection>>(ufo).hasError());
    // Rebuilt before its retry comes: that retry goes with the old build.
    scope().invalidate(ufo);
    ASSERT_TRUE(askedTimes(2));
    EXPECT_EQ(settledState<QList<HubCollection>>(ufo).valueOr({}).size(), 1);
    // Far past the 30 s at which the first build's retry was due; had it survived, a third request
    // would show up here.
    after(600s);
    EXPECT_EQ(asked(), 2);

    m_service.setFault(kHubPath, ServiceFault{500});
    scope().invalidate(ufo);
    ASSERT_TRUE(askedTimes(3));
    EXPECT_TRUE(settledState<QList<HubCollection>>(ufo).hasError());
    // This time a retry is pending when the whole scope goes. The service still holds its count,
    // so it can be asked afterwards.
    dropScope();
    after(600s);
    EXPECT_EQ(asked(), 3);
}

TEST_F(HubState, FeaturedFailsWithoutEarlierValueAndAFirstCategoryFailureHasNone)
{
    m_service.setFault(kHubPath, ServiceFault{503});
    const AsyncValue<QList<HubFeatured>> featured = settledState(hubFeaturedProvider);
    EXPECT_TRUE(featured.hasError());
    EXPECT_FALSE(featured.hasValue());
    EXPECT_EQ(featured.errorText(), "hub.php 503");
    const AsyncValue<QList<HubCollection>> crime = settledState<QList<HubCollection>>(hubCategoryProvider(QStringLiteral("crime")));
    EXPECT_TRUE(crime.hasError());
    EXPECT_FALSE(crime.hasValue());

    // Each key counts its own failures: both retry at 30 s.
    m_service.clearFault(kHubPath);
    watch(hubFeaturedProvider);
    watch(hubCategoryProvider(QStringLiteral("crime")));
    after(30s);
    // Two failures and two retries make four. With one count shared between the keys, the second
    // failure would have to wait 60 s and its retry would be missing here.
    ASSERT_TRUE(askedTimes(4));
    EXPECT_EQ(settledState(hubFeaturedProvider).valueOr({}).size(), 3);
}

TEST_F(HubState, APagerAsksFiftyAtATimeOnceAtATimeAndEndsOnAShortPage)
{
    HubFixture hub = HubFixture::small();
    // Exactly one page long on purpose: 50 items for a limit of 50 cannot tell whether more
    // follow, so the end is known only after a second, empty page. The third call then sends
    // nothing.
    hub.addCollection(QStringLiteral("comedy"), 900, QStringLiteral("Fifty"), 50, QStringLiteral("f"));
    m_service.setHub(hub);
    auto &fifty = scope().read(hubCollectionProvider(900).notifier());
    EXPECT_TRUE(fifty.state().loading);
    ASSERT_TRUE(waitUntil([&] { return !fifty.state().loading; }));
    EXPECT_EQ(fifty.state().items.size(), 50);
    EXPECT_FALSE(fifty.state().reachedEnd);
    runTask(fifty.loadMore());
    EXPECT_TRUE(fifty.state().reachedEnd);
    EXPECT_EQ(fifty.state().items.size(), 50);
    runTask(fifty.loadMore());

    // Two calls in a row: one request.
    auto &stand = scope().read(hubCollectionProvider(101).notifier());
    ASSERT_TRUE(waitUntil([&] { return !stand.state().loading; }));
    // Held without being awaited, so the first page request is still under way when loadMore is
    // called again.
    auto second = stand.loadMore();
    runTask(stand.loadMore());
    runTask(std::move(second));
    EXPECT_EQ(stand.state().items.size(), 100);
    // Ids count from 1, so index 50, the first item of the second page, is number 51: nothing is
    // skipped or doubled at the seam.
    EXPECT_EQ(stand.state().items[50].id, "su0051");

    QStringList asked;
    for (const ServiceCall &call : hubCalls())
        asked.append(call.queryValue("collection") + u'@' + call.queryValue("offset"));
    EXPECT_EQ(asked, (QStringList{"900@0", "900@50", "101@0", "101@50"}));
}

TEST_F(HubState, AFailedPageKeepsItsItemsAndTheNextCallAsksTheSameOffset)
{
    auto &pager = scope().read(hubCollectionProvider(101).notifier());
    ASSERT_TRUE(waitUntil([&] { return !pager.state().loading; }));
    // Each fault lasts for one request and needs no clearing. A pager has no retry of its own on
    // the clock; the next loadMore is what tries again.
    for (const ServiceFault &fault : {ServiceFault{500, 0, false, 1}, ServiceFault{0, 0, true, 1}}) {
        m_service.setFault(kHubPath, fault);
        runTask(pager.loadMore());
        EXPECT_TRUE(pager.state().failed);
        EXPECT_FALSE(pager.state().loading);
        EXPECT_FALSE(pager.state().reachedEnd);
        EXPECT_EQ(pager.state().items.size(), 50);
    }
    runTask(pager.loadMore());
    runTask(pager.loadMore());
    EXPECT_FALSE(pager.state().failed);
    EXPECT_TRUE(pager.state().reachedEnd);
    EXPECT_EQ(pager.state().items.size(), 130);
    QStringList offsets;
    for (const ServiceCall &call : hubCalls())
        offsets.append(call.queryValue("offset"));
    // Offset 50 stands three times, for two failures and the success. The pages bring 50, 50 and
    // 30 items, and the last, being short, marks the end at 130.
    EXPECT_EQ(offsets, (QStringList{"0", "50", "50", "50", "100"}));

    // Reopening continues where it stopped: the pager lives on.
    EXPECT_EQ(&scope().read(hubCollectionProvider(101).notifier()), &pager);
}

TEST_F(HubState, AHomeRailMixesTheCategorysCollectionsAndFailsWithIt)
{
    EXPECT_EQ(runTask(scope().read(homeHubRailProvider(QStringLiteral("kids")).future())).size(), 8);
    const QList<HubItem> crime = runTask(scope().read(homeHubRailProvider(QStringLiteral("crime")).future()));
    ASSERT_EQ(crime.size(), 8);
    // The two ids come from different collections: the rail takes their items in turn instead of
    // using up the first collection before the next.
    EXPECT_EQ(crime[0].id, "cf0001");
    EXPECT_EQ(crime[1].id, "cc0001");
    EXPECT_TRUE(runTask(scope().read(homeHubRailProvider(QStringLiteral("sports")).future())).isEmpty());

    m_service.setFault(kHubPath, ServiceFault{500});
    const auto ufo = homeHubRailProvider(QStringLiteral("ufo"));
    // Only the rail is watched, yet the retry after 30 s mends it: its error and its recovery both
    // come from the category it is built on.
    watch(ufo);
    EXPECT_TRUE(settledState(ufo).hasError());
    m_service.clearFault(kHubPath);
    after(30s);
    ASSERT_TRUE(waitUntil([&] { return scope().read(ufo).hasValue() && !scope().read(ufo).hasError(); }));
    EXPECT_EQ(scope().read(ufo).valueOrNull()->size(), 4);
}

} // namespace
