/*
 * Checks the channel column of the live screen, from its plain helpers up to
 * LiveChannelColumnModel on a container with a database and a panel. The helpers decide which rows
 * get guide data first, when a shown list is out of date and which recents a clearing covers. The
 * fixture overrides the guide fetch, the index builder and the confirmation, so tests can see what
 * was asked and choose the answers. A model is given its selection, then attached; its rows arrive
 * asynchronously, so settlesOn() comes before anything that reads rows. The search debounce runs
 * on the fixture's clock and moves when a test advances it.
 */
#include "state/live/live_lists_fixture.h"

#include "features/live/live_channel_column.h"
#include "state/cross_device_history.h"
#include "state/hidden_content_sets.h"
#include "state/live/live_channel_variant.h"
#include "state/live/live_recents.h"
#include "state/live/live_signals.h"
#include "state/maker_service.h"
#include "state/preference_switches.h"
#include "state/recording_lines.h"
#include "state/search/search_answering.h"
#include "state/search/search_index_build.h"
#include "state/search/visible_live_search.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

namespace zv::test {
namespace {

// The window reaches 150 rows to either side of the focus and is cut to the list. Focus 500 gives
// 350 to 650, focus 990 gives 840 to 1000 instead of 1140, and focus 20 starts at 0.
TEST(LivePrimingWindow, MovesOnlyWhenTheFocusLeavesItAndResetsForANewSelection)
{
    struct Step
    {
        QString selection;
        int focus;
        // Start and end of the newly primed window, the end not included; empty when the window
        // stays and nothing is to be fetched.
        std::optional<std::pair<int, int>> primed;
    };
    // One window carried through the steps, on 1,000 rows.
    const Step steps[] = {
        {QStringLiteral("1"), -1, std::pair{0, 150}}, // nothing focused yet counts as row 0
        {QStringLiteral("1"), 500, std::pair{350, 650}},
        {QStringLiteral("1"), 650, std::nullopt}, // the window's end still holds it
        {QStringLiteral("1"), 350, std::nullopt},
        {QStringLiteral("1"), 651, std::pair{501, 801}}, // rows 501 to 800
        {QStringLiteral("1"), 990, std::pair{840, 1000}},
        {QStringLiteral("2"), 990, std::pair{840, 1000}}, // a new selection primes again
        {QString(), 20, std::pair{0, 170}},
    };
    // Updated by each call, so the order of the steps matters: 650 and 350 are quiet because focus
    // 500 has set the window just before.
    LivePrimingWindow window;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.focus);
        EXPECT_EQ(advanceLivePrimingWindow(window, step.selection, step.focus, 1000), step.primed);
    }
}

