// Opening a share on the user's own playlists: the stand-in panel as the active playlist, its
// search index written as a build writes it, the maker's service stand-in hearing the opened
// reports, and a fake clock for the bound on a search.

#include "state/search/search_fixture.h"

#include "core/crash/maker_service_base.h"
#include "core/i18n/locale_controller.h"
#include "features/friends/friends_routes.h"
#include "features/friends/share_resolver_opening.h"
#include "state/search/search_index_build.h"
#include "support/maker_service_standin.h"

#include "core/navigation/navigator.h"
#include "features/detail/detail_routes.h"
#include "support/root_navigator_scene.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace zv::test {
namespace {

// Lives behind a shared_ptr held by both the test and the coroutine filling it, so a plan that
// arrives late still has a valid place to go.
struct SharePlanRun
{
    // Set after plan, so a reader that sees true can read plan.
    bool done = false;
    std::optional<ShareOpenPlan> plan;
};

// Both parameters are taken by value because the caller goes on at the first suspension; the
// coroutine frame then owns the task and keeps the result alive. QCoro tasks start at once, so a
// caller may drop the returned task and watch out->done instead.
QCoro::Task<void> shareRunPlan(QCoro::Task<ShareOpenPlan> planning, std::shared_ptr<SharePlanRun> out)
{
    out->plan = co_await std::move(planning);
    out->done = true;
}

// A channel to be indexed, written with literals. An empty epgId or category means the field is
// left out of the stored summary; a null pointer is not allowed, since indexChannels reads the
// first character.
struct IndexedChannel
{
    const char *id;
    const char *name;
    const char *epgId = "";
    const char *category = "";
};

class ShareResolverTest : public SearchTest
{
protected:
    // The service address is in place before the base fixture sets up, so nothing built there
    // starts with another one. The panel is added next, and the wait makes it the active playlist
    // before a test plans anything.
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        SearchTest::SetUp();
        addPanel();
        waitForActiveRepo();
    }
    void TearDown() override
    {
        // Searches given up on still run; they end before the scope goes.
        EXPECT_TRUE(waitUntil([] { return shareResolutionsRunning() == 0; }));
        SearchTest::TearDown();
        setMakerServiceBase(QUrl());
    }

    // Adds to the base fixture's overrides instead of replacing them. The cast passes the fake as
    // the plain Clock pointer the provider deals in; the provider does not own it.
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out = SearchTest::extraOverrides();
        out.push_back(shareResolverClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)));
        return out;
    }

    // Writes live rows for playlist "p" straight to the database, with no panel request. It does
    // not mark the index as built: a test that wants a finished index calls markBuilt as well, and
    // one that wants a partial index leaves it out.
    void indexChannels(const QList<IndexedChannel> &channels)
    {
        QList<SearchIndexRow> rows;
        for (const IndexedChannel &c : channels) {
            QJsonObject summary{{QStringLiteral("stream_id"), QString::fromUtf8(c.id)}, {QStringLiteral("name"), QString::fromUtf8(c.name)}};
            // An empty literal leaves the key out altogether, so the row reads as a channel
            // without a guide id rather than with a blank one. The category below follows the same
            // rule.
            if (*c.epgId)
                summary.insert(QStringLiteral("epg_channel_id"), QString::fromUtf8(c.epgId));
            if (*c.category)
                summary.insert(QStringLiteral("category_id"), QString::fromUtf8(c.category));
            SearchIndexRow row;
            row.playlistId = QStringLiteral("p");
            row.kind = static_cast<int>(SearchKind::live);
            row.itemId = QString::fromUtf8(c.id);
            // The searched name is lower case while the summary keeps the original spelling:
            // "Alpha One HD" is stored as "alpha one hd" here, and the tests still expect "Alpha
            // One HD" back.
            row.nameLower = QString::fromUtf8(c.name).toLower();
            row.summaryJson = QString::fromUtf8(QJsonDocument(summary).toJson(QJsonDocument::Compact));
            rows.append(row);
        }
        runTask(db().searchIndexInsert(rows));
    }
    // Complete and built just now: the index answers every search.
    void markBuilt()
    {
        markIndexComplete(QStringLiteral("p"));
        // The build time is the system clock's, as milliseconds in text; m_clock plays no part in
        // it.
        runTask(db().putCache(SearchIndexKeys::built(QStringLiteral("p")), QString::number(QDateTime::currentMSecsSinceEpoch())));
    }

    // Runs the planning to its end and returns the plan, so it cannot be used where the search is
    // held up; the timeout test starts planShareOpening itself. screenShown is handed over as a
    // callback with a fixed answer for this call.
    ShareOpenPlan plan(const ShareLookup &lookup, bool screenShown = true)
    {
        return runTask(planShareOpening(c(), lookup, [screenShown] { return screenShown; }));
    }
    // An empty refId becomes no id at all. The title goes in as written, since trimming is the job
    // of ShareLookup::of.
    static ShareLookup lookup(const char *kind, const char *title, QJsonObject extra = {}, const char *refId = "")
    {
        return ShareLookup::of(QString::fromUtf8(kind), *refId ? std::optional<QString>(QString::fromUtf8(refId)) : std::nullopt,
                               QString::fromUtf8(title), extra);
    }
    // Serves film lists as well as live ones: it just writes the array as compact JSON.
    static QByteArray liveJson(const QJsonArray &rows) { return QJsonDocument(rows).toJson(QJsonDocument::Compact); }

    MakerServiceStandIn m_service;
};

