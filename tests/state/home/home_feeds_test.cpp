/*
 * Checks how the home lists of films and series are built from panel categories: how the two kinds
 * are mixed, how many categories a walk asks for, in what order films come out, and when a walk
 * stops. A test loads JSON answers into an XtreamPanel with serve(), adds playlists, then reads a
 * list through settled(), which keeps it alive until the walk has ended. The films are then
 * compared with the category requests the panel recorded. The settable providers below feed the
 * overrides of HomeFeedsTest, so setting one makes the lists that watch it build again.
 */
#include "state/home/home_feeds.h"

#include "state/content_actions/content_actions_fixture.h"

#include "data/repositories/content_repository_fixture.h"
#include "data/sources/provider_guard.h"
#include "state/parental/adult_filter.h"
#include "state/stream_health_memory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <ostream>

namespace zv::test {
namespace {

// Setting this while a walk is under way is how a test makes a newer walk overtake it.
inline const SettableProvider<MemoryTier> feedsTestMemory = SettableProvider<MemoryTier>(MemoryTier::normal).named("feedsTestMemory");
inline const SettableProvider<bool> feedsTestStrict = SettableProvider<bool>(false).named("feedsTestStrict");
// Holds keys made by streamHealthKey, not bare stream ids, so an entry counts for one playlist
// only.
inline const SettableProvider<QSet<QString>> feedsTestCooling = SettableProvider<QSet<QString>>(QSet<QString>()).named("feedsTestCooling");

Movie feedFilm(int id)
{
    MovieFields fields;
    fields.streamId = QString::number(id);
    return Movie(fields);
}

Series feedShow(int id)
{
    SeriesFields fields;
    fields.seriesId = QString::number(id);
    return Series(fields);
}

// Writes a mixed list as one string, film 1 as "m1" and series 1 as "s1", so that order and kind
// are compared together. An item without a movie is read as a series, so each item must hold one
// of the two.
QString shapeOf(const QList<HomeTitle> &mixed)
{
    QString shape;
    for (const HomeTitle &item : mixed)
        shape += item.movie ? QStringLiteral("m%1 ").arg(item.movie->streamId()) : QStringLiteral("s%1 ").arg(item.series->seriesId());
    return shape.trimmed();
}

TEST(HomeMixedList, AlternatesUntilOneRunsOutThenTheOtherGoesOnAlone)
{
    struct Case
    {
        int movies;
        int series;
        QString shape;
    };
    // The limit of 20 passed below covers both kinds together: 20 films and 20 series give ten of
    // each, while 3 and 10 stay under it and give all 13.
    const QList<Case> cases = {
        {3, 10, "m1 s1 m2 s2 m3 s3 s4 s5 s6 s7 s8 s9 s10"},
        {20, 20, "m1 s1 m2 s2 m3 s3 m4 s4 m5 s5 m6 s6 m7 s7 m8 s8 m9 s9 m10 s10"},
        {0, 2, "s1 s2"},
        {0, 0, ""},
    };
    for (const Case &c : cases) {
        QList<Movie> movies;
        QList<Series> series;
        for (int i = 1; i <= c.movies; ++i)
            movies.append(feedFilm(i));
        for (int i = 1; i <= c.series; ++i)
            series.append(feedShow(i));
        // For the row with nothing in it, a null and an empty QString compare as equal.
        EXPECT_EQ(shapeOf(mixNewest(movies, series, 20)), c.shape) << c.movies << " films, " << c.series << " series";
    }
}

// A category of the stand-in panel and the films it lists.
struct FeedCategory
{
    QString id;
    QString name;
    QList<int> films; // stream ids
};

QByteArray feedCategoriesJson(const QList<FeedCategory> &categories)
{
    QJsonArray out;
    for (const FeedCategory &category : categories)
        out.append(QJsonObject{{QStringLiteral("category_id"), category.id}, {QStringLiteral("category_name"), category.name}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// Added times grow with the id, so a larger id is newer. `name` of a film: "Film <id>" unless given.
QByteArray feedFilmsJson(const QString &categoryId, const QList<int> &ids, const std::function<QString(int)> &nameOf = {})
{
    // The stream id goes out as a number, but the category id and the added time as strings.
    QJsonArray out;
    for (int id : ids)
        out.append(QJsonObject{{QStringLiteral("stream_id"), id},
                               {QStringLiteral("name"), nameOf ? nameOf(id) : QStringLiteral("Film %1").arg(id)},
                               {QStringLiteral("category_id"), categoryId},
                               {QStringLiteral("added"), QString::number(1'600'000'000 + id)}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// Counts up from `first`: idRange(1'000, 5) gives 1000 to 1004. A count of zero gives an empty
// list.
QList<int> idRange(int first, int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids.append(first + i);
    return ids;
}

QStringList idsOf(const QList<Movie> &movies)
{
    QStringList ids;
    for (const Movie &movie : movies)
        ids.append(movie.streamId());
    return ids;
}

// The app scope with stand-in panels; the adult ids empty, the memory tier, the kid profile
// and the cool-downs in the test's hands.
class HomeFeedsTest : public ContentActionsTest
{
protected:
    // The panel's token bucket refills a hundred times faster, so long walks do not wait out
    // their refills on the wall clock.
    void SetUp() override
    {
        // The clock is changed before the base fixture sets anything up, so the first panel call
        // already runs on the fast one.
        ProviderGuard::useClock(m_fast);
        ContentActionsTest::SetUp();
    }
    void TearDown() override
    {
        ContentActionsTest::TearDown();
        // The guard's clock is set through a static call and so outlasts the test. It has to go
        // back to the system clock before m_fast is destroyed with the fixture.
        ProviderGuard::useClock(systemClock());
    }

    // Three of these watch a settable provider, so a later c().set() reaches lists already built.
    // The two adult id providers answer at once with no ids; the one per playlist returns an
    // optional that does hold a set, an empty one, which is not the same as nullopt.
    std::vector<Override> extraOverrides() override
    {
        return {
            homeMemoryTierProvider.overrideWith([](Ref &ref) { return ref.watch(feedsTestMemory); }),
            adultStrictProvider.overrideWith([](Ref &ref) { return ref.watch(feedsTestStrict); }),
            adultCategoryIdsProvider.overrideWith([](Ref) -> QCoro::Task<QSet<QString>> { co_return QSet<QString>{}; }),
            adultVodCategoryIdsForPlaylistProvider.overrideWith(
                [](Ref, QString) -> QCoro::Task<std::optional<QSet<QString>>> { co_return QSet<QString>{}; }),
            suppressedStreamIdsProvider.overrideWith([](Ref &ref) { return ref.watch(feedsTestCooling); }),
        };
    }

    // Sets the category list and one film list per category, the latter keyed by category id. It
    // must run before a walk starts, as a walk reads the categories first.
    static void serve(XtreamPanel &panel, const QList<FeedCategory> &categories, const std::function<QString(int)> &nameOf = {})
    {
        panel.setAnswer(QStringLiteral("get_vod_categories"), QString(), feedCategoriesJson(categories));
        for (const FeedCategory &category : categories)
            panel.setAnswer(QStringLiteral("get_vod_streams"), category.id, feedFilmsJson(category.id, category.films, nameOf));
    }

    // `count` categories "Drama <n>" of `size` films each, ids 101 … and films 1 ….
    static QList<FeedCategory> plainCategories(int count, int size, int firstFilm = 1)
    {
        // The film ranges follow on without overlap: plainCategories(3, 5, 1'000) gives category
        // 101 with films 1000 to 1004, 102 with 1005 to 1009 and 103 with 1010 to 1014. Duplicates
        // therefore never change a count in tests built on these alone.
        QList<FeedCategory> categories;
        for (int i = 0; i < count; ++i)
            categories.append({QString::number(101 + i), QStringLiteral("Drama %1").arg(i + 1), idRange(firstFilm + i * size, size)});
        return categories;
    }

    // Waits until the list has a value and is no longer loading, then returns a copy. On a timeout
    // or a lasting error the expectation fails but the test goes on, with an empty list.
    template<typename T>
    QList<T> settled(const AsyncProvider<QList<T>> &holder)
    {
        // The subscription lives to the end of this method, so the list stays in use between two
        // polls and its walk is not given up.
        auto watching = c().listen(holder, [](const auto *, const auto &) {});
        QList<T> out;
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto v = c().read(holder);
                // A provider that is building again may still carry its former value, so loading
                // is ruled out first. Without that, a call right after c().set() could return the
                // list from before the change.
                if (v.isLoading() || !v.hasValue())
                    return false;
                out = *v.valueOrNull();
                return true;
            },
            std::chrono::seconds(60)));
        return out;
    }

    int walksUnderWay() { return c().read(homeWalksUnderWayProvider)->value(); }

    // The category ids in the order the panel received the requests. A category asked for twice
    // appears twice, so comparing the whole list also shows that nothing was fetched again.
    static QStringList categoryRequests(const XtreamPanel &panel)
    {
        QStringList categories;
        for (const StandInRequest &request : panel.requests(QStringLiteral("get_vod_streams")))
            categories.append(request.queryValue(QStringLiteral("category_id")));
        return categories;
    }

    FastClock m_fast;
};

// `requests` is the number of plain categories expected to be walked out of `categories`, each
// listing `size` films.
struct WalkCase
{
    const char *what;
    MemoryTier memory;
    int categories;
    int size;
    int requests;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of WalkCase. It makes
// a failing row show its sentence instead of its raw bytes.
void PrintTo(const WalkCase &c, std::ostream *out)
{
    *out << c.what;
}

class HomeWalkTest : public HomeFeedsTest, public ::testing::WithParamInterface<WalkCase>
{
};

TEST_P(HomeWalkTest, AllFilmsWalkWholeCategoriesOneAtATimeUntilTheCapOrTheCategoryBudget)
{
    const WalkCase &row = GetParam();
    // Neither the high-resolution fresh category nor the adult one is ever asked for.
    QList<FeedCategory> categories{{QStringLiteral("90"), QStringLiteral("Latest 4K"), idRange(900'000, 5)},
                                   {QStringLiteral("91"), QStringLiteral("XXX Adults"), idRange(910'000, 5)}};
    // The plain categories come after the two that are to be passed over. If either of those were
    // asked for, its id would appear in the request list and its five films in the count.
    categories += plainCategories(row.categories, row.size);
    serve(m_panel, categories);
    c().set(feedsTestMemory, row.memory);
    addPanel();
    waitForPlaylists(1);

    const QList<Movie> films = settled(allMoviesProvider);

    const QStringList asked = categoryRequests(m_panel);
    QStringList expected;
    for (int i = 0; i < row.requests; ++i)
        expected.append(QString::number(101 + i));
    EXPECT_EQ(asked, expected);
    // The category that reaches the cap is kept whole: 13 × 300 = 3,900 is still below 4,000, so a
    // 14th is fetched and all 4,200 films stay.
    EXPECT_EQ(films.size(), row.requests * row.size);
    // No request went out before the previous one was answered.
    EXPECT_EQ(m_panel.server().maxActiveRequestsTo(QStringLiteral("/player_api.php")), 1);
    for (const Movie &film : films)
        EXPECT_EQ(film.playlistId(), QStringLiteral("p"));
}

// Each tier has one row that ends at the film cap and one that ends at the category budget. With
// 50 films a category, 20 categories bring just 1,000 films and the low tier's 10 bring 500, so
// the cap is out of reach there. All rows offer 30 categories, more than any walk may take.
INSTANTIATE_TEST_SUITE_P(Caps, HomeWalkTest,
                         ::testing::Values(WalkCase{"300 films a category stop at the cap after the 14th", MemoryTier::normal, 30, 300, 14},
                                           WalkCase{"50 films a category stop after the 20th category", MemoryTier::normal, 30, 50, 20},
                                           WalkCase{"low memory: 300 films stop at 1,800 after the 6th", MemoryTier::low, 30, 300, 6},
                                           WalkCase{"low memory: 50 films stop after the 10th category", MemoryTier::low, 30, 50, 10}));

TEST_F(HomeFeedsTest, AFilmOfAFreshAndALaterCategoryIsListedOnceAtItsFreshPlace)
{
    // Film 3 is in both 101 and 102, and film 4 in both 102 and 103. Since 102 is walked first,
    // both keep their place there, and the later categories add just 7 and 8.
    serve(m_panel, {{QStringLiteral("101"), QStringLiteral("Drama"), {7, 3}},
                    {QStringLiteral("102"), QStringLiteral("New Releases"), {1, 2, 3, 4}},
                    {QStringLiteral("103"), QStringLiteral("Comedy"), {8, 4}}});
    addPanel();
    waitForPlaylists(1);

    // The fresh category goes first, newest first; the others follow in list order.
    EXPECT_EQ(idsOf(settled(allMoviesProvider)), (QStringList{"4", "3", "2", "1", "7", "8"}));
    EXPECT_EQ(categoryRequests(m_panel), (QStringList{"102", "101", "103"}));
}

TEST_F(HomeFeedsTest, AnM3uActivePlaylistTakesAShareOfEachOtherPanel)
{
    // Two other playlists: 4,000 ÷ 4 ÷ 2 = 500 films each, from the first 2 fresh and the
    // first 20 ÷ 2 ÷ 2 = 5 other categories. The first panel's small categories meet the
    // category count, the second's big ones the cap.
    XtreamPanel second;
    // Both panels use the same category and film ids on purpose. The counts below come out right
    // only if equal stream ids of different playlists are kept as separate films.
    const auto categoriesOf = [](int otherSize) {
        QList<FeedCategory> categories{{QStringLiteral("81"), QStringLiteral("New Movies"), idRange(800'000, 150)},
                                       {QStringLiteral("82"), QStringLiteral("Recently Added"), idRange(810'000, 150)},
                                       {QStringLiteral("83"), QStringLiteral("Latest Films"), idRange(820'000, 150)}};
        return categories + plainCategories(8, otherSize);
    };
    serve(m_panel, categoriesOf(30));
    serve(second, categoriesOf(120));
    addM3u(QStringLiteral("m"), true, 0);
    addPanel(QStringLiteral("a"), false, 1, &m_panel);
    addPanel(QStringLiteral("b"), false, 2, &second);
    waitForPlaylists(3);

    const QList<Movie> films = settled(allMoviesProvider);

    // The third fresh category, 83, is left out on both panels. The first one then takes five
    // others: 2 × 150 + 5 × 30 = 450 films, still under its share of 500.
    EXPECT_EQ(categoryRequests(m_panel), (QStringList{"81", "82", "101", "102", "103", "104", "105"}));
    // Here 300 fresh films and one category of 120 make 420, so another is fetched and brings 540.
    EXPECT_EQ(categoryRequests(second), (QStringList{"81", "82", "101", "102"}));
    QHash<QString, int> perPlaylist;
    for (const Movie &film : films)
        ++perPlaylist[film.playlistId().value_or(QString())];
    // Unlike a walk of the active panel, a share is cut to its exact size: 540 fetched films
    // become 500.
    EXPECT_EQ(perPlaylist, (QHash<QString, int>{{"a", 450}, {"b", 500}}));
}

TEST_F(HomeFeedsTest, APlaylistSwitchMidWalkSendsNothingMoreToTheOldPanel)
{
    XtreamPanel second;
    serve(m_panel, plainCategories(10, 5));
    serve(second, plainCategories(3, 5, 1'000));
    const auto gate = std::make_shared<StandInGate>();
    // The first two film lists are answered normally and the third stalls until the gate opens.
    // That holds the walk at a known point, with one request in flight and seven categories still
    // to go.
    m_panel.queueFaults(QStringLiteral("get_vod_streams"), {PanelFault::none(), PanelFault::none(), PanelFault::stallBody(0, gate)});
    addPanel(QStringLiteral("a"), true, 0, &m_panel);
    addPanel(QStringLiteral("b"), false, 1, &second);
    waitForPlaylists(2);
    // Held for the whole test, so the list keeps following the active playlist after the switch.
    auto watching = c().listen(allMoviesProvider, [](const auto *, const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return gate->reached(); }));

    runTask(c().read(playlistRepositoryProvider)->setActive(QStringLiteral("b")));
    // Fifteen films can only be the second panel's 3 × 5; a full walk of the first would give 50.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(allMoviesProvider);
        return !v.isLoading() && v.hasValue() && v.valueOrNull()->size() == 15;
    }));
    // The old walk gets its answer only now, after the switch has fully taken effect, so it has
    // the chance to go on to category 104.
    gate->open();
    // Requests are counted once no walk is left; an earlier count could miss one sent a moment
    // later.
    ASSERT_TRUE(waitUntil([&] { return walksUnderWay() == 0; }));

    EXPECT_EQ(categoryRequests(m_panel), (QStringList{"101", "102", "103"}));
    EXPECT_EQ(categoryRequests(second).size(), 3);
}

TEST_F(HomeFeedsTest, AWalkOvertakenByAWatchedChangeSendsNothingMoreToItsStillOpenPanel)
{
    // The normal tier walks 20 categories, the low one 10; the panel stays the active one.
    serve(m_panel, plainCategories(30, 5));
    const auto gate = std::make_shared<StandInGate>();
    m_panel.queueFaults(QStringLiteral("get_vod_streams"), {PanelFault::none(), PanelFault::none(), PanelFault::stallBody(0, gate)});
    addPanel();
    waitForPlaylists(1);
    auto watching = c().listen(allMoviesProvider, [](const auto *, const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return gate->reached(); }));

    // The tier changes while the third answer is held back, so the old walk is overtaken in the
    // middle of a request.
    c().set(feedsTestMemory, MemoryTier::low);
    gate->open();
    // Fifty films are the low tier's 10 × 5, where the old walk would have reached 100. The test
    // also waits for the walk count to drop to zero, so that no request can follow the comparison.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(allMoviesProvider);
        return !v.isLoading() && v.hasValue() && v.valueOrNull()->size() == 50 && walksUnderWay() == 0;
    }));

    // The new walk finds the first three cached or on their way; none of the old walk's other
    // ten categories is asked for.
    QStringList expected;
    for (int id = 101; id <= 110; ++id)
        expected.append(QString::number(id));
    // Each id must appear exactly once. An 111 would mean the old walk went on, and a second 101
    // that the new walk fetched again what was already there.
    EXPECT_EQ(categoryRequests(m_panel).join(u' ').toStdString(), expected.join(u' ').toStdString());
}

TEST_F(HomeFeedsTest, FilingTagTitlesAlwaysGoEvenWhereTheFilterWouldFallOpen)
{
    // Nine in ten titles carry the tag, so dropping them removes most of the list and leaves 100
    // films.
    serve(m_panel, {{QStringLiteral("101"), QStringLiteral("Everything"), idRange(1, 1'000)}},
          [](int id) { return id <= 900 ? QStringLiteral("[x] Tagged %1").arg(id) : QStringLiteral("Film %1").arg(id); });
    addPanel();
    waitForPlaylists(1);

    // The second round sets the strict switch on the same scope, so the list is judged again
    // rather than built for the first time.
    for (const bool kid : {false, true}) {
        c().set(feedsTestStrict, kid);
        const QList<Movie> films = settled(allMoviesProvider);
        EXPECT_EQ(films.size(), 100) << (kid ? "kid profile" : "grown-up profile");
        // The first film is 901, not the newest, 1000: a category that is not a fresh one keeps
        // the panel's own order.
        EXPECT_EQ(films.value(0).streamId(), QStringLiteral("901"));
    }
}

TEST_F(HomeFeedsTest, NewestFilmsLeaveOutCoolingStreamsOfTheirOwnPlaylistUnlessThatLeavesNone)
{
    // The films come from playlist "a" behind the active M3U list "m".
    serve(m_panel, {{QStringLiteral("101"), QStringLiteral("Drama"), idRange(1, 30)}});
    addM3u(QStringLiteral("m"), true, 0);
    addPanel(QStringLiteral("a"), false, 1);
    waitForPlaylists(2);
    // The playlist is part of the key, which the third row relies on: film 30 is marked under "m",
    // but the film shown comes from "a", so it stays.
    const auto key = [](int id, const QString &playlistId) {
        return streamHealthKey(QString::number(id), playlistId, QStringLiteral("movie"));
    };
    QSet<QString> everyFilm;
    for (int id = 1; id <= 30; ++id)
        everyFilm.insert(key(id, QStringLiteral("a")));
    struct Case
    {
        const char *what;
        QSet<QString> cooling;
        QString newest;
    };
    // With every film cooling the whole set is used again, so the newest is film 30 and not an
    // empty row.
    const QList<Case> cases = {
        {"nothing cooling", {}, "30"},
        {"the newest cooling on its own playlist", {key(30, QStringLiteral("a"))}, "29"},
        {"the same stream id cooling on the active playlist", {key(30, QStringLiteral("m"))}, "30"},
        {"every film cooling", everyFilm, "30"},
    };
    for (const Case &row : cases) {
        c().set(feedsTestCooling, row.cooling);
        const QList<Movie> newest = settled(recentlyAddedProvider);
        // Twenty is the length of the row. 30 films, or 29 with one left out, are enough to fill
        // it, so the size alone would not show that a film was skipped.
        EXPECT_EQ(newest.size(), 20) << row.what;
        EXPECT_EQ(newest.value(0).streamId(), row.newest) << row.what;
    }
}

} // namespace
} // namespace zv::test
