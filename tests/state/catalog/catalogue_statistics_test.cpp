#include "state/catalog/catalogue_statistics.h"

#include "core/reactive/view_ref.h"
#include "features/live/live_neighbour_hooks.h"
#include "state/heartbeat.h"
#include "state/live/live_lists_fixture.h"
#include "state/preference_switches.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace zv;
using namespace zv::test;

namespace {

inline const SettableProvider<MemoryTier> statsTestMemory = SettableProvider<MemoryTier>(MemoryTier::normal).named("statsTestMemory");

const QString kFilmsAction = QStringLiteral("get_vod_streams");

// The app scope over the stand-in panel, with the governor, the statistics and the Live lists
// on one FakeClock that the test moves on.
class CatalogueStatsTest : public LiveListsTest
{
protected:
    void SetUp() override
    {
        // The clock goes in before the base set-up runs, so a provider guard made there already
        // takes its time from the fake clock.
        ProviderGuard::useClock(m_clock);
        LiveListsTest::SetUp();
    }
    void TearDown() override
    {
        // The view is bound to the container, so it goes while the base fixture still has one.
        m_view.reset();
        LiveListsTest::TearDown();
        // The guards' clock is set through a static call and outlasts the test, while m_clock goes
        // with the fixture. Without this a later test could use a dead clock.
        ProviderGuard::useClock(systemClock());
    }
    std::vector<Override> liveExtraOverrides() override
    {
        return {
            catalogueStatsClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            catalogueMemoryTierProvider.overrideWith([](Ref &ref) { return ref.watch(statsTestMemory); }),
        };
    }

    void useFilms(int categories, int films)
    {
        XtreamCatalogue catalogue;
        catalogue.vodCategories = categories;
        catalogue.movies = films;
        m_panel.setCatalogue(catalogue);
    }
    // The first films % categories categories hold one film more. 84 films in 8 categories are 10
    // each with 4 left over, so categories 0 to 3 have 11 and 4 to 7 have 10. `categories` must
    // not be 0.
    static qint64 filmsIn(int category, int categories, int films)
    {
        return films / categories + (category < films % categories ? 1 : 0);
    }

    // The request count of the moment lets a test prove that a value was shown before anything was
    // asked, or after exactly six requests.
    struct Seen
    {
        CatalogueStats stats;
        int requests = 0;
    };
    // Keeps the holder watched and notes each value with the film requests made by then.
    void watch(const Provider<AsyncValue<CatalogueStats>> &holder)
    {
        m_view = std::make_unique<ViewRef>(c());
        m_view->bind([this, holder] {
            const AsyncValue<CatalogueStats> v = m_view->watch(holder);
            // A reload can carry the previous value along while it is loading; such values are
            // left out.
            if (const CatalogueStats *stats = v.valueOrNull(); stats && !v.isLoading())
                m_seen.append({*stats, m_panel.requestCount(kFilmsAction)});
        });
    }

    // Moves the clock on while the event loop runs the real parts, until `done`.
    bool drive(const std::function<bool()> &done, int steps = 6000)
    {
        // 6000 steps of 250 ms are 1500 s of fake time at most. A longer wait has to be jumped
        // over with m_clock.advance().
        for (int i = 0; i < steps; ++i) {
            if (done())
                return true;
            spin(1);
            m_clock.advance(250ms);
        }
        return done();
    }