// Keeps the order of the list, so comparing the result also checks the ranking.
QStringList channelNames(const QList<LiveChannel> &channels)
{
    QStringList out;
    for (const LiveChannel &c : channels)
        out.append(c.name());
    return out;
}

TEST_F(ShareResolverTest, AChannelWithTheSharedGuideIdComesBeforeThoseMatchingByName)
{
    // 11 and 12 both match "ALPHA ONE FHD" by name once the quality is set aside, and 12 alone has
    // the shared guide id. It is indexed second, so its first place in the plan comes from the
    // guide id. 13 matches in neither way and must stay out.
    indexChannels({{"11", "Alpha One HD", "alpha.hd"}, {"12", "Alpha One SD", "alpha.one"}, {"13", "Beta Two", "beta"}});
    markBuilt();
    // The spaces around the guide id are deliberate: they are trimmed on reading, so " alpha.one "
    // still equals the indexed "alpha.one".
    const ShareLookup shared = lookup("channel", "ALPHA ONE FHD", {{QStringLiteral("epgId"), QStringLiteral(" alpha.one ")}});

    const ShareOpenPlan asked = plan(shared);
    EXPECT_EQ(asked.step, ShareOpenStep::pickChannel);
    EXPECT_EQ(channelNames(asked.channels), (QStringList{QStringLiteral("Alpha One SD"), QStringLiteral("Alpha One HD")}));
    const std::unique_ptr<SharePickerController> picker(SharePickerController::forChannels(shared.title, asked.channels));
    EXPECT_EQ(picker->rows(), channelNames(asked.channels));
    EXPECT_TRUE(picker->body().contains(QStringLiteral("ALPHA ONE FHD")));

    // With the screen gone nobody can choose: several candidates give the notice.
    EXPECT_EQ(plan(shared, false).step, ShareOpenStep::notice);

    // Without a screen the best match is taken.
    SharedItem quiet;
    quiet.kind = QStringLiteral("channel");
    quiet.title = shared.title;
    quiet.extra = QJsonObject{{QStringLiteral("epgId"), QStringLiteral("alpha.one")}};
    // This path returns one item instead of a plan with candidates, so the guide id has to settle
    // on 12 by itself.
    const std::optional<ResolvedShare> found = runTask(resolveSharedItemLocally(c(), quiet));
    ASSERT_TRUE(found && std::holds_alternative<LiveChannel>(*found));
    EXPECT_EQ(std::get<LiveChannel>(*found).streamId(), QStringLiteral("12"));
}

TEST_F(ShareResolverTest, ATitleTaggedInAnotherLanguageAsksBetweenTheCopiesFound)
{
    // 301 and 302 are the same film under different language tags, neither of them the shared EN.
    // 304 has just the year in common and must not be offered.
    indexRows(QStringLiteral("p"), SearchKind::movie,
              {{"301", "FR - X (2010)", ""}, {"302", "DE - X (2010)", ""}, {"304", "Y (2010)", ""}});
    markBuilt();

    const ShareOpenPlan asked = plan(lookup("movie", "EN - X (2010)"));
    // Equal matches keep the search's order.
    ASSERT_EQ(asked.step, ShareOpenStep::pickFilm);
    QStringList ids;
    for (const Movie &film : asked.films)
        ids.append(film.streamId());
    EXPECT_EQ(ids, (QStringList{QStringLiteral("302"), QStringLiteral("301")}));

    const std::unique_ptr<SharePickerController> picker(SharePickerController::forFilms(QStringLiteral("EN - X (2010)"), asked.films));
    EXPECT_EQ(picker->rows(), (QStringList{QStringLiteral("DE - X (2010)"), QStringLiteral("FR - X (2010)")}));
    // The spy is attached before the first answer, so it counts both calls below. One signal, with
    // false as its argument, shows that the later choose was ignored, and chosen stays empty.
    QSignalSpy answers(picker.get(), &SharePickerController::answered);
    picker->cancel();
    picker->choose(0); // too late: the cancel was the answer
    ASSERT_EQ(answers.size(), 1);
    EXPECT_FALSE(answers.first().first().toBool());
    EXPECT_FALSE(picker->chosen().has_value());

    // A title without a tag never asks: the first candidate opens.
    const ShareOpenPlan untagged = plan(lookup("movie", "X (2010)"));
    ASSERT_EQ(untagged.step, ShareOpenStep::openFilm);
    // Both copies match the untagged title, yet the plan carries one film, so there is nothing
    // left to choose from.
    EXPECT_EQ(untagged.films.size(), 1);
}