// Rows come in the order of their distance from the focus, the one below before the one above, so
// a fetch that takes a limited number gets the nearest.
TEST(LivePrimingWindow, RowsAreAskedOutwardFromTheFocusedRow)
{
    const QList<int> order = livePrimingOrder(500, 350, 650);
    ASSERT_EQ(order.size(), 300);
    EXPECT_EQ(order.mid(0, 5), (QList<int>{500, 501, 499, 502, 498}));
    // Below the focus lie rows 501 to 649, which are 149; above it lie 350 to 499, which are 150.
    // The pairs run out one step early and row 350 is left for the end.
    EXPECT_EQ(order.last(), 350) << "the far side runs on alone once the near side ends";
    // With 300 entries, a sorted copy that runs from 350 without a gap shows that no row is
    // missing or asked twice.
    QList<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(sorted[i], 350 + i);
    // With the focus on the first row there is just one side to walk, and an empty range gives an
    // empty order.
    EXPECT_EQ(livePrimingOrder(0, 0, 3), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(livePrimingOrder(4, 4, 4).isEmpty());
}

// A list is stale when a plain category shows rows of a playlist that is no longer active. All,
// recents, pins and a running search are exempt, whatever playlist their rows come from.
TEST(LiveStaleList, OnlyAPlainCategoryOfAnotherPlaylistIsStale)
{
    struct Case
    {
        const char *selection;
        bool searching;
        std::optional<QString> first;
        const char *active;
        bool stale;
    };
    // Ids are compared after trimming, so " new " equals "new". With no first row, or with a blank
    // active id, there is nothing to compare and the list is left alone.
    const Case cases[] = {
        {"7", false, QStringLiteral("old"), "new", true},
        {"7", false, QStringLiteral(" new "), "new", false},
        {"7", true, QStringLiteral("old"), "new", false},
        {"", false, QStringLiteral("old"), "new", false},
        {"__recent__", false, QStringLiteral("old"), "new", false},
        {"pin:old:7", false, QStringLiteral("old"), "new", false},
        {"7", false, std::nullopt, "new", false},
        {"7", false, QStringLiteral("old"), "  ", false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.selection);
        EXPECT_EQ(isStaleLiveList(QString::fromUtf8(test.selection), test.searching, test.first, QString::fromUtf8(test.active)),
                  test.stale);
    }
}

TEST(LiveRecentsToClear, ShownRecentsFirstThenEveryOtherChannelRecordOnce)
{
    // An empty playlist id leaves the field unset instead of storing an empty string; such a
    // channel has the identity "|2".
    const auto channel = [](const QString &playlistId, const QString &streamId) {
        LiveChannelFields fields;
        fields.streamId = streamId;
        fields.name = QStringLiteral("Shown ") + streamId;
        if (!playlistId.isEmpty())
            fields.playlistId = playlistId;
        return LiveChannel(std::move(fields));
    };
    // The repeated channel must come out once, although it is in the shown list twice.
    const QList<LiveChannel> shown{channel("p", "1"), channel({}, "2"), channel("p", "1")};
    const QList<LiveHistoryRecord> records{
        {"1", "channel", "p"},  // already shown
        {"1", "channel", "q"},  // the same stream on another playlist
        {"9", "movie", "p"},    // not a channel
        {"2", "channel", ""},   // shown without a playlist
        {"5", "channel", "p"},  // another device's channel never listed here
        {"5", "channel", "p"},
    };
    QStringList identities;
    for (const LiveChannel &c : liveRecentsToClear(shown, records))
        identities.append(c.identity() + u'/' + c.name());
    // Channels added from the records have no name, hence nothing after the slash. Record 2 with
    // an empty playlist matches the shown "|2" and is not added again, and the two records of
    // channel 5 become one.
    EXPECT_EQ(identities, (QStringList{"p|1/Shown 1", "|2/Shown 2", "q|1/", "p|5/"}));
}

// The stand-in panel as the active playlist "p" with a channel column model on it, the
// pooled guide answering every channel it is asked for.
class ChannelColumn : public LiveListsTest
{
protected:
    void SetUp() override
    {
        LiveListsTest::SetUp();
        // The fetch override below has no access to the fixture object, so it finds this test's
        // list through the static pointer.
        m_asked = &m_pooledAsked;
    }
    // The model goes before the base is torn down, because it is attached to the base's container.
    // The pointer is cleared last; a fetch that ran later would see null and note nothing.
    void TearDown() override
    {
        m_model.reset();
        LiveListsTest::TearDown();
        m_asked = nullptr;
    }
    std::vector<Override> liveExtraOverrides() override
    {
        std::vector<Override> extra;
        extra.push_back(linkInfoProvider.overrideWith(
            [](Ref) -> QCoro::Task<LinkInfo> { co_return LinkInfo{QStringLiteral("dev"), QStringLiteral("key")}; }));
        extra.push_back(pooledEpgFetchProvider.overrideWithValue(PooledEpgFetch(
            [](QString, QString, QJsonArray channels, int) -> QCoro::Task<QList<PooledChannelGuide>> {
                // Notes the channels of one request as one entry, so the size of the list is the
                // number of requests.
                if (m_asked)
                    m_asked->append(channels);
                // One programme for each channel asked, under the same sid, so no channel is left
                // without an answer.
                QList<PooledChannelGuide> answer;
                for (const QJsonValue &item : std::as_const(channels))
                    answer.append({item.toObject().value(QStringLiteral("sid")).toString(),
                                   {QJsonObject{{QStringLiteral("t"), QStringLiteral("Pooled")},
                                                {QStringLiteral("s"), 1'700'000'000},
                                                {QStringLiteral("e"), 1'700'003'600}}}});
                co_return answer;
            })));
        // The playlist-wide search asks for indexes it lacks; the test only notes which.
        extra.push_back(searchIndexEnsureProvider.overrideWith([this](Ref &) -> SearchIndexEnsure {
            return [this](QString playlistId) { m_ensured.append(playlistId); };
        }));
        extra.push_back(searchLowMemoryProvider.overrideWithValue(false));
        // The flag is read when the confirmation is run, so a test can refuse first and agree
        // later on the same container.
        extra.push_back(liveRecentsClearConfirmerProvider.overrideWithValue(
            LiveRecentsClearConfirmer([](QObject *) -> QCoro::Task<bool> { co_return m_confirmClear; })));
        extra.push_back(crossDeviceHistoryProvider.overrideWith([](Ref) -> QCoro::Task<QList<RemoteHistoryRow>> {
            // Another device watched a channel this one never did; the service sent no title,
            // so it is not listed among the recents.
            co_return QList<RemoteHistoryRow>{{.contentType = QStringLiteral("channel"), .contentId = QStringLiteral("1003"),
                                               .playlistId = QStringLiteral("p"), .watchedAt = 1'700'000'000, .title = QString()}};
        }));
        return extra;
    }

    // Replaces the model of an earlier call, so references and signal spies taken from that one
    // must not be used afterwards. The selection is set before attach(), so the first load is
    // already for the wanted list.
    LiveChannelColumnModel &model(const QString &selection)
    {
        m_model = std::make_unique<LiveChannelColumnModel>();
        m_model->setSelectionId(selection);
        m_model->attach(c());
        return *m_model;
    }
    // Asks for Ready as well as the count, because a count of 0 is also what a loading list shows.
    // On a timeout it reports the state it got stuck in and returns false for the caller's ASSERT.
    bool settlesOn(int count)
    {
        const bool ok = waitUntil([&] {
            return m_model->listState() == LiveChannelColumnModel::ListState::Ready && m_model->count() == count;
        });
        if (!ok)
            ADD_FAILURE() << "count " << m_model->count() << " state " << int(m_model->listState());
        return ok;
    }
    QVariant role(int row, LiveChannelColumnModel::Role r) const { return m_model->data(m_model->index(row), r); }
    // Called ahead of addPanel() in these tests, so that the first load sees the new size. The
    // rest of the catalogue is kept.
    void setLiveChannels(int count)
    {
        XtreamCatalogue catalogue = m_panel.catalogue();
        catalogue.liveChannels = count;
        m_panel.setCatalogue(catalogue);
    }

    static QStringList identitiesOf(const QList<LiveChannel> &channels)
    {
        QStringList out;
        for (const LiveChannel &channel : channels)
            out.append(channel.identity());
        return out;
    }
    // Stores `channels` as the playlist's completed search index, as a build leaves it.
    void indexAsBuilt(const QString &playlistId, const QList<LiveChannel> &channels)
    {
        // Three writes make up a finished index: the rows, the version they belong to and the mark
        // that the playlist is covered in full. The search test counts on this when it expects
        // that no build is asked for.
        runTask(db().searchIndexInsert(searchIndexRowsOf(playlistId, channels)));
        runTask(db().putCache(SearchIndexKeys::ver(playlistId), SearchIndexKeys::version));
        runTask(db().putCache(SearchIndexKeys::full(playlistId), QStringLiteral("1")));
    }

    // Static because coroutine lambdas above use them without a capture. Captures live in the
    // lambda object and not in the coroutine's frame, so they could be gone when a suspended
    // coroutine resumes.
    static inline QList<QJsonArray> *m_asked = nullptr;
    // Keeps its value from one test to the next, so a test that clears recents has to set it
    // first.
    static inline bool m_confirmClear = false;
    QList<QJsonArray> m_pooledAsked;
    QStringList m_ensured;
    std::unique_ptr<LiveChannelColumnModel> m_model;
};

// Follows a focus change from the window through to the request: the window is updated at once,
// while the request and its signal are waited for.
TEST_F(ChannelColumn, FocusingRowFiveHundredOfAThousandPrimesTheRowsAroundItNearestFirst)
{
    setLiveChannels(1000);
    addPanel();
    waitForActiveRepo();
    LiveChannelColumnModel &column = model(QString());
    ASSERT_TRUE(settlesOn(1000));
    ASSERT_TRUE(waitUntil([&] { return m_pooledAsked.size() == 1; })) << "the first showing primes around row 0";
    // Drops the request of the first showing, so the sizes below count from the focus change.
    m_pooledAsked.clear();

    QSignalSpy primed(&column, &LiveChannelColumnModel::guidePrimed);
    column.rowFocusChanged(500, true);
    EXPECT_EQ(column.windowStart(), 350);
    EXPECT_EQ(column.windowEnd(), 650);
    ASSERT_TRUE(waitUntil([&] { return m_pooledAsked.size() == 1; }));
    const QJsonArray asked = m_pooledAsked.first();
    // The pooled fill takes 120 channels: the ones nearest the focus.
    ASSERT_EQ(asked.size(), 120);
    const auto sidAt = [&](int i) { return asked[i].toObject().value(QStringLiteral("sid")).toString(); };
    EXPECT_EQ(sidAt(0), column.rows()[500].streamId());
    EXPECT_EQ(sidAt(1), column.rows()[501].streamId());
    EXPECT_EQ(sidAt(2), column.rows()[499].streamId());
    // Odd places lie below the focus, even ones above. Place 119 is 2 × 60 - 1, so it is 60 rows
    // below: 560.
    EXPECT_EQ(sidAt(119), column.rows()[560].streamId());
    ASSERT_TRUE(waitUntil([&] { return primed.size() == 1; }));
    EXPECT_EQ(primed.first().first().toInt(), 120);

    column.rowFocusChanged(650, true);
    // Gives a wrong request time to turn up; nothing can be waited for when none is expected.
    spin(100);
    EXPECT_EQ(m_pooledAsked.size(), 1) << "650 is inside the window";
    column.rowFocusChanged(651, true);
    EXPECT_EQ(column.windowStart(), 501);
    EXPECT_EQ(column.windowEnd(), 801);
    ASSERT_TRUE(waitUntil([&] { return m_pooledAsked.size() == 2; }));
    // The second request starts from the new focus and not from the edge of the new window.
    EXPECT_EQ(m_pooledAsked.last()[0].toObject().value(QStringLiteral("sid")).toString(), column.rows()[651].streamId());
}

TEST_F(ChannelColumn, AfterAPlaylistSwitchTheOldCategoryListGivesWayToTheSkeleton)
{
    XtreamPanel other;
    XtreamCatalogue catalogue = other.catalogue();
    // A category takes every fourth channel, so its first category has channels 0 and 4: the 2
    // rows expected at the end, against 10 on p.
    catalogue.liveChannels = 8;
    other.setCatalogue(catalogue);
    addPanel();
    addPanelPlaylist(other, QStringLiteral("q"), false, 1);
    waitForActiveRepo();
    // The same category id exists on both playlists, so after the switch the id alone cannot tell
    // whose rows are on screen.
    LiveChannelColumnModel &column = model(XtreamCatalogue::liveCategoryId(0));
    ASSERT_TRUE(settlesOn(10));
    EXPECT_EQ(column.rows().first().playlistId(), QStringLiteral("p"));

    // Holds back q's answer so that the loading state lasts long enough to be seen. It has to be
    // queued before the switch, which sets off the request.
    other.queueFaults(QStringLiteral("get_live_streams"), {PanelFault::stall(1500)});
    runTask(c().read(playlistRepositoryProvider)->setActive(QStringLiteral("q")));
    ASSERT_TRUE(waitUntil([&] { return column.listState() == LiveChannelColumnModel::ListState::Loading; }))
        << "p's channels stayed on screen";
    // Loading must also mean no rows; otherwise p's channels could still be chosen while q is
    // active.
    EXPECT_EQ(column.count(), 0);
    ASSERT_TRUE(settlesOn(2));
    EXPECT_EQ(column.rows().first().playlistId(), QStringLiteral("q"));
}

// A row is contended when watching it would need a connection that recordings already use up. A
// channel recorded through a relay is exempt, since it can be watched from there.
TEST_F(ChannelColumn, ARowIsContendedWhenRecordingsFillItsLineUnlessOneRecordsItThroughARelay)
{
    addPanel();
    waitForActiveRepo();
    model(XtreamCatalogue::liveCategoryId(0));
    ASSERT_TRUE(settlesOn(10));
    const QString first = m_model->rows()[0].streamId();
    const QString second = m_model->rows()[1].streamId();
    const auto recording = [](qint64 id, const QString &channelId, std::optional<QString> playlistId,
                              std::optional<QString> relay = std::nullopt) {
        ActiveRecording r;
        r.id = id;
        r.channelId = channelId;
        r.title = QStringLiteral("Recorded");
        r.playlistId = std::move(playlistId);
        r.relayUrl = std::move(relay);
        return r;
    };
    struct Case
    {
        const char *what;
        QList<ActiveRecording> recordings;
        bool firstContended;
        bool secondContended;
    };
    const QString relay = QStringLiteral("http://127.0.0.1:9/relay.ts");
    // A recording on p marks both rows, as they share the line, whichever channel it records. The
    // relay clears the mark for its own channel but not for its neighbour. A recording without a
    // playlist, or on q, takes nothing from p's line.
    const Case cases[] = {
        {"nothing records", {}, false, false},
        {"the one connection records the second channel", {recording(1, second, QStringLiteral("p"))}, true, true},
        {"the first channel is recorded through a relay", {recording(1, first, QStringLiteral("p"), relay)}, false, true},
        {"the first channel is recorded without a relay", {recording(1, first, QStringLiteral("p"))}, true, true},
        {"a recording of no known playlist", {recording(1, second, std::nullopt)}, false, false},
        {"a recording on another line", {recording(1, second, QStringLiteral("q"))}, false, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        c().set(activeRecordingsProvider, test.recordings);
        // Both rows are checked in the same pass, so a moment when just one of them has the new
        // value does not count.
        EXPECT_TRUE(waitUntil([&] {
            return role(0, LiveChannelColumnModel::ContendedRole).toBool() == test.firstContended
                   && role(1, LiveChannelColumnModel::ContendedRole).toBool() == test.secondContended;
        }));
    }
    // The line of p is full again here, so the answer rests on the missing playlist id alone.
    LiveChannelFields bare;
    bare.streamId = first;
    c().set(activeRecordingsProvider, {recording(1, second, QStringLiteral("p"))});
    EXPECT_FALSE(m_model->contendedWith(LiveChannel(std::move(bare)))) << "a channel of no playlist";
}

TEST_F(ChannelColumn, SearchTextFiltersACategoryAfterTheDebounceAndSearchesThePlaylistWithNothingSelected)
{
    setLiveChannels(400);
    addPanel();
    waitForActiveRepo();
    struct Case
    {
        QString selection;
        QString text;
        int before;
        int after;
    };
    // Category 1 holds every fourth channel: 0, 4, 8 … 396. Names are "Channel <i> HD", every
    // seventh from 3 in Greek.
    const Case cases[] = {
        {XtreamCatalogue::liveCategoryId(0), QStringLiteral("  CHANNEL 1"), 100, 23}, // 12, 16, 100 … 196 less 108, 136, 164, 192
        {XtreamCatalogue::liveCategoryId(0), QStringLiteral("ελλάδα"), 100, 14},
        {QString(), QStringLiteral("channel"), 400, 200}, // the playlist-wide search, capped
        {QString(), QStringLiteral(" "), 400, 400},
    };
    // Multiples of 4 matching "channel 1" are 12 and 16 plus 25 from 100 to 196, so 27; four of
    // those have Greek names, which leaves 23. The Greek names are 24, 52 and so on in steps of 28
    // up to 388, so 14. The playlist-wide search stops at 200 of its many matches, and a blank
    // text is no search, so 400 stay.
    for (const Case &test : cases) {
        SCOPED_TRACE(test.text.toStdString());
        LiveChannelColumnModel &column = model(test.selection);
        ASSERT_TRUE(settlesOn(test.before));
        column.setSearchText(test.text);
        // One millisecond short of the 300 of the debounce. The short spin lets the event loop
        // run, so a filter that fired too early would be noticed.
        m_clock.advanceMs(299);
        spin(20);
        EXPECT_EQ(column.count(), test.before) << "still within the debounce";
        m_clock.advanceMs(1);
        EXPECT_TRUE(settlesOn(test.after));
        // The same trimming and lowering the column applies. For the blank text it is empty, which
        // each name contains, so the loop holds there too.
        const QString needle = test.text.trimmed().toLower();
        EXPECT_EQ(column.query(), needle);
        for (const LiveChannel &row : column.rows())
            ASSERT_TRUE(row.name().toLower().contains(needle)) << row.name().toStdString();
    }
}

TEST_F(ChannelColumn, SearchingAllChannelsShowsTheLiveSearchsAnswerNotANameScanOfTheAllList)
{
    // The rail lists Sports before News, so the All list runs Beta News, NF - Cinema One, Alpha
    // News, Gamma; the index keeps the playlist's own order.
    m_panel.setAnswer(QStringLiteral("get_live_categories"), {}, categoriesJson({{"20", "Sports"}, {"10", "News"}}));
    m_panel.setAnswer(QStringLiteral("get_live_streams"), {},
                      streamsJson({{"1", "Alpha News", "10"}, {"2", "Beta News", "20"}, {"3", "NF - Cinema One", "20"},
                                   {"4", "=== NEWS ===", "10"}, {"5", "Gamma", "10"}}));
    addPanel();
    waitForActiveRepo();
    // Taken while p is the only playlist, so the index holds p's channels and nothing of q.
    indexAsBuilt(QStringLiteral("p"), settled(allChannelsForCategoryProvider(QString())));
    addRow(QStringLiteral("q"), false, 1);
    waitForPlaylists(2);
    // Has no playlist id of its own, yet it is expected as "q|7": the identity in the answer comes
    // from the playlist the index is stored under.
    LiveChannelFields elsewhere;
    elsewhere.streamId = QStringLiteral("7");
    elsewhere.name = QStringLiteral("Delta News");
    indexAsBuilt(QStringLiteral("q"), {LiveChannel(elsewhere)});

    struct Case
    {
        const char *what;
        std::optional<QString> scope;
        QString text;
        QStringList shown; // identities, in order
    };
    // "=== NEWS ===" contains the search text but is not among the answers, nor in the All list.
    // "netflix" finds "NF - Cinema One", which a plain comparison of names could not do.
    const Case cases[] = {
        {"the index's order, not the rail's", std::nullopt, QStringLiteral(" NEWS"), {"p|1", "p|2"}},
        {"a brand's tag matches its name", std::nullopt, QStringLiteral("netflix"), {"p|3"}},
        {"every playlist of the search scope", allPlaylistsScope, QStringLiteral("news"), {"p|1", "p|2", "q|7"}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        // Set before the model is made and the text is typed, so the search runs in the scope of
        // this case from the start.
        c().set(searchScopeProvider, test.scope);
        LiveChannelColumnModel &column = model(QString());
        const auto showing = [&](const QStringList &identities) {
            const bool ok = waitUntil([&] {
                return column.listState() == LiveChannelColumnModel::ListState::Ready && identitiesOf(column.rows()) == identities;
            });
            if (!ok)
                ADD_FAILURE() << "shown: " << identitiesOf(column.rows()).join(u',').toStdString();
            return ok;
        };
        // Makes sure the All list is on screen first, in an order that differs from the search's:
        // 2 before 1 here, 1 before 2 in the answer.
        ASSERT_TRUE(showing({"p|2", "p|3", "p|1", "p|5"})) << "the All list in the rail's order";
        column.setSearchText(test.text);
        m_clock.advanceMs(300);
        EXPECT_TRUE(showing(test.shown));
        // Compares whole channels with the provider's own result, so a column that filtered its
        // rows by itself would fail even if the identities happened to fit.
        const std::optional<QList<LiveChannel>> answer = settledValue(visibleLiveSearchProvider(column.query()));
        EXPECT_TRUE(answer && column.rows() == *answer) << "the column shows the live search's own answer";
    }
    EXPECT_TRUE(m_ensured.isEmpty()) << "every index of the scope is complete";
}

// The stored identity wins if it is in the list, then the row that last had the focus, and an
// empty list sends the focus to the search field.
TEST_F(ChannelColumn, RestoringFocusTakesTheStoredChannelElseTheLastFocusedRowElseTheSearchField)
{
    addPanel();
    waitForActiveRepo();
    LiveChannelColumnModel &column = model(XtreamCatalogue::liveCategoryId(0));
    ASSERT_TRUE(settlesOn(10));
    QSignalSpy rowAsked(&column, &LiveChannelColumnModel::rowFocusRequested);
    QSignalSpy searchAsked(&column, &LiveChannelColumnModel::searchFocusRequested);
    column.rowFocusChanged(3, true);
    // The focus leaves the column, but row 3 has to be remembered as the place to come back to.
    column.rowFocusChanged(3, false);

    struct Case
    {
        const char *what;
        std::optional<QString> stored;
        int target;
    };
    // The first case asks for row 7, yet the later ones still expect 3: a request alone does not
    // change the remembered row, only a reported focus does.
    const Case cases[] = {
        {"the channel the player ended on", column.rows()[7].identity(), 7},
        {"a channel not in the list", QStringLiteral("p|nowhere"), 3},
        {"nothing stored", std::nullopt, 3},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        rowAsked.clear();
        // Has to be stored before the pulse, because the pulse is what makes the column read it.
        c().set(restoreRowIdentityProvider, test.stored);
        pulse(c(), liveRestoreChannelFocusProvider);
        ASSERT_TRUE(waitUntil([&] { return rowAsked.size() == 1; }));
        EXPECT_EQ(rowAsked.first().first().toInt(), test.target);
        EXPECT_EQ(column.restoreIndex(), test.target);
        // Restoring uses the stored identity up, also when it was not found, so a later return
        // does not jump to an old channel.
        EXPECT_FALSE(c().read(restoreRowIdentityProvider).has_value()) << "taken";
    }

    // This ends the model that `column` refers to, so the new one gets a spy of its own. Its list
    // is empty, which leaves no row to restore and gives the index -1.
    model(QStringLiteral("__reminders__"));
    ASSERT_TRUE(settlesOn(0));
    QSignalSpy searchAskedEmpty(m_model.get(), &LiveChannelColumnModel::searchFocusRequested);
    pulse(c(), liveRestoreChannelFocusProvider);
    EXPECT_TRUE(waitUntil([&] { return searchAskedEmpty.size() == 1; }));
    EXPECT_EQ(m_model->emptyView(), QStringLiteral("channels"));
    EXPECT_EQ(m_model->restoreIndex(), -1);
}

// Keeps the keyboard focus inside the list when the focused row disappears, but does not pull it
// in when the focus is somewhere else.
TEST_F(ChannelColumn, ARowHiddenUnderTheFocusHandsItToTheRowNowAtItsPlace)
{
    addPanel();
    waitForActiveRepo();
    LiveChannelColumnModel &column = model(XtreamCatalogue::liveCategoryId(0));
    ASSERT_TRUE(settlesOn(10));
    QSignalSpy rowAsked(&column, &LiveChannelColumnModel::rowFocusRequested);

    // Away from the column, a change of its rows leaves the focus alone.
    column.rowFocusChanged(3, true);
    column.rowFocusChanged(3, false);
    // Row 5 lies below the remembered row 3, and the column does not have the focus, so a request
    // would take it away from another part of the screen.
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(column.rows()[5].streamId()));
    ASSERT_TRUE(settlesOn(9));
    EXPECT_TRUE(rowAsked.isEmpty());

    // On the row: its place takes the focus back, and the last row stands in for a place
    // past the end.
    column.rowFocusChanged(3, true);
    // Read before the hiding, while this channel is still in row 4; afterwards it must be the one
    // in row 3.
    const QString below = column.rows()[4].identity();
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(column.rows()[3].streamId()));
    ASSERT_TRUE(settlesOn(8));
    ASSERT_EQ(rowAsked.size(), 1);
    EXPECT_EQ(rowAsked.first().first().toInt(), 3);
    EXPECT_EQ(column.rows()[3].identity(), below);

    rowAsked.clear();
    // Row 7 is the last of 8. After the hiding there are 7 rows, so place 7 no longer exists and
    // row 6 is asked for.
    column.rowFocusChanged(7, true);
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(column.rows()[7].streamId()));
    ASSERT_TRUE(settlesOn(7));
    ASSERT_EQ(rowAsked.size(), 1);
    EXPECT_EQ(rowAsked.first().first().toInt(), 6);
}

TEST_F(ChannelColumn, TheHighlightFollowsTheSelectedIdentityAndTappedRowsCarryTheirChannel)
{
    addPanel();
    waitForActiveRepo();
    LiveChannelColumnModel &column = model(XtreamCatalogue::liveCategoryId(0));
    ASSERT_TRUE(settlesOn(10));
    // The highlight is bound to the channel's identity and not to a row number, so the loop looks
    // at the full list: row 2 is marked and no other.
    column.setSelectedIdentity(column.rows()[2].identity());
    for (int row = 0; row < column.count(); ++row)
        EXPECT_EQ(role(row, LiveChannelColumnModel::SelectedRole).toBool(), row == 2);
    // Channels leave the model wrapped in a QVariant; unpacking has to give back the same channel,
    // and the shown list the same rows.
    const auto tapped = liveChannelOf(column.channelAt(4));
    ASSERT_TRUE(tapped.has_value());
    EXPECT_EQ(tapped->identity(), column.rows()[4].identity());
    EXPECT_EQ(liveChannelListOf(column.shownList()), column.rows());
    // With 10 rows the last index is 9, so this is the first one past the end and yields an
    // invalid value.
    EXPECT_FALSE(column.channelAt(10).isValid());
}

// Clearing must stay within one profile and one content type: the movie and the other profile's
// channel have to survive.
TEST_F(ChannelColumn, ClearingRecentsEmptiesThisProfilesChannelHistoryAndCountsTheListedChannels)
{
    addPanel();
    waitForActiveRepo();
    // The small offset `at` gives the entries distinct times and with that a definite order.
    const auto watched = [&](const QString &profileId, const QString &type, const QString &id, qint64 at) {
        runTask(db().upsertHistory({.profileId = profileId, .contentType = type, .contentId = id, .playlistId = QStringLiteral("p"),
                                    .watchedAt = 1'700'000'000'000 + at, .title = QStringLiteral("Watched")}));
    };
    watched(QStringLiteral("default"), QStringLiteral("channel"), QStringLiteral("1000"), 1);
    watched(QStringLiteral("default"), QStringLiteral("channel"), QStringLiteral("1001"), 2);
    watched(QStringLiteral("default"), QStringLiteral("movie"), QStringLiteral("200000"), 3);
    watched(QStringLiteral("kid"), QStringLiteral("channel"), QStringLiteral("1002"), 4);
    // Of the four entries two are listed: the movie is no channel, and the third channel belongs
    // to the profile "kid". Waiting for them matters, as the number returned below is that of the
    // listed channels.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(recentlyWatchedChannelsProvider);
        return !v.isLoading() && v.valueOr({}).size() == 2;
    }));
    // Sorted, so the comparison does not depend on the order in which the database returns the
    // rows.
    const auto historyOf = [&](const QString &profileId) {
        QStringList ids;
        for (const WatchHistoryData &row : runTask(db().recentHistory(profileId, 100)))
            ids.append(row.contentType + u':' + row.contentId);
        ids.sort();
        return ids;
    };

    QObject caller;
    // A refusal returns no number at all, which differs from having cleared 0, and the three
    // entries of the profile remain.
    m_confirmClear = false;
    EXPECT_EQ(runTask(clearLiveRecents(c(), &caller)), std::nullopt) << "cancelled";
    EXPECT_EQ(historyOf(QStringLiteral("default")).size(), 3);

    m_confirmClear = true;
    EXPECT_EQ(runTask(clearLiveRecents(c(), &caller)), 2) << "the other device's unlisted channel is not counted";
    EXPECT_EQ(historyOf(QStringLiteral("default")), QStringList{"movie:200000"});
    EXPECT_EQ(historyOf(QStringLiteral("kid")), QStringList{"channel:1002"}) << "another profile's history stays";
}

} // namespace
} // namespace zv::test