    std::optional<QString> row(const QString &key) { return runTask(db().getCache(key, 1h)); }
    // Reads the saved state of an unfinished walk from the database, not through the holder, and
    // decodes it for the mode "hidden".
    std::optional<StoredCatalogueProgress> progress(const QString &playlist = QStringLiteral("p"))
    {
        return decodeCatalogueProgress(row(catalogueProgressKey(playlist, catalogueKindMovie)), QStringLiteral("hidden"), m_clock.nowMs());
    }
    std::optional<StoredCatalogueResult> result(const QString &playlist = QStringLiteral("p"))
    {
        return decodeCatalogueResult(row(catalogueStatsKey(playlist, catalogueKindMovie)), m_clock.nowMs());
    }
    // `from` is the number of requests to skip: askedCategories(25) gives what was asked after the
    // first 25. Repeats stay in, so a comparison with categoryIds() catches a category asked
    // twice.
    QStringList askedCategories(int from = 0)
    {
        QStringList out;
        const QList<StandInRequest> asked = m_panel.requests(kFilmsAction);
        for (int i = from; i < asked.size(); ++i)
            out.append(asked.at(i).queryValue(QStringLiteral("category_id")));
        return out;
    }
    static QStringList categoryIds(int from, int to)
    {
        QStringList out;
        for (int i = from; i < to; ++i)
            out.append(XtreamCatalogue::vodCategoryId(i));
        return out;
    }

    void checkLiveCount(MemoryTier memory, qint64 total);