TEST_F(ShareResolverTest, TheSendersCategoryIsTriedFirstAndItsIdCountsOnlyForTheSameTitle)
{
    // This test indexes no rows, so the films it expects come from this category listing.
    m_panel.setAnswer(QStringLiteral("get_vod_streams"), QStringLiteral("101"),
                      liveJson({QJsonObject{{QStringLiteral("stream_id"), QStringLiteral("900")}, {QStringLiteral("name"), QStringLiteral("Other Film")}},
                                QJsonObject{{QStringLiteral("stream_id"), QStringLiteral("901")}, {QStringLiteral("name"), QStringLiteral("Night Train (2004)")}}}));
    markBuilt();
    struct Case
    {
        const char *title;
        const char *refId;
        const char *wanted; // "" for the notice
    };
    // Film 900 is "Other Film", so sharing "Night Train" with id 900 must pass it over and open
    // 901, whose name differs from the title by the year alone. With id 901, or "Other Film" with
    // 900, id and title agree. In the last case id 900 exists but its title does not fit, and the
    // id alone must not open it.
    for (const Case &t : {Case{"Night Train", "900", "901"}, Case{"Night Train", "901", "901"}, Case{"Other Film", "900", "900"},
                          Case{"Nothing Like It", "900", ""}}) {
        SCOPED_TRACE(std::string(t.title) + " / " + t.refId);
        const ShareOpenPlan opened = plan(lookup("movie", t.title, {{QStringLiteral("categoryId"), QStringLiteral("101")}}, t.refId));
        if (!*t.wanted) {
            EXPECT_EQ(opened.step, ShareOpenStep::notice);
            continue;
        }
        ASSERT_EQ(opened.step, ShareOpenStep::openFilm);
        EXPECT_EQ(opened.films.first().streamId(), QString::fromUtf8(t.wanted));
    }
    // A lower bound rather than one request per case, so the test does not depend on whether a
    // listing is reused between cases.
    EXPECT_GE(m_panel.requestCount(QStringLiteral("get_vod_streams")), 1);
}

TEST_F(ShareResolverTest, AnAdultFlaggedChannelOfAPlainCategoryIsNeverChosenWhileAdultContentIsHidden)
{
    // 50 carries the adult flag, while 51 has no flag but a tagged name. The notice in the hidden
    // case therefore also means that 51 is not opened in place of 50.
    m_panel.setAnswer(QStringLiteral("get_live_streams"), QStringLiteral("3"),
                      liveJson({QJsonObject{{QStringLiteral("stream_id"), QStringLiteral("50")}, {QStringLiteral("name"), QStringLiteral("Late Show")},
                                            {QStringLiteral("category_id"), QStringLiteral("3")}, {QStringLiteral("is_adult"), 1}},
                                QJsonObject{{QStringLiteral("stream_id"), QStringLiteral("51")}, {QStringLiteral("name"), QStringLiteral("[X] Late Show")},
                                            {QStringLiteral("category_id"), QStringLiteral("3")}}}));
    markBuilt();
    const ShareLookup shared = lookup("channel", "Late Show", {{QStringLiteral("categoryId"), QStringLiteral("3")}}, "50");
    struct Case
    {
        AdultVisibility visibility;
        ShareOpenStep step;
    };
    // Both cases use the same container and the same lookup, so the changed visibility has to take
    // effect on the very next plan.
    for (const Case &t : {Case{AdultVisibility::hidden, ShareOpenStep::notice}, Case{AdultVisibility::visible, ShareOpenStep::openChannel}}) {
        SCOPED_TRACE(t.visibility == AdultVisibility::hidden ? "hidden" : "visible");
        c().set(searchTestVisibility, t.visibility);
        const ShareOpenPlan opened = plan(shared);
        EXPECT_EQ(opened.step, t.step);
        if (t.step == ShareOpenStep::openChannel)
            EXPECT_EQ(opened.channels.first().streamId(), QStringLiteral("50"));
    }
}

TEST_F(ShareResolverTest, WhatTheUserHidesIsNeverACandidateThoughTheSearchStillRuns)
{
    m_panel.setAnswer(QStringLiteral("get_live_streams"), QStringLiteral("4"),
                      liveJson({QJsonObject{{QStringLiteral("stream_id"), QStringLiteral("60")}, {QStringLiteral("name"), QStringLiteral("Delta Four")},
                                            {QStringLiteral("category_id"), QStringLiteral("4")}}}));
    // 60 is in the category listing above and in the index too. The index rows carry their
    // category, which lets a hidden category rule out a channel found by searching.
    indexChannels({{"60", "Delta Four", "", "4"}, {"61", "Delta Four HD", "", "5"}, {"62", "Delta Four FHD", "", "6"}});
    markBuilt();
    const ShareLookup shared = lookup("channel", "Delta Four", {{QStringLiteral("categoryId"), QStringLiteral("4")}}, "60");
    // Three and not four: 60 is found in the listing and in the index but counts once.
    ASSERT_EQ(plan(shared).channels.size(), 3);

    // Hiding category 4 removes 60 and hiding the channel removes 62, so 61 is the single
    // candidate left and opens without a picker.
    runTask(c().read(hiddenLiveCategoriesProvider.notifier()).hide(QStringLiteral("4")));
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(QStringLiteral("62")));
    // The first plan read the listing, so the requests are cleared to make the count below cover
    // the second plan alone.
    m_panel.clearRequests();
    const ShareOpenPlan opened = plan(shared);
    ASSERT_EQ(opened.step, ShareOpenStep::openChannel);
    EXPECT_EQ(opened.channels.first().streamId(), QStringLiteral("61"));
    // The hidden category is not even read.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_live_streams")), 0);
}

