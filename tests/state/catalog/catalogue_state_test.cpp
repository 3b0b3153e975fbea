#include "state/catalog/catalogue_state.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/async/ready_latch.h"
#include "data/repositories/content_repository_fixture.h"
#include "data/repositories/provider_health.h"
#include "state/active_content.h"
#include "state/catalog/vod_repository.h"
#include "state/hidden_content_sets.h"
#include "state/preference_switches.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <ostream>

namespace zv::test {
namespace {

// Set through the scope with c().set(); the overrides in the fixture watch these, so whatever
// depends on them is worked out again after a change.
inline const SettableProvider<MemoryTier> catTestMemory = SettableProvider<MemoryTier>(MemoryTier::normal).named("catTestMemory");
inline const SettableProvider<bool> catTestStrict = SettableProvider<bool>(false).named("catTestStrict");
// Until a test sets another lookup, no title has any siblings.
inline const SettableProvider<FranchiseLookup> catTestLookup =
    SettableProvider<FranchiseLookup>(FranchiseLookup([](FranchiseQuery) -> QCoro::Task<QList<VodTitle>> { co_return QList<VodTitle>(); }))
        .named("catTestLookup");
inline const SettableProvider<QList<Movie>> catTestCinema = SettableProvider<QList<Movie>>(QList<Movie>()).named("catTestCinema");
// While set and shut, the active playlist's adult ids never arrive.
ReadyLatch *catTestAdultIdsGate = nullptr;

// One row of a film list answer. An empty name becomes "Film " and the id, and a larger added time
// means a newer film.
struct CatFilm
{
    QString id;
    QString name;
    qint64 added = 0;
};

// Rows keep the order given, which is the order in which the panel lists its categories.
QByteArray catCategoriesJson(const QList<std::pair<QString, QString>> &idAndName)
{
    QJsonArray out;
    for (const auto &[id, name] : idAndName)
        out.append(QJsonObject{{QStringLiteral("category_id"), id}, {QStringLiteral("category_name"), name}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// The added time is written as text, not as a JSON number, and each film is filed under the
// category that the list is for.
QByteArray catFilmsJson(const QString &categoryId, const QList<CatFilm> &films)
{
    QJsonArray out;
    for (const CatFilm &film : films)
        out.append(QJsonObject{{QStringLiteral("stream_id"), film.id},
                               {QStringLiteral("name"), film.name.isEmpty() ? QStringLiteral("Film ") + film.id : film.name},
                               {QStringLiteral("category_id"), categoryId},
                               {QStringLiteral("added"), QString::number(film.added)}});
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

Movie catMovie(const QString &id, const QString &name = {})
{
    MovieFields fields;
    fields.streamId = id;
    fields.name = name.isEmpty() ? QStringLiteral("Film ") + id : name;
    return Movie(fields);
}

// A VodTitle gives its id through a free function and a plain film through its own method. The
// choice is made at compile time, since neither branch would compile for the other type.
template<typename T>
QStringList catIdsOf(const QList<T> &titles)
{
    QStringList ids;
    for (const T &title : titles) {
        if constexpr (std::is_same_v<T, VodTitle>)
            ids.append(vodTitleId(title));
        else
            ids.append(title.streamId());
    }
    return ids;
}

// The app scope with the stand-in panel as playlist "p"; the adult rules, the memory tier,
// the franchise lookup and the cinema list in the test's hands.
class CatalogueStateTest : public ContentActionsTest
{
protected:
    void TearDown() override
    {
        ContentActionsTest::TearDown();
        // The gate and the health clock are shared by the whole process, so what one test leaves
        // in them would reach the next.
        catTestAdultIdsGate = nullptr;
        ProviderHealth::useClock(systemClock());
    }

    std::vector<Override> extraOverrides() override
    {
        return {
            catalogueMemoryTierProvider.overrideWith([](Ref &ref) { return ref.watch(catTestMemory); }),
            adultVisibilityProvider.overrideWithValue(AdultVisibility::hidden),
            adultStrictProvider.overrideWith([](Ref &ref) { return ref.watch(catTestStrict); }),
            adultCategoryIdsProvider.overrideWith([](Ref) -> QCoro::Task<QSet<QString>> {
                if (ReadyLatch *gate = catTestAdultIdsGate) {
                    // Copied before the wait, so the suspended coroutine uses its own latch and
                    // not the test's pointer, which may have been cleared meanwhile.
                    const ReadyLatch held = *gate;
                    auto waiting = held.wait();
                    co_await std::move(waiting);
                }
                // No category is adult by its id, so those left out as adult in these tests are
                // recognised in another way, such as by name.
                co_return QSet<QString>{};
            }),
            adultVodCategoryIdsForPlaylistProvider.overrideWith(
                [](Ref, QString) -> QCoro::Task<std::optional<QSet<QString>>> { co_return QSet<QString>{}; }),
            franchiseLookupProvider.overrideWith([](Ref &ref) { return ref.watch(catTestLookup); }),
            cinemaRailProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<Movie>> { co_return ref.watch(catTestCinema); }),
        };
    }

    // Playlist "p" on the fixture's panel, active, with its catalogue built.
    void addScopePlaylist()
    {
        addPanel();
        waitForPlaylists(1);
        // The catalogue is built some turns after the playlist appears, and a list read before
        // that would settle without it.
        ASSERT_TRUE(waitUntil([&] { return c().read(vodRepoProvider) != nullptr; }));
    }

    // The category list answer renamed: ids 101, 102 … as the generated catalogue has them.
    void nameCategories(const QStringList &names)
    {
        QList<std::pair<QString, QString>> rows;
        for (int i = 0; i < names.size(); ++i)
            rows.append({XtreamCatalogue::vodCategoryId(i), names[i]});
        // Only the category answer is replaced. The films stay those of the generated catalogue,
        // which is why the ids have to match its own.
        m_panel.setAnswer(QStringLiteral("get_vod_categories"), QString(), catCategoriesJson(rows));
    }

    // The settled list; the walks of 14,000 films get longer than the usual wait.
    QList<Movie> films(const std::optional<QString> &categoryId)
    {
        const AsyncProvider<QList<Movie>> holder = moviesForCategoryProvider(categoryId);
        // Held through the whole wait, so the list stays watched between the polling reads.
        auto watching = c().listen(holder, [](const auto *, const auto &) {});
        QList<Movie> out;
        // After a timeout the returned list is empty, but this check has already failed the test,
        // so a test that expects an empty list cannot pass by waiting in vain.
        EXPECT_TRUE(waitUntil(
            [&] {
                const auto v = c().read(holder);
                if (v.isLoading() || !v.hasValue())
                    return false;
                out = *v.valueOrNull();
                return true;
            },
            std::chrono::seconds(60)));
        return out;
    }

    // One entry for each request in the order received, so a category fetched twice appears twice.
    QStringList streamRequests() const
    {
        QStringList categories;
        for (const StandInRequest &request : m_panel.requests(QStringLiteral("get_vod_streams")))
            categories.append(request.queryValue(QStringLiteral("category_id")));
        return categories;
    }
};

// Categories and movies size the generated panel; requests is how many category lists the walk may
// fetch, and listed how many films are left after the title limit.
struct CatWalkCase
{
    const char *what;
    MemoryTier memory;
    int categories;
    int movies;
    int requests;
    int listed;
};

// GoogleTest finds this by argument lookup and names a failing case by its words instead of
// dumping its bytes.
void PrintTo(const CatWalkCase &c, std::ostream *out)
{
    *out << c.what;
}

class CatalogueWalkTest : public CatalogueStateTest, public ::testing::WithParamInterface<CatWalkCase>
{
protected:
    // The panel's token bucket refills a hundred times faster: a walk of 30 lists would
    // otherwise wait out its refills on the wall clock.
    void SetUp() override
    {
        // Installed before the scope exists, so the guard runs on the fast clock from the first
        // request.
        ProviderGuard::useClock(m_fast);
        CatalogueStateTest::SetUp();
    }
    void TearDown() override
    {
        CatalogueStateTest::TearDown();
        // Put back only once the scope is gone, and before the fast clock is destroyed with the
        // fixture.
        ProviderGuard::useClock(systemClock());
    }

    FastClock m_fast;
};

TEST_P(CatalogueWalkTest, AllTitlesWalkTheFirstCategoriesInBatchesUpToTheTitleLimit)
{
    const CatWalkCase &row = GetParam();
    XtreamCatalogue catalogue;
    catalogue.vodCategories = row.categories;
    catalogue.movies = row.movies;
    m_panel.setCatalogue(catalogue);
    // Tier and catalogue are in place before the playlist is added, so the first walk already runs
    // under them.
    c().set(catTestMemory, row.memory);
    addScopePlaylist();
    const QList<Movie> listed = films(std::nullopt);
    EXPECT_EQ(listed.size(), row.listed);
    QStringList asked = streamRequests();
    QStringList expected;
    for (int i = 0; i < row.requests; ++i)
        expected.append(XtreamCatalogue::vodCategoryId(i));
    // Sorting both sides checks which categories were asked and how often, and leaves their order
    // open.
    asked.sort();
    expected.sort();
    EXPECT_EQ(asked, expected);
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.first().playlistId(), std::optional<QString>(QStringLiteral("p")));
    // The repository stores lists of more than 500 titles over several loop turns after it
    // has answered; a store still running when the database closes would touch it.
    const std::shared_ptr<ContentRepository> repo = settledValue(contentRepoForActivePlaylistProvider).value_or(nullptr);
    // Without the repository there are no cache keys to wait for, so the test ends here.
    ASSERT_NE(repo, nullptr);
    for (const QString &category : std::as_const(asked)) {
        const QString key = repo->scoped(QStringLiteral("vod_streams:%1:0").arg(category));
        EXPECT_TRUE(waitUntil([&] { return runTask(db().getCache(key, ContentRepository::anyAge)).has_value(); }))
            << "the list of " << category.toStdString() << " is stored";
    }
}

// Films divide evenly over the categories. 80 in 40 make 2 each, so 30 lists give 60. 14,000 in 20
// make 700 each: one batch of 8 brings 5,600 and the second 11,200, which ends the walk and is cut
// to 10,000. With low memory, 8 lists of 2 give 16, and two batches of 2 lists bring 2,800, cut to
// 2,000.
INSTANTIATE_TEST_SUITE_P(Caps, CatalogueWalkTest,
                         ::testing::Values(CatWalkCase{"40 categories: the first 30", MemoryTier::normal, 40, 80, 30, 60},
                                           CatWalkCase{"20 of 700: two batches of 8 pass 10,000", MemoryTier::normal, 20, 14'000, 16, 10'000},
                                           CatWalkCase{"low memory: the first 8", MemoryTier::low, 10, 20, 8, 16},
                                           CatWalkCase{"low memory: two batches of 2 pass 2,000", MemoryTier::low, 10, 7'000, 4, 2'000}));

// Films by their position in the generated catalogue, which files film i under category
// i mod n and makes it newer as i grows.
QStringList catFilmIds(std::initializer_list<int> indexes)
{
    QStringList out;
    for (const int i : indexes)
        out.append(XtreamCatalogue::movieId(i));
    return out;
}

// The expected ids come from a function, so they are built when the test runs and not while the
// parameters are being registered.
struct CatFreshCase
{
    const char *what;
    MemoryTier memory;
    QStringList names;
    int movies;
    std::function<QStringList()> expected;
};

void PrintTo(const CatFreshCase &c, std::ostream *out)
{
    *out << c.what;
}

class CatalogueFreshTest : public CatalogueStateTest, public ::testing::WithParamInterface<CatFreshCase>
{
};

TEST_P(CatalogueFreshTest, FreshCategoriesComeFirstNewestFirstUpToTheirCaps)
{
    const CatFreshCase &row = GetParam();
    XtreamCatalogue catalogue;
    catalogue.vodCategories = row.names.size();
    catalogue.movies = row.movies;
    m_panel.setCatalogue(catalogue);
    // Renames the generated categories without moving their films, so category i still holds the
    // films i, i + n and so on.
    nameCategories(row.names);
    c().set(catTestMemory, row.memory);
    addScopePlaylist();
    // Compares the exact sequence, so both the order of the categories and the order within each
    // one count.
    EXPECT_EQ(catIdsOf(films(std::nullopt)), row.expected());
}

INSTANTIATE_TEST_SUITE_P(
    Fresh, CatalogueFreshTest,
    ::testing::Values(
        CatFreshCase{"nine fresh names: the ninth walks with the rest", MemoryTier::normal,
                     {"New 1", "Recently Added", "Latest", "NEWEST", "Sports", "Added", "recent", "new 8", "New 9"}, 27,
                     [] {
                         QStringList out;
                         // Nine categories share 27 films, so category k holds k, k + 9 and k +
                         // 18. Newest first turns category 0 into 18, 9, 0.
                         for (int k = 0; k < 8; ++k)
                             out += catFilmIds({k + 18, k + 9, k});
                         // The ninth category is past the cap of eight, so its films follow in the
                         // panel's order, oldest first.
                         return out + catFilmIds({8, 17, 26});
                     }},
        CatFreshCase{"low memory: four fresh", MemoryTier::low, {"New 1", "New 2", "New 3", "New 4", "New 5"}, 15,
                     [] {
                         QStringList out;
                         // Five categories share 15 films: category 0 gives 10, 5, 0, and the
                         // fifth, past the cap of four, keeps 4, 9, 14.
                         for (int k = 0; k < 4; ++k)
                             out += catFilmIds({k + 10, k + 5, k});
                         return out + catFilmIds({4, 9, 14});
                     }},
        CatFreshCase{"a fresh category keeps its 300 newest", MemoryTier::normal, {"Latest"}, 350, [] {
                         QStringList out;
                         // 349 down to 50 are 300 films. The 50 oldest are left out altogether and
                         // do not return at the end of the list.
                         for (int i = 349; i >= 50; --i)
                             out.append(XtreamCatalogue::movieId(i));
                         return out;
                     }}));

TEST_F(CatalogueStateTest, AFilmInAFreshAndALaterCategoryIsListedOnceAtItsFreshPlace)
{
    m_panel.setAnswer(QStringLiteral("get_vod_categories"), QString(),
                      catCategoriesJson({{QStringLiteral("101"), QStringLiteral("Drama")}, {QStringLiteral("102"), QStringLiteral("New Releases")}}));
    m_panel.setAnswer(QStringLiteral("get_vod_streams"), QStringLiteral("101"),
                      catFilmsJson(QStringLiteral("101"), {{QStringLiteral("3"), {}, 0}, {QStringLiteral("1"), {}, 0}}));
    m_panel.setAnswer(QStringLiteral("get_vod_streams"), QStringLiteral("102"),
                      catFilmsJson(QStringLiteral("102"), {{QStringLiteral("2"), {}, 100}, {QStringLiteral("1"), {}, 200}}));
    addScopePlaylist();
    // The fresh category goes first although the panel lists it second, and its film 1, added at
    // 200, precedes film 2, added at 100. Drama then adds only 3, because its copy of 1 is already
    // listed.
    EXPECT_EQ(catIdsOf(films(std::nullopt)), (QStringList{"1", "2", "3"}));
}

TEST_F(CatalogueStateTest, TheAllPlaylistsScopeListsEachPlaylistsCopyStampedWithIt)
{
    XtreamCatalogue catalogue;
    catalogue.vodCategories = 1;
    catalogue.movies = 2;
    m_panel.setCatalogue(catalogue);
    addPanel(QStringLiteral("p"), true, 0);
    addPanel(QStringLiteral("q"), false, 1);
    waitForPlaylists(2);
    // Set once both playlists are known; only p is active, so the films of q can come from this
    // scope alone.
    c().set(vodScopeProvider, std::optional<QString>(allPlaylistsScope));
    auto watching = c().listen(moviesForCategoryProvider(std::nullopt), [](const auto *, const auto &) {});
    // Waits for the full four films, so a list that settles earlier with fewer is not taken for
    // the result.
    const auto listed = settledValue(moviesForCategoryProvider(std::nullopt), [](const QList<Movie> &l) { return l.size() == 4; });
    ASSERT_TRUE(listed);
    QStringList stamped;
    for (const Movie &m : *listed)
        stamped.append(m.streamId() + u'@' + m.playlistId().value_or(QString()));
    const QString a = XtreamCatalogue::movieId(0);
    const QString b = XtreamCatalogue::movieId(1);
    // Both playlists sit on the same panel and have equal stream ids, yet the copies are not
    // merged: the stamp tells them apart, and they follow the playlists' positions.
    EXPECT_EQ(stamped, (QStringList{a + "@p", b + "@p", a + "@q", b + "@q"}));
    // A category is a single playlist's: the selector leaves the all-playlists scope first.
    EXPECT_TRUE(films(XtreamCatalogue::vodCategoryId(0)).isEmpty());
}

TEST_F(CatalogueStateTest, HiddenAndAdultNamedCategoriesGiveTheEmptyListWithoutARequest)
{
    m_panel.setAnswer(QStringLiteral("get_vod_categories"), QString(),
                      catCategoriesJson({{QStringLiteral("101"), QStringLiteral("Drama")},
                                         {QStringLiteral("102"), QStringLiteral("Comedy")},
                                         {QStringLiteral("103"), QStringLiteral("XXX Adult")}}));
    // The adult ids stay pending until the end of the test, so 103 has to be recognised by its
    // name and the lists must not wait for the ids.
    ReadyLatch shut;
    catTestAdultIdsGate = &shut;
    addScopePlaylist();
    runTask(c().read(hiddenVodCategoriesProvider.notifier()).hide(QStringLiteral("102")));

    EXPECT_TRUE(films(QStringLiteral("102")).isEmpty());
    EXPECT_TRUE(films(QStringLiteral("103")).isEmpty());
    EXPECT_FALSE(films(QStringLiteral("101")).isEmpty());
    // The empty lists for 102 and 103 were given without asking the panel; 101 was fetched once.
    EXPECT_EQ(streamRequests(), QStringList{"101"});

    const auto categoryIds = [](const QList<Category> &list) {
        QStringList ids;
        for (const Category &category : list)
            ids.append(category.categoryId());
        return ids;
    };
    // The full list still has the category hidden by the user, but not the adult one; the list for
    // browsing leaves out both.
    EXPECT_EQ(categoryIds(settledValue(allMovieCategoriesProvider).value_or(QList<Category>{})), (QStringList{"101", "102"}));
    EXPECT_EQ(categoryIds(settledValue(movieCategoriesProvider).value_or(QList<Category>{})), QStringList{"101"});
    installCatalogueContentActionHooks();
    // The content actions reach the categories through this hook and have to see the browsing
    // list, without the hidden one.
    EXPECT_EQ(categoryIds(runTask(contentActionHooks().vodCategories(c(), VodKind::movie))), QStringList{"101"});
    // Unhooked before it opens, so a later read does not wait on it, while the coroutine already
    // waiting is let go before the latch leaves scope.
    catTestAdultIdsGate = nullptr;
    shut.open();
}

TEST_F(CatalogueStateTest, AdultTitledFilmsStayOutWhenTheListFallsOpenKidProfileOrNot)
{
    QList<CatFilm> rows;
    // Films 1 to 900 carry the marked title and films 901 to 1000 a plain one, so exactly 100
    // should be left.
    for (int i = 0; i < 1000; ++i)
        rows.append({QString::number(i + 1), i < 900 ? QStringLiteral("[x] Film %1").arg(i) : QStringLiteral("Film %1").arg(i)});
    m_panel.setAnswer(QStringLiteral("get_vod_categories"), QString(), catCategoriesJson({{QStringLiteral("101"), QStringLiteral("Drama")}}));
    m_panel.setAnswer(QStringLiteral("get_vod_streams"), QStringLiteral("101"), catFilmsJson(QStringLiteral("101"), rows));
    addScopePlaylist();
    for (const bool kid : {false, true}) {
        SCOPED_TRACE(kid ? "kid profile" : "adult profile");
        // Switched in the running scope, so the second round checks the same category after its
        // rules have changed.
        c().set(catTestStrict, kid);
        const QList<Movie> listed = films(QStringLiteral("101"));
        EXPECT_EQ(listed.size(), 100);
        // The size alone could also come from a wrong hundred, so the names are checked too.
        EXPECT_TRUE(std::none_of(listed.begin(), listed.end(), [](const Movie &m) { return m.name().startsWith(QLatin1String("[x]")); }));
    }
}

TEST_F(CatalogueStateTest, MoreLikeListsSiblingsFirstThenTheCategoryNeverTheTitleAtMostTwelve)
{
    XtreamCatalogue catalogue;
    catalogue.vodCategories = 1;
    catalogue.movies = 20;
    m_panel.setCatalogue(catalogue);
    addScopePlaylist();
    const QString self = XtreamCatalogue::movieId(0);
    const QString category = XtreamCatalogue::vodCategoryId(0);
    QStringList categoryOthers;
    // The 19 other films of the only category, in the panel's order; film 0 is the title itself
    // and must not appear.
    for (int i = 1; i < 20; ++i)
        categoryOthers.append(XtreamCatalogue::movieId(i));
    const auto siblings = [&](int n) {
        // The lookup returns the title itself first, as a member of its own franchise, so each
        // case also checks that it is taken out.
        QList<VodTitle> out{VodTitle(catMovie(self))};
        for (int i = 1; i <= n; ++i)
            out.append(VodTitle(catMovie(QStringLiteral("s%1").arg(i))));
        return out;
    };
    const auto siblingIds = [](int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out.append(QStringLiteral("s%1").arg(i));
        return out;
    };

    // At most twelve titles are listed: 3 siblings leave room for 9 from the category, and 13 are
    // cut to 12 with no room for it. The playlist id with spaces around it gives the same list as
    // the scope's own. The cinema category takes its films from the cinema list, even when a
    // playlist is named.
    const struct
    {
        const char *what;
        int siblings;
        std::optional<QString> categoryId;
        std::optional<QString> playlistId;
        QStringList expected;
    } cases[] = {
        {"scope's category", 3, category, std::nullopt, siblingIds(3) + categoryOthers.mid(0, 9)},
        {"the title's own playlist", 3, category, QStringLiteral(" p "), siblingIds(3) + categoryOthers.mid(0, 9)},
        {"13 siblings leave no room", 13, category, QStringLiteral("p"), siblingIds(12)},
        {"no category: siblings only", 2, std::nullopt, std::nullopt, siblingIds(2)},
        {"the cinema list even with a playlist", 0, cinemaCategoryId, QStringLiteral("p"), QStringList{"c1", "c2"}},
    };
    // The title is in the cinema list as well, so the last case expects only the other two.
    c().set(catTestCinema, QList<Movie>{catMovie(self), catMovie(QStringLiteral("c1")), catMovie(QStringLiteral("c2"))});
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        const QList<VodTitle> given = siblings(row.siblings);
        c().set(catTestLookup, FranchiseLookup([given](FranchiseQuery) -> QCoro::Task<QList<VodTitle>> { co_return given; }));
        const MoreLikeArgs args{self, row.categoryId, QStringLiteral("Film 0"), row.playlistId};
        auto watching = c().listen(moreLikeMovieProvider(args), [](const auto *, const auto &) {});
        // If nothing settles in time, the empty list fails the comparison, since no case expects
        // one.
        EXPECT_EQ(catIdsOf(settledValue(moreLikeMovieProvider(args)).value_or(QList<VodTitle>{})), row.expected);
    }
}

TEST_F(CatalogueStateTest, InfoNeedsACatalogueAndCarriesTheTitlesPlaylist)
{
    // No playlist exists yet, so a key without one has nothing to fall back on, and the other
    // names a playlist that is unknown. Both end in the same error instead of loading for ever.
    for (const TitleInfoKey &orphan : {TitleInfoKey{QStringLiteral("200001"), std::nullopt}, TitleInfoKey{QStringLiteral("200001"), QStringLiteral("gone")}}) {
        auto watching = c().listen(movieInfoProvider(orphan), [](const auto *, const auto &) {});
        ASSERT_TRUE(waitUntil([&] { return c().read(movieInfoProvider(orphan)).hasError(); }));
        EXPECT_EQ(c().read(movieInfoProvider(orphan)).errorText(), QStringLiteral("No playlist for this title"));
    }
    // Unwatched, so the catalogue is built once the fixture's playlist has its login.
    spin(50);

    addScopePlaylist();
    const TitleInfoKey named{XtreamCatalogue::movieId(1), QStringLiteral("p")};
    auto watching = c().listen(movieInfoProvider(named), [](const auto *, const auto &) {});
    const std::optional<Movie> film = settledValue(movieInfoProvider(named));
    ASSERT_TRUE(film);
    EXPECT_EQ(film->playlistId(), std::optional<QString>(QStringLiteral("p")));
    EXPECT_EQ(film->name(), XtreamCatalogue::movieName(1));
    // One request in all: the two keys without a playlist asked the panel nothing, and the settled
    // film was fetched once.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), 1);
}

TEST_F(CatalogueStateTest, TheEmptyCatalogueReasonsFollowTheScopesPlaylist)
{
    FakeClock clock;
    ProviderHealth::useClock(clock);
    addScopePlaylist();
    EXPECT_FALSE(c().read(vodProviderIsDownProvider));
    ProviderHealth::markDown(QStringLiteral("p"));
    // The mark still holds after 119 seconds and is gone at 121, after the further two below, so
    // it runs out between them.
    clock.advanceMs(119'000);
    // The provider is made to work out its answer again at the moved time, as the earlier one was
    // given before the mark.
    c().invalidate(vodProviderIsDownProvider);
    const std::optional<Playlist> down = c().read(vodProviderIsDownProvider);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->id, QStringLiteral("p"));
    clock.advanceMs(2'000);
    c().invalidate(vodProviderIsDownProvider);
    EXPECT_FALSE(c().read(vodProviderIsDownProvider));

    // The active playlist p has films, so there is no playlist to name as lacking them.
    EXPECT_FALSE(c().read(vodPlaylistWithoutVodProvider));
    addM3u(QStringLiteral("m"), false, 1);
    waitForPlaylists(2);
    c().set(vodScopeProvider, std::optional<QString>(QStringLiteral("m")));
    // Once the scope points to the M3U playlist, that one is named as the reason, and its film
    // list settles empty instead of failing.
    ASSERT_TRUE(waitUntil([&] { return c().read(vodPlaylistWithoutVodProvider).has_value(); }));
    EXPECT_EQ(c().read(vodPlaylistWithoutVodProvider)->id, QStringLiteral("m"));
    EXPECT_TRUE(films(std::nullopt).isEmpty());
}

} // namespace
} // namespace zv::test