    std::unique_ptr<ViewRef> m_view;
    QList<Seen> m_seen;
};

// The budget leaves 200 - 175 = 25 starts for 45 categories, so the walk has to stop after 25,
// save them, and later ask only for the other 20.
TEST_F(CatalogueStatsTest, APausedWalkResumesWhereItStoppedOnceTheProviderHasRoom)
{
    useFilms(45, 142);
    addPanel();
    waitForPlaylists(1);
    // 175 of the walkers' 200 hourly starts are spent, from t0 on, 3 s apart.
    const auto guard = ProviderGuard::forBase(m_panel.baseUrl());
    // The starts run from t0 to t0 + 522 s and now is t0 + 3000 s, so all of them still count
    // within the hour.
    const GuardTime t0 = guard->now() - 3000s;
    for (int i = 0; i < 175; ++i)
        ASSERT_TRUE(guard->budget().reserve(t0 + i * 3s, true));

    watch(movieCatalogueStatsProvider);
    ASSERT_TRUE(drive([&] {
        const auto p = progress();
        return p && p->by.size() == 25;
    }));
    EXPECT_EQ(m_panel.requestCount(kFilmsAction), 25);
    EXPECT_EQ(askedCategories(), categoryIds(0, 25));
    EXPECT_EQ(progress()->of, 45);
    ASSERT_FALSE(m_seen.isEmpty());
    EXPECT_FALSE(m_seen.last().stats.complete);
    EXPECT_EQ(m_seen.last().stats.counted, 25);

    // The room comes back when t0's start is an hour old; the walk resumes 30 s after that.
    const GuardTime fires = t0 + 3600s + 30s;
    // drive() has moved the clock by an amount the test does not know, so the jump is reckoned
    // from the guard's own time. It ends one second short to show that the walk does not start
    // early.
    m_clock.advance(fires - 1s - guard->now());
    spin(100);
    EXPECT_EQ(m_panel.requestCount(kFilmsAction), 25);
    m_clock.advance(1s);
    ASSERT_TRUE(drive([&] { return result().has_value(); }));
    EXPECT_EQ(askedCategories(25), categoryIds(25, 45));
    EXPECT_EQ(result()->total, 142);
    EXPECT_EQ(result()->by.size(), 45);
    EXPECT_EQ(result()->mode, QStringLiteral("hidden"));
    // A finished walk empties its progress row, which then reads as an empty string and not as a
    // missing row.
    EXPECT_EQ(row(catalogueProgressKey(QStringLiteral("p"), catalogueKindMovie)), QString());
    ASSERT_TRUE(drive([&] { return m_seen.last().stats.complete; }));
    EXPECT_EQ(m_seen.last().stats.total, 142);
}

TEST_F(CatalogueStatsTest, AWalkCutOffWithItsContainerKeepsWhatItCountedAndResumesAfterIt)
{
    useFilms(30, 90);
    addPanel();
    waitForPlaylists(1);
    watch(movieCatalogueStatsProvider);
    // The progress row trails the walk: with the 22nd category asked for, it holds 20. Stopping
    // here cuts the walk off with a request in flight.
    ASSERT_TRUE(drive([&] { return m_panel.requestCount(kFilmsAction) == 22; }));
    spin(50);
    ASSERT_TRUE(progress());
    EXPECT_EQ(progress()->by.size(), 20);

    // The whole scope goes at once: the request in flight is dropped, and its category is not
    // taken for one that failed.
    m_container->dispose();
    m_view.reset();
    m_container.reset();
    spin(300);
    m_panel.clearRequests();
    m_container = makeContainer();
    ASSERT_TRUE(progress());
    // Read back and not fixed at 20, because the walk may save more while it is being cut off.
    const int kept = progress()->by.size();
    EXPECT_GE(kept, 20);
    watch(movieCatalogueStatsProvider);
    ASSERT_TRUE(drive([&] { return m_panel.requestCount(kFilmsAction) >= 1; }));
    // What was saved is not asked again; the lists fetched since come from the content cache.
    const QStringList saved = categoryIds(0, kept);
    for (const QString &asked : askedCategories())
        EXPECT_FALSE(saved.contains(asked)) << asked.toStdString();
    // The first one asked may lie beyond `kept`, since a list in the content cache needs no
    // request. The ids are compared as strings, so they must sort as text in the order of the
    // walk.
    EXPECT_GE(askedCategories().first(), XtreamCatalogue::vodCategoryId(kept));
}

// The stored result holds 2 of the 12 categories with a total of 20, while the panel has 120
// films, so stored and fresh values cannot be mixed up.
TEST_F(CatalogueStatsTest, AStoredResultShowsAtOnceAndIsCompleteOnlyUnderItsMode)
{
    struct Case
    {
        const char *storedMode;
        bool shownComplete;
    };
    // Inside this loop `c` is the case and hides the fixture's c(); the helpers still reach the
    // container.
    for (const Case &c : {Case{"hidden", true}, Case{"visible", false}}) {
        SCOPED_TRACE(c.storedMode);
        useFilms(12, 120);
        addPanel();
        waitForPlaylists(1);
        runTask(db().putCache(catalogueStatsKey(QStringLiteral("p"), catalogueKindMovie),
                              encodeCatalogueResult(20, {{XtreamCatalogue::vodCategoryId(0), 10}, {XtreamCatalogue::vodCategoryId(1), 10}},
                                                    m_clock.nowMs(), QString::fromLatin1(c.storedMode), {})));
        m_seen.clear();
        m_panel.clearRequests();
        watch(movieCatalogueStatsProvider);
        ASSERT_TRUE(drive([&] { return !m_seen.isEmpty() && m_seen.last().stats.total == 120; }));
        ASSERT_GE(m_seen.size(), 3); // the stored result, a snapshot after 6 categories, the end
        EXPECT_EQ(m_seen.first().requests, 0);
        // Every value before the last has the stored 20. The snapshot after 6 categories, which
        // alone would give 60, must not show its partial total in place of the stored one.
        for (qsizetype i = 0; i + 1 < m_seen.size(); ++i) {
            EXPECT_EQ(m_seen.at(i).stats.total, 20);
            EXPECT_EQ(m_seen.at(i).stats.complete, c.shownComplete);
        }
        EXPECT_TRUE(m_seen.last().stats.complete);
        // The view goes and both rows are emptied, so the second case starts from its own stored
        // result.
        m_view.reset();
        runTask(db().putCache(catalogueProgressKey(QStringLiteral("p"), catalogueKindMovie), QString()));
        runTask(db().putCache(catalogueStatsKey(QStringLiteral("p"), catalogueKindMovie), QString()));
    }
}

// Each category has 10 films, so six requests give 6 x 10 = 60. The partial total is shown here,
// as there is no stored one to keep in its place.
TEST_F(CatalogueStatsTest, WithoutAStoredResultTheFirstSnapshotComesAfterSixCategories)
{
    useFilms(12, 120);
    addPanel();
    waitForPlaylists(1);
    watch(movieCatalogueStatsProvider);
    ASSERT_TRUE(drive([&] { return !m_seen.isEmpty() && m_seen.last().stats.complete; }));
    ASSERT_GE(m_seen.size(), 2);
    EXPECT_EQ(m_seen.first().stats.counted, 6);
    EXPECT_EQ(m_seen.first().stats.total, 60);
    EXPECT_FALSE(m_seen.first().stats.complete);
    EXPECT_EQ(m_seen.first().requests, 6);
    EXPECT_EQ(m_seen.last().stats.total, 120);
}

// Category 3 has 11 films and category 5 has 10. The total is 73 with 3 hidden, 63 with 5 hidden
// too, and 74 once 3 is shown again.
TEST_F(CatalogueStatsTest, HidingDropsACountAtOnceAndShowingCountsThatCategoryAgain)
{
    useFilms(8, 84);
    addPanel();
    waitForPlaylists(1);
    const QString left = XtreamCatalogue::vodCategoryId(3);
    const QString later = XtreamCatalogue::vodCategoryId(5);
    // Hidden before the holder is first watched, so the walk makes 7 requests instead of 8.
    runTask(c().read(hiddenVodCategoriesProvider.notifier()).hide(left));
    watch(movieCatalogueStatsProvider);
    const qint64 all = 84 - filmsIn(3, 8, 84);
    ASSERT_TRUE(drive([&] { return !m_seen.isEmpty() && m_seen.last().stats.complete && m_seen.last().stats.total == all; }));
    EXPECT_EQ(m_panel.requestCount(kFilmsAction), 7);
    EXPECT_EQ(result()->hidden, QSet<QString>{left});

    runTask(c().read(hiddenVodCategoriesProvider.notifier()).hide(later));
    // 40 steps are only 10 s of fake time: hiding takes a known count off the total and needs no
    // request.
    ASSERT_TRUE(drive([&] { return m_seen.last().stats.total == all - filmsIn(5, 8, 84); }, 40));
    EXPECT_EQ(m_panel.requestCount(kFilmsAction), 7);

    runTask(c().read(hiddenVodCategoriesProvider.notifier()).show(left));
    ASSERT_TRUE(drive([&] { return m_seen.last().stats.total == 84 - filmsIn(5, 8, 84); }));
    EXPECT_EQ(askedCategories(7), QStringList{left});
}

// Dividers and hidden channels are not counted; a channel without a category is only in the
// whole list, so only the full-list count has it.
void CatalogueStatsTest::checkLiveCount(MemoryTier memory, qint64 total)
{
    // The tier is set before the playlist is added, so the first count already takes the right
    // path.
    c().set(statsTestMemory, memory);
    m_panel.setAnswer(QStringLiteral("get_live_categories"), QString(),
                      categoriesJson({{QStringLiteral("1"), QStringLiteral("News")}, {QStringLiteral("2"), QStringLiteral("Sport")}}));
    const QList<LiveRow> news{{"10", "BBC", "1"}, {"11", "=== NEWS ===", "1"}};
    const QList<LiveRow> sport{{"12", "Hidden One", "2"}, {"13", "Sky", "2"}};
    // The empty category id stands for the whole list, and "Loose" is in that answer alone. The
    // whole list gives BBC, Sky and Loose, 3 channels; the two category lists give BBC and Sky, 2.
    m_panel.setAnswer(QStringLiteral("get_live_streams"), QString(), streamsJson(news + sport + QList<LiveRow>{{"14", "Loose", ""}}));
    m_panel.setAnswer(QStringLiteral("get_live_streams"), QStringLiteral("1"), streamsJson(news));
    m_panel.setAnswer(QStringLiteral("get_live_streams"), QStringLiteral("2"), streamsJson(sport));
    addPanel();
    waitForActiveRepo();
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(QStringLiteral("12")));