TEST_F(ShareResolverTest, NothingFoundSaysTheCatalogueIsLoadingUntilItIsBuiltThenNamesTheTitle)
{
    // Neither title matches the one row indexed below, so what changes between the checks is the
    // state of the index, not the result of the search.
    const ShareLookup channel = lookup("channel", "UK: Zeta Nowhere");
    const ShareLookup film = lookup("movie", "NF - Nowhere Film");

    // Never built, then rows without a finished build.
    EXPECT_EQ(plan(channel).notice.titleKey, QStringLiteral("share_catalogue_loading_title"));
    // A row without markBuilt stands for a build still under way: a miss proves nothing yet, so
    // the notice must not call the title unavailable.
    indexChannels({{"70", "Gamma Three"}});
    EXPECT_EQ(plan(film).notice.titleKey, QStringLiteral("share_catalogue_loading_title"));
    EXPECT_EQ(plan(film).notice.body, uiText(QStringLiteral("share_catalogue_loading")));

    markBuilt();
    const ShareOpenPlan noChannel = plan(channel);
    EXPECT_EQ(noChannel.step, ShareOpenStep::notice);
    EXPECT_EQ(noChannel.notice.titleKey, QStringLiteral("share_unavailable_title"));
    // The quotes are part of the expected text: the channel is named whole, with its "UK:" prefix
    // kept.
    EXPECT_TRUE(noChannel.notice.body.contains(QStringLiteral("\"UK: Zeta Nowhere\""))) << noChannel.notice.body.toStdString();
    // A film is named in its display form; a kind of its own is searched as a channel but named so too.
    EXPECT_TRUE(plan(film).notice.body.contains(QStringLiteral("\"Netflix - Nowhere Film\""))) << plan(film).notice.body.toStdString();
    const ShareOpenPlan odd = plan(lookup("radio", "NF - Nowhere Film"));
    EXPECT_TRUE(odd.notice.body.contains(QStringLiteral("\"Netflix - Nowhere Film\""))) << odd.notice.body.toStdString();
}