    std::optional<int> railAll;
    std::optional<int> railNews;
    // Declared after the two counts it writes to, so it is destroyed before them.
    ViewRef rail(c());
    rail.bind([&] {
        railAll = catalogueLiveCount(rail, QString());
        railNews = catalogueLiveCount(rail, QStringLiteral("1"));
    });
    std::optional<CatalogueStats> stats;
    // Other totals are passed over, as a count may come in before the hiding of channel 12 has
    // taken effect. A wrong final total therefore shows up as a failed wait.
    ASSERT_TRUE(drive([&] {
        const AsyncValue<CatalogueStats> v = c().read(liveCatalogueStatsProvider);
        if (const CatalogueStats *s = v.valueOrNull(); s && s->complete && s->total == total)
            stats = *s;
        return stats.has_value();
    }));
    spin(20); // the rail's rebuild follows on the next turn
    // The same for both tiers: a channel without a category adds to the total of 3 but has no
    // entry here.
    EXPECT_EQ(stats->byCategory, (QHash<QString, qint64>{{QStringLiteral("1"), 1}, {QStringLiteral("2"), 1}}));
    EXPECT_EQ(stats->categories.size(), 2);
    EXPECT_EQ(railAll, total);
    EXPECT_EQ(railNews, 1);
    const std::optional<QString> stored = row(catalogueStatsKey(QStringLiteral("p"), catalogueKindLive));
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->contains(QStringLiteral("\"mode\":\"hidden\""))) << stored->toStdString();
}