TEST_F(ShareResolverTest, ASearchWithoutAnAnswerFor20SecondsGivesTheNotice)
{
    markBuilt();
    auto gate = std::make_shared<StandInGate>();
    // The category listing is held back until the gate opens, so the search cannot end by itself
    // and the clock decides when the plan arrives.
    m_panel.queueFaults(QStringLiteral("get_live_streams"), {PanelFault::stallBody(0, gate)});
    const auto pending = std::make_shared<SharePlanRun>();
    // Started without waiting, because runTask would not return while the listing is held. The
    // category in the lookup is what makes the search ask for that listing.
    shareRunPlan(planShareOpening(c(), lookup("channel", "Gamma Three", {{QStringLiteral("categoryId"), QStringLiteral("9")}}),
                                  [] { return true; }),
                 pending);
    // The clock is moved once the request has reached the panel, so the time runs out on a search
    // that is really waiting.
    ASSERT_TRUE(waitUntil([&] { return gate->reached(); }));
    // One millisecond short of the bound; the single millisecond below makes it 20,000 exactly.
    m_clock.advance(std::chrono::milliseconds(19'999));
    EXPECT_FALSE(pending->done);
    m_clock.advance(std::chrono::milliseconds(1));
    // The coroutine may need the event loop to resume after the clock moves, hence a wait instead
    // of a direct check.
    ASSERT_TRUE(waitUntil([&] { return pending->done; }));
    ASSERT_TRUE(pending->plan);
    EXPECT_EQ(pending->plan->step, ShareOpenStep::notice);
    // The index is marked as built, so giving up leads to the unavailable notice, not the loading
    // one.
    EXPECT_EQ(pending->plan->notice.titleKey, QStringLiteral("share_unavailable_title"));
    // The search given up on goes on to its end; its result is dropped.
    EXPECT_EQ(shareResolutionsRunning(), 1);
    // The gate has to open before the test ends, since TearDown waits for the count of running
    // searches to reach zero.
    gate->open();
    EXPECT_TRUE(waitUntil([] { return shareResolutionsRunning() == 0; }));
}

TEST_F(ShareResolverTest, EveryReceivedOpenIsReportedABlankTitleIncludedAndASentOneNever)
{
    markBuilt();
    // Picks the share_opened calls out of everything sent to the friends service and returns their
    // ids in order of arrival. It reads the calls afresh each time, so it can be polled.
    const auto openedIds = [this] {
        QList<qint64> out;
        for (const ServiceCall &call : m_service.calls(QStringLiteral("friends")))
            if (call.json().value(QStringLiteral("method")).toString() == QLatin1String("share_opened"))
                out.append(call.json().value(QStringLiteral("id")).toInteger());
        return out;
    };
    SharedItem blank;
    blank.id = 7;
    blank.kind = QStringLiteral("movie");
    // Spaces alone: there is nothing to search for, but the sender must still hear that the share
    // was opened.
    blank.title = QStringLiteral("   ");
    SharedItem unmatched;
    unmatched.id = 8;
    unmatched.kind = QStringLiteral("channel");
    unmatched.title = QStringLiteral("Zeta Nowhere");
    // The null context stands for no screen, so these openings run to their end without a picker
    // or a page.
    runTask(openSharedItem(nullptr, c(), blank));
    runTask(openSharedItem(nullptr, c(), unmatched));
    SentShare sent;
    sent.id = 9;
    sent.kind = QStringLiteral("channel");
    sent.title = QStringLiteral("Zeta Nowhere");
    runTask(openSentShare(nullptr, c(), sent));
    // A report may reach the service after its opening has finished, so the test waits for two
    // before comparing.
    ASSERT_TRUE(waitUntil([&] { return openedIds().size() >= 2; }));
    QList<qint64> ids = openedIds();
    // The order in which the two reports arrive is not part of what is tested.
    std::sort(ids.begin(), ids.end());
    // An exact comparison, so an id 9 from the sent share or a repeated id in the list fails it.
    EXPECT_EQ(ids, (QList<qint64>{7, 8}));
}

// Opening over a shown root navigator: the indicator, the pickers and the notice as the user
// meets them.
class ShareResolverOnScreen : public ShareResolverTest
{
protected:
    // The base fixture comes first because the navigator is built on its container. The opener is
    // the item holding the focus before a share is opened; the tests check that the focus returns
    // to it.
    void SetUp() override
    {
        ShareResolverTest::SetUp();
        QString error;
        m_nav = showRootNavigator(m_engine, c(), m_window, m_view, QStringLiteral("share_resolver_test"), &error);
        ASSERT_TRUE(m_nav) << error.toStdString();
        m_opener = focusedOpener(m_view.get());
    }
    // An opening that led to a page ends when that page is left, so the pages are popped first and
    // the wait follows. The view goes before the base fixture, which tears down what the view was
    // built on.
    void TearDown() override
    {
        if (m_nav)
            m_nav->popToFirst();
        // m_opening holds the latest opening, so a test that starts a second one waits for the
        // first itself.
        EXPECT_TRUE(waitUntil([&] { return !m_opening || m_opening->done; }));
        m_view.reset();
        ShareResolverTest::TearDown();
    }

    struct Opening
    {
        bool done = false;
    };
    // The container is held by reference and must outlive the opening, which the wait in TearDown
    // sees to. The share and the result are owned by the coroutine.
    static QCoro::Task<void> openFrom(QObject *context, ProviderContainer &container, SharedItem share, std::shared_ptr<Opening> out)
    {
        auto opening = openSharedItem(context, container, std::move(share));
        co_await std::move(opening);
        out->done = true;
    }
    // Starts an opening from m_opener and returns while it may still be waiting for a choice or a
    // page. The caller follows it through done.
    std::shared_ptr<Opening> open(const char *kind, const char *title, QJsonObject extra = {})
    {
        SharedItem share;
        share.id = 5;
        share.kind = QString::fromUtf8(kind);
        share.title = QString::fromUtf8(title);
        share.fromName = QStringLiteral("Ann");
        // An empty object leaves extra unset, like a share that came without any.
        if (!extra.isEmpty())
            share.extra = extra;
        m_opening = std::make_shared<Opening>();
        openFrom(m_opener, c(), share, m_opening);
        return m_opening;
    }
    // Looking for the item is not enough: it can be visible while the popup is still in its enter
    // transition. The popup's opened property turns true after that, when keys and clicks can be
    // relied on.
    bool popupUp(const char *name)
    {
        return waitUntil([&] {
            QQuickItem *item = popupItemNamed(m_window, QString::fromUtf8(name));
            QObject *popup = windowPopup(m_window);
            return item && item->isVisible() && popup && popup->property("opened").toBool();
        });
    }
    // Gives an empty string when the item is missing, so a text check fails instead of reading
    // through null.
    QString textOf(const char *name)
    {
        QQuickItem *item = popupItemNamed(m_window, QString::fromUtf8(name));
        return item ? item->property("text").toString() : QString();
    }

    // Members are destroyed in reverse order, so the engine outlives the window and the view
    // declared after it.
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_view;
    // Stays null if the navigator could not be shown. TearDown runs even after a fatal failure in
    // SetUp, which is why it checks this first.
    Navigator *m_nav = nullptr;
    QQuickItem *m_opener = nullptr;
    std::shared_ptr<Opening> m_opening;
};

TEST_F(ShareResolverOnScreen, ThePickerListsTheCopiesAndCancellingLeavesTheUserWhereTheyWere)
{
    indexRows(QStringLiteral("p"), SearchKind::movie, {{"301", "FR - X (2010)", ""}, {"302", "DE - X (2010)", ""}});
    markBuilt();
    const auto opening = open("movie", "EN - X (2010)");
    // Waiting for the second row also shows that both copies are listed.
    ASSERT_TRUE(popupUp("sharePickerRow1"));
    EXPECT_EQ(textOf("sharePickerTitle"), uiText(QStringLiteral("share_pick_title_title")));
    EXPECT_TRUE(textOf("sharePickerBody").contains(QStringLiteral("EN - X (2010)")));
    QQuickItem *first = popupItemNamed(m_window, QStringLiteral("sharePickerRow0"));
    EXPECT_TRUE(waitUntil([&] { return first->hasActiveFocus(); }));
    QTest::keyClick(&m_window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return opening->done; }));
    // A depth of 1 is the root page alone: cancelling has opened nothing.
    EXPECT_EQ(m_nav->depth(), 1);
    // No notice follows a cancelled choice.
    EXPECT_FALSE(windowPopup(m_window) && windowPopup(m_window)->property("opened").toBool());

    // OK on a row opens that copy's page with the friend's name.
    const auto choosing = open("movie", "EN - X (2010)");
    ASSERT_TRUE(popupUp("sharePickerRow1"));
    QQuickItem *second = popupItemNamed(m_window, QStringLiteral("sharePickerRow1"));
    // The click needs window coordinates, so the middle of the row is mapped from the row's own.
    const QPointF middle = second->mapToScene(QPointF(second->width() / 2, second->height() / 2));
    QTest::mouseClick(&m_window, Qt::LeftButton, {}, middle.toPoint());
    ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 2; }));
    // The page's launch object travels in the route's properties; the cast gives null if the route
    // is not a detail page.
    auto *launch = qobject_cast<DetailLaunch *>(m_nav->currentRoute()->properties().value(QStringLiteral("launch")).value<QObject *>());
    ASSERT_TRUE(launch && launch->movie());
    // The rows are ordered DE, then FR, so the second row is 301.
    EXPECT_EQ(launch->movie()->movie.streamId(), QStringLiteral("301"));
    EXPECT_EQ(launch->movie()->sharedBy, QStringLiteral("Ann"));
    // The opening lasts as long as its page, so the page is popped before done is expected.
    m_nav->pop();
    EXPECT_TRUE(waitUntil([&] { return choosing->done; }));
}

TEST_F(ShareResolverOnScreen, InArabicThePickerAndTheNoticeAreMirroredAndKeysWalkThem)
{
    // The language belongs to the whole process, so it is kept here and put back in the last line
    // for the tests that follow.
    const QString chosen = LocaleController::instance().language();
    LocaleController::instance().setLanguage(QStringLiteral("ar"));
    // Gives an item's rectangle in scene coordinates, so items with different parents can be
    // compared. A missing item gives an empty rectangle.
    const auto box = [&](const char *name) {
        QQuickItem *item = popupItemNamed(m_window, QString::fromUtf8(name));
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    };
    const auto focused = [&](const char *name) {
        return waitUntil([&] {
            QQuickItem *item = popupItemNamed(m_window, QString::fromUtf8(name));
            return item && item->hasActiveFocus();
        });
    };
    indexRows(QStringLiteral("p"), SearchKind::movie, {{"301", "FR - X (2010)", ""}, {"302", "DE - X (2010)", ""}});
    markBuilt();
    const auto picking = open("movie", "EN - X (2010)");
    ASSERT_TRUE(popupUp("sharePickerRow1"));
    // The action sits at the layout's end, which is the left in Arabic, within the rows' width.
    const QRectF rows = box("sharePickerRows");
    // The tolerance of one pixel allows for rounding in the layout.
    EXPECT_NEAR(box("sharePickerCancel").left(), rows.left(), 1.0);
    EXPECT_LE(box("sharePickerTitle").right(), rows.right() + 1.0);
    EXPECT_TRUE(focused("sharePickerRow0"));
    // Down walks from the first row to the second and from there to the cancel button, so Return
    // below cancels rather than picks.
    QTest::keyClick(&m_window, Qt::Key_Down);
    EXPECT_TRUE(focused("sharePickerRow1"));
    QTest::keyClick(&m_window, Qt::Key_Down);
    EXPECT_TRUE(focused("sharePickerCancel"));
    QTest::keyClick(&m_window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return picking->done; }));

    const auto noticing = open("channel", "UK: Zeta Nowhere");
    // The opening is done while its notice is still up; unlike the picker, the notice is not
    // waited for.
    ASSERT_TRUE(waitUntil([&] { return noticing->done; }));
    ASSERT_TRUE(popupUp("shareNoticeDismiss"));
    EXPECT_NEAR(box("shareNoticeDismiss").left(), box("shareNoticeBody").left(), 1.0);
    EXPECT_TRUE(focused("shareNoticeDismiss"));
    QTest::keyClick(&m_window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return m_opener->hasActiveFocus(); }));
    LocaleController::instance().setLanguage(chosen);
}