TEST_F(CatalogueStatsTest, LiveCountFromTheWholeList)
{
    checkLiveCount(MemoryTier::normal, 3);
}

TEST_F(CatalogueStatsTest, LiveCountCategoryByCategoryOnALowMemoryDevice)
{
    checkLiveCount(MemoryTier::low, 2);
}

// The rows are written straight to the cache, without a panel. Playlist a is finished, b is
// halfway, c has nothing and d was counted under another mode.
TEST_F(CatalogueStatsTest, ScopeTotalsAddFinishedAndPartialCounts)
{
    const qint64 now = m_clock.nowMs();
    const auto put = [&](const QString &key, const QString &payload) { runTask(db().putCache(key, payload)); };
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), cc = QStringLiteral("c"), d = QStringLiteral("d");
    put(catalogueStatsKey(a, catalogueKindMovie),
        encodeCatalogueResult(30, {{QStringLiteral("x"), 10}, {QStringLiteral("y"), 20}}, now, QStringLiteral("hidden"), {}));
    QHash<QString, qint64> half;
    for (int i = 0; i < 10; ++i)
        half.insert(QString::number(i), 2);
    put(catalogueProgressKey(b, catalogueKindMovie), encodeCatalogueProgress(20, half, 20, {}, {}, now, QStringLiteral("hidden")));
    // Counted with adult content visible: it adds to the total, and is counted again.
    put(catalogueStatsKey(d, catalogueKindMovie), encodeCatalogueResult(5, {}, now, QStringLiteral("visible"), {}));

    HiddenByPlaylist hidden;
    // Category y is hidden after the count, so playlist a gives 10 and not 30.
    hidden.byPlaylist.insert(a, {QStringLiteral("y")});
    const CatalogueScopeSum sum = runTask(sumCachedCatalogueTotals(c().read(appDatabaseProvider), catalogueKindMovie,
                                                                   {a, b, cc, d}, hidden, AdultVisibility::hidden, now));
    EXPECT_EQ(sum.scope.lines, 4);
    EXPECT_EQ(sum.scope.known, 1);
    EXPECT_DOUBLE_EQ(sum.scope.partial, 0.5);
    EXPECT_EQ(sum.scope.total, 10 + 20 + 5);
    EXPECT_EQ(sum.unfinished, (QStringList{b, cc, d}));
    // One finished and one half done of four: 1.5 / 4 is 37.5 %, cut down to 37.
    EXPECT_EQ(scopePercent(sum.scope), 37);

    struct Case
    {
        CatalogueScope scope;
        std::optional<int> percent;
    };
    // With every line known there is no percentage, nor with a share under 1 %: 0.03 / 4 is 0.75
    // %. 3.99 / 4 is 99.75 % and must not be rounded up to 100. Zero lines must not lead to a
    // division by zero.
    for (const Case &c : {Case{{4, 4, 0.0, 100}, std::nullopt}, Case{{0, 4, 0.0, std::nullopt}, std::nullopt},
                          Case{{0, 4, 0.03, 1}, std::nullopt}, Case{{3, 4, 0.99, 1}, 99}, Case{{0, 0, 0.0, {}}, std::nullopt}})
        EXPECT_EQ(scopePercent(c.scope), c.percent) << c.scope.known << "/" << c.scope.lines;
    EXPECT_EQ(scopePercent(std::nullopt), std::nullopt);
    // 5 - 9 would be negative, so the total stops at 0; z has no count and takes nothing off.
    EXPECT_EQ(visibleCachedTotal(5, {{QStringLiteral("x"), 9}}, {QStringLiteral("x"), QStringLiteral("z")}), 0);

    // The wait plus 30 s, but at least 60 s: 10 s would give 40 and is raised to 60, while 45 s
    // gives 75.
    EXPECT_EQ(catalogueResumeDelay(10s), 60s);
    EXPECT_EQ(catalogueResumeDelay(45s), 75s);
}

TEST_F(CatalogueStatsTest, PlaybackStopsTheScopeCounterAfterTheCategoryInHand)
{
    useFilms(20, 60);
    // The third category's films wait at the panel, so playback begins while it is in hand.
    const auto held = std::make_shared<StandInGate>();
    m_panel.queueFaults(kFilmsAction, {PanelFault::none(), PanelFault::none(), PanelFault::stallBody(0, held)});
    addPanel(QStringLiteral("p"), true, 0);
    addPanel(QStringLiteral("q"), false, 1);
    waitForPlaylists(2);
    c().set(vodScopeProvider, std::optional<QString>(QStringLiteral("__all__")));
    std::optional<CatalogueScope> scope;
    ViewRef view(c());
    view.bind([&] {
        const AsyncValue<CatalogueScope> v = view.watch(allPlaylistsMovieScopeProvider);
        if (const CatalogueScope *s = v.valueOrNull())
            scope = *s;
    });
    // Playback is set only once the panel holds the third request, and the gate opens after that.
    // The other way round, the category could be finished before playback began.
    ASSERT_TRUE(drive([&] { return held->reached(); }));
    EXPECT_EQ(askedCategories(), categoryIds(0, 3));
    c().set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{QStringLiteral("film"), m_clock.nowMs(), {}}));
    held->open();

    // The category in hand is counted and kept; none after it is asked for.
    const QString inHand = XtreamCatalogue::vodCategoryId(2);
    // The outcome is not asserted here. The wait also ends on a fourth request, which the request
    // count below then reports.
    drive([&] {
        const auto p = progress();
        return (p && p->by.contains(inHand)) || m_panel.requestCount(kFilmsAction) > 3;
    });
    // Another 100 s of fake time, in which a counter that had not stopped would ask for category
    // 3.
    drive([] { return false; }, 400);
    EXPECT_EQ(m_panel.requestCount(kFilmsAction), 3);
    ASSERT_TRUE(progress());
    EXPECT_EQ(progress()->by.size(), 3);
    EXPECT_EQ(progress()->by.value(inHand), filmsIn(2, 20, 60));
    ASSERT_TRUE(scope);
    EXPECT_EQ(scope->lines, 2);

    c().set(nowWatchingProvider, std::optional<NowWatching>());
    ASSERT_TRUE(drive([&] { return m_panel.requestCount(kFilmsAction) > 3; }));
    // Category 2 was saved with its 3 films, so the count goes on after it.
    EXPECT_EQ(askedCategories(3).first(), XtreamCatalogue::vodCategoryId(3));
}

} // namespace