TEST_F(ShareResolverOnScreen, NothingFoundPutsUpTheNoticeWithItsDismissFocused)
{
    markBuilt();
    const auto opening = open("channel", "UK: Zeta Nowhere");
    ASSERT_TRUE(waitUntil([&] { return opening->done; }));
    // The popup is looked for after the opening has finished, because the notice outlasts it.
    ASSERT_TRUE(popupUp("shareNoticeDismiss"));
    EXPECT_EQ(textOf("shareNoticeTitle"), uiText(QStringLiteral("share_unavailable_title")));
    EXPECT_TRUE(textOf("shareNoticeBody").contains(QStringLiteral("\"UK: Zeta Nowhere\"")));
    EXPECT_TRUE(waitUntil([&] { return popupItemNamed(m_window, QStringLiteral("shareNoticeDismiss"))->hasActiveFocus(); }));
    QTest::keyClick(&m_window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return !windowPopup(m_window); }));
    // The indicator and the notice both hand the focus back to what opened the share.
    EXPECT_TRUE(waitUntil([&] { return m_opener->hasActiveFocus(); }));
}

TEST_F(ShareResolverOnScreen, BackClosesTheIndicatorButTheItemFoundStillOpens)
{
    // The film is in the index too, but the category given below sends the search to the held
    // listing first, which keeps the indicator up.
    indexRows(QStringLiteral("p"), SearchKind::movie, {{"401", "Night Train", ""}});
    markBuilt();
    auto gate = std::make_shared<StandInGate>();
    m_panel.queueFaults(QStringLiteral("get_vod_streams"), {PanelFault::stallBody(0, gate)});
    const auto opening = open("movie", "Night Train", {{QStringLiteral("categoryId"), QStringLiteral("101")}});
    ASSERT_TRUE(waitUntil([&] { return gate->reached(); }));
    ASSERT_TRUE(popupUp("shareOpeningSpinner"));
    // True means that the back press was used up, here by the indicator, and no page was left.
    EXPECT_TRUE(m_nav->maybePop());
    // The popup may already be gone or may still be closing; either counts as closed.
    EXPECT_TRUE(waitUntil([&] { return !windowPopup(m_window) || !windowPopup(m_window)->property("opened").toBool(); }));
    gate->open();
    ASSERT_TRUE(waitUntil([&] { return m_nav->depth() == 2; }));
    // Still running with the page shown: the opening ends when the page is popped.
    EXPECT_FALSE(opening->done);
    m_nav->pop();
    EXPECT_TRUE(waitUntil([&] { return opening->done; }));
}

TEST(ShareLookupReading, ExtraValuesAreReadLeniently)
{
    struct Case
    {
        QJsonObject extra;
        std::optional<qint64> tmdb;
        std::optional<QString> epgId;
        std::optional<QString> categoryId;
    };
    // The tmdb id may be a number or text, so "42" gives 42, while 0, -3 and "x12" give none. A
    // guide id is trimmed and a blank one dropped. A category id is kept exactly, so " 7" keeps
    // its space; the number 7 becomes "7" and an empty one is dropped.
    const Case cases[] = {
        {{{"tmdb", 42}, {"epgId", " bbc.uk "}, {"categoryId", " 7"}}, 42, QStringLiteral("bbc.uk"), QStringLiteral(" 7")},
        {{{"tmdb", "42"}, {"categoryId", 7}}, 42, std::nullopt, QStringLiteral("7")},
        {{{"tmdb", 0}, {"epgId", "   "}, {"categoryId", ""}}, std::nullopt, std::nullopt, std::nullopt},
        {{{"tmdb", "x12"}}, std::nullopt, std::nullopt, std::nullopt},
        {{{"tmdb", -3}}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &t : cases) {
        // The reference id is passed as an empty string, not as a missing one, and must still read
        // as no id.
        const ShareLookup read = ShareLookup::of(QStringLiteral("movie"), QString(), QStringLiteral("  Dune "), t.extra);
        SCOPED_TRACE(QJsonDocument(t.extra).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(read.tmdb, t.tmdb);
        EXPECT_EQ(read.epgId, t.epgId);
        EXPECT_EQ(read.categoryId, t.categoryId);
        EXPECT_EQ(read.title, QStringLiteral("Dune"));
        EXPECT_FALSE(read.refId.has_value());
    }
}

TEST(ShareQueries, EachQueryIsTriedOnceInOrderAndAChannelAddsItsLongestWord)
{
    // From the strictest query to the loosest: the trimmed title, then without the language tag,
    // then without the year.
    EXPECT_EQ(shareQueries(QStringLiteral(" EN - Dune (2021) ")),
              (QStringList{QStringLiteral("EN - Dune (2021)"), QStringLiteral("Dune (2021)"), QStringLiteral("Dune")}));
    // With no tag or year to remove the looser forms equal the first, and repeats are dropped.
    EXPECT_EQ(shareQueries(QStringLiteral("dune")), QStringList{QStringLiteral("dune")});
    EXPECT_TRUE(shareQueries(QStringLiteral("   ")).isEmpty());
    const QStringList channel = shareChannelQueries(QStringLiteral("UK: Sky Sports Main Event FHD"));
    EXPECT_EQ(channel.first(), QStringLiteral("UK: Sky Sports Main Event FHD"));
    // "Sports" is the longest word; it is searched in lower case and without its final s, so it
    // also finds names with the singular.
    EXPECT_EQ(channel.last(), QStringLiteral("sport")) << channel.join(u'|').toStdString();
}

TEST(ShareConfirming, OnlyTwoDifferentLanguageTagsAsk)
{
    struct Case
    {
        const char *title;
        const char *first;
        bool asks;
    };
    // Both names need a tag and the tags must differ; a tag on one side alone does not ask. Case
    // is ignored, so "|EN|" and "|en|" are the same language.
    for (const Case &t : {Case{"EN - X", "FR - X", true}, Case{"EN - X", "EN - X", false}, Case{"X", "FR - X", false},
                          Case{"EN - X", "X", false}, Case{"|EN| X", "|en| X", false}}) {
        EXPECT_EQ(shareNeedsConfirming(QString::fromUtf8(t.title), QString::fromUtf8(t.first)), t.asks) << t.title << " / " << t.first;
    }
}

TEST(ShareCandidateHidden, APlaylistsOwnSetDecidesElseTheUnscopedOne)
{
    HiddenByPlaylist categories;
    // Playlist "a" has its own category set, which replaces the fallback instead of adding to it:
    // category 6 is hidden on "b" but not on "a". The channel sets have no fallback, so channel
    // 100 is hidden on "a" alone.
    categories.byPlaylist.insert(QStringLiteral("a"), {QStringLiteral("5")});
    categories.fallback = {QStringLiteral("6")};
    HiddenByPlaylist channels;
    channels.byPlaylist.insert(QStringLiteral("a"), {QStringLiteral("100")});
    struct Case
    {
        const char *category;
        const char *item;
        const char *playlist;
        bool hidden;
    };
    for (const Case &t : {Case{"5", "1", "a", true}, Case{"6", "1", "a", false}, Case{"6", "1", "b", true}, Case{"1", "100", "a", true},
                          Case{"1", "100", "b", false}, Case{"", "", "a", false}}) {
        // An empty literal becomes a missing value; a candidate with neither category nor id
        // matches no hidden set and stays visible.
        const auto opt = [](const char *s) { return *s ? std::optional<QString>(QString::fromUtf8(s)) : std::nullopt; };
        EXPECT_EQ(shareCandidateHidden(opt(t.category), categories, channels, opt(t.item), opt(t.playlist)), t.hidden)
            << t.category << " " << t.item << " " << t.playlist;
    }
}

TEST(ShareByTmdb, TheIdDecidesThenTheTitleThenTheFirst)
{
    const auto film = [](const char *id, const char *name, std::optional<qint64> tmdb) {
        MovieFields f;
        f.streamId = QString::fromUtf8(id);
        f.name = QString::fromUtf8(name);
        f.tmdb = tmdb;
        return Movie(f);
    };
    // 2, 3 and 4 share the tmdb id 9, so the title has to choose among them, while 7 belongs to
    // film 1 alone.
    const QList<Movie> films{film("1", "Something Else", 7), film("2", "Dune", 9), film("3", "Dune (2021)", 9), film("4", "Other", 9)};
    // The id wins over the name: film 1 is returned although film 2 is the one called "Dune".
    EXPECT_EQ(shareByTmdb(films, 7, QStringLiteral("Dune"))->streamId(), QStringLiteral("1"));
    EXPECT_EQ(shareByTmdb(films, 9, QStringLiteral("Dune (2021)"))->streamId(), QStringLiteral("3"));
    // No title fits, so the first film with id 9 is taken, which is 2 and not the first of the
    // whole list.
    EXPECT_EQ(shareByTmdb(films, 9, QStringLiteral("Nothing Alike"))->streamId(), QStringLiteral("2"));
    EXPECT_FALSE(shareByTmdb(films, 5, QStringLiteral("Dune")));
    EXPECT_FALSE(shareByTmdb(films, std::nullopt, QStringLiteral("Dune")));
    // sharePick accepts the film with the given id even though no title fits. Without an id it
    // returns nothing and does not fall back to the first film.
    EXPECT_EQ(sharePick(films, QStringLiteral("Nothing Alike"), QStringLiteral("4"))->streamId(), QStringLiteral("4"));
    EXPECT_FALSE(sharePick(films, QStringLiteral("Nothing Alike"), std::nullopt));
}

} // namespace
} // namespace zv::test
