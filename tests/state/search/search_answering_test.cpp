#include "search_fixture.h"

#include "data/repositories/content_repository_fixture.h"
#include "state/search/search_tabs.h"

#include <QLoggingCategory>

namespace zv::test {
namespace {

// Collects the search log's debug lines while alive.
class SearchLog
{
public:
    // Qt takes a plain function pointer as message handler, so the lambda cannot capture this and
    // has to write to the static list. That list outlives each instance and is therefore emptied
    // first. While the handler is installed, messages of other categories are dropped, not passed
    // on to the previous handler.
    SearchLog()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("zv.search.debug=true"));
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            // The category is a C string that may be null; the view compares its characters, where
            // a bare == would compare pointers.
            if (context.category && QByteArrayView(context.category) == "zv.search")
                s_lines.append(text);
        });
    }
    ~SearchLog()
    {
        // Puts back the handler that was there before, then drops the filter rule, so later tests
        // neither log to s_lines nor produce the debug lines.
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList matching(const QString &part) const { return s_lines.filter(part); }

private:
    // Shared by all instances, so two SearchLog objects must not be alive at the same time: the
    // second would clear the first one's lines.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// An empty playlist or category leaves the field unset, which the hidden and adult rules treat
// differently from an id that is present. Both pointers are dereferenced at once, so they must not
// be null.
LiveChannel channelOf(const QString &id, const QString &name, const char *playlist, const char *category)
{
    LiveChannelFields f;
    f.streamId = id;
    f.name = name;
    if (*category)
        f.categoryId = QString::fromUtf8(category);
    if (*playlist)
        f.playlistId = QString::fromUtf8(playlist);
    return LiveChannel(f);
}

// Sets no playlist id, so the adult rule judges such a film by the active line's category ids.
Movie filmOf(const char *id, const char *name, const char *category)
{
    MovieFields f;
    f.streamId = QString::fromUtf8(id);
    f.name = QString::fromUtf8(name);
    f.categoryId = QString::fromUtf8(category);
    return Movie(f);
}

class SearchAnswering : public SearchTest
{
protected:
    // The base set-up has to come first because addPanel works on the scope it creates. Waiting
    // for the repository last means a test body can read it, or start a search, without meeting a
    // provider that is still loading.
    void SetUp() override
    {
        SearchTest::SetUp();
        addPanel();
        waitForActiveRepo();
    }

    // Sets the query, then listens until the answer is no longer loading. A timeout or an error is
    // recorded as a failure with the query in its message, but an empty result is still returned,
    // so the caller's own checks run on instead of reading an empty optional.
    SearchResults resultsFor(const QString &query)
    {
        c().set(searchQueryProvider, query);
        const std::optional<SearchResults> results = settledOf(searchResultsProvider);
        EXPECT_TRUE(results.has_value()) << query.toStdString();
        return results.value_or(SearchResults{});
    }
};

// Percent sign and underscore are wildcards in SQL LIKE: taken as a pattern, "50%" would also find
// "5000 Off" and "a_b" would also find "axb". The brand rule works from the name to the tag:
// "netf" finds the "NF - " title as well as "Netflix Party", while "nf" finds the tag and "nfl
// tonight" but not the brand name.
TEST_F(SearchAnswering, TheQueryIsMatchedLiterallyAndABrandNameFindsItsTag)
{
    indexRows(QStringLiteral("p"), SearchKind::movie,
              {{"1", "50% Off", ""}, {"2", "5000 Off", ""}, {"3", "a_b", ""}, {"4", "axb", ""}, {"5", "NF - Stranger Things", ""},
               {"6", "Netflix Party", ""}, {"7", "nfl tonight", ""}});
    markIndexComplete(QStringLiteral("p"));
    struct Case
    {
        const char *query;
        QStringList titles;
    };
    for (const Case &c : {Case{"50%", {"50% Off"}}, Case{"a_b", {"a_b"}}, Case{"netf", {"NF - Stranger Things", "Netflix Party"}},
                          Case{"  NETF ", {"NF - Stranger Things", "Netflix Party"}}, Case{"nf", {"NF - Stranger Things", "nfl tonight"}}}) {
        const SearchResults results = resultsFor(QString::fromUtf8(c.query));
        // Both sides are sorted, so this test only fixes which titles are found; their order is
        // the subject of the next test.
        QStringList found = titlesOf(results.movies);
        found.sort();
        QStringList wanted = c.titles;
        wanted.sort();
        EXPECT_EQ(found, wanted) << c.query;
        EXPECT_TRUE(results.failed.isEmpty()) << c.query;
    }
    // A query of blanks is empty once trimmed and must give no hits, not match each row.
    EXPECT_TRUE(resultsFor(QStringLiteral("   ")).isEmpty());
    // A complete index answers; the network is not asked.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")), 0);
    // A completed index must not trigger an on-demand build either; the fixture records such
    // requests here.
    EXPECT_TRUE(m_ensured.isEmpty());
}

// Each kind keeps the order of its index answer, typed word by typed word.
TEST_F(SearchAnswering, EveryTypedWordKeepsTheIndexOrderOfEachKind)
{
    // Rows go in out of order on purpose. "News 24" and "news 24" are equal once lower-cased, and
    // the expected answer puts id 9 before id 5, so the tie is not settled by ascending id.
    indexRows(QStringLiteral("p"), SearchKind::live,
              {{"9", "News 24", ""}, {"3", "Télé Sud", ""}, {"5", "news 24", ""}, {"1", "ΕΡΤ Ειδήσεις", ""}, {"2", "Россия 24", ""},
               {"4", "الجزيرة", ""}, {"6", "CCTV 新闻", ""}});
    indexRows(QStringLiteral("p"), SearchKind::movie,
              {{"30", "The News", ""}, {"10", "news of the world", ""}, {"20", "Café Society", ""}, {"40", "Ζορμπάς", ""},
               {"50", "Сталкер", ""}, {"60", "وجدة", ""}, {"70", "千と千尋の神隠し", ""}, {"80", "NF - Newsroom", ""}});
    indexRows(QStringLiteral("p"), SearchKind::series,
              {{"2", "The Newsroom", ""}, {"1", "Newsroom", ""}, {"3", "Новости", ""}, {"4", "Έλα στη θέση μου", ""}});
    markIndexComplete(QStringLiteral("p"));
    struct Case
    {
        const char *query;
        QStringList live, movies, series;
    };
    // Expected titles are ordered by lower-cased name: "news of the world", then "nf - newsroom",
    // then "the news". Matches may start inside a word, as "ст" does in "Новости". Accents count:
    // "ε" finds "ΕΡΤ Ειδήσεις" but not "Έλα στη θέση μου", whose lower-cased form has only the
    // accented letter.
    const Case cases[] = {
        {"n", {"News 24", "news 24"}, {"news of the world", "NF - Newsroom", "The News"}, {"Newsroom", "The Newsroom"}},
        {"ne", {"News 24", "news 24"}, {"news of the world", "NF - Newsroom", "The News"}, {"Newsroom", "The Newsroom"}},
        {"new", {"News 24", "news 24"}, {"news of the world", "NF - Newsroom", "The News"}, {"Newsroom", "The Newsroom"}},
        {"news", {"News 24", "news 24"}, {"news of the world", "NF - Newsroom", "The News"}, {"Newsroom", "The Newsroom"}},
        {"news 2", {"News 24", "news 24"}, {}, {}},
        {"news 24", {"News 24", "news 24"}, {}, {}},
        {"nothing here", {}, {}, {}},
        {"t", {"CCTV 新闻", "Télé Sud"}, {"Café Society", "news of the world", "The News"}, {"The Newsroom"}},
        {"té", {"Télé Sud"}, {}, {}},
        {"télé", {"Télé Sud"}, {}, {}},
        {"caf", {}, {"Café Society"}, {}},
        {"café", {}, {"Café Society"}, {}},
        {"ε", {"ΕΡΤ Ειδήσεις"}, {}, {}},
        {"ερτ", {"ΕΡΤ Ειδήσεις"}, {}, {}},
        {"ζορ", {}, {"Ζορμπάς"}, {}},
        {"έλα", {}, {}, {"Έλα στη θέση μου"}},
        {"р", {"Россия 24"}, {"Сталкер"}, {}},
        {"рос", {"Россия 24"}, {}, {}},
        {"новости", {}, {}, {"Новости"}},
        {"ст", {}, {"Сталкер"}, {"Новости"}},
        {"ال", {"الجزيرة"}, {}, {}},
        {"الجزيرة", {"الجزيرة"}, {}, {}},
        {"و", {}, {"وجدة"}, {}},
        {"新", {"CCTV 新闻"}, {}, {}},
        {"新闻", {"CCTV 新闻"}, {}, {}},
        {"千と", {}, {"千と千尋の神隠し"}, {}},
        {"netf", {}, {"NF - Newsroom"}, {}},
        {"netflix", {}, {"NF - Newsroom"}, {}},
        {"newsroom", {}, {"NF - Newsroom"}, {"Newsroom", "The Newsroom"}},
        {"24", {"News 24", "news 24", "Россия 24"}, {}, {}},
    };
    // The queries run one after another in the same scope, so each answer must also fully replace
    // the one before it.
    for (const Case &c : cases) {
        const SearchResults results = resultsFor(QString::fromUtf8(c.query));
        EXPECT_EQ(titlesOf(results.live), c.live) << c.query;
        EXPECT_EQ(titlesOf(results.movies), c.movies) << c.query;
        EXPECT_EQ(titlesOf(results.series), c.series) << c.query;
    }
}

TEST_F(SearchAnswering, TwoHundredAndFiftyMatchesGiveTwoHundredResultsAndTheKindIsCapped)
{
    QList<Item> films;
    for (int i = 0; i < 250; ++i)
        films.append({QString::number(i), QStringLiteral("Film %1").arg(i), ""});
    indexRows(QStringLiteral("p"), SearchKind::movie, films);
    markIndexComplete(QStringLiteral("p"));
    const SearchResults results = resultsFor(QStringLiteral("film"));
    EXPECT_EQ(results.movies.size(), 200);
    // Only the film kind may be marked: channels and series have no rows here, so a flag on them
    // would be wrong.
    EXPECT_EQ(results.capped, QSet<SearchKind>{SearchKind::movie});
    EXPECT_EQ(results.movies.first().kind, SearchKind::movie);

    // The same cap over a corpus that is not capped by the index.
    QList<LiveChannel> channels;
    for (int i = 0; i < 250; ++i)
        channels.append(channelOf(QString::number(i), QStringLiteral("Chan %1").arg(i), "", ""));
    // Calls searchAll directly on a list, without index or repository, so the limit of 200 is
    // shown to belong to the matching step as well and not just to the index query.
    const SearchResults all = searchAll(QStringLiteral("chan"), channels, {}, {}, true, QStringLiteral("p"), {}, std::nullopt);
    EXPECT_EQ(all.live.size(), 200);
    EXPECT_TRUE(all.capped.contains(SearchKind::live));
}

TEST_F(SearchAnswering, AFilmCategoryOfTheActiveLineOrAnAdultTitleIsLeftOutWhileAdultContentIsHidden)
{
    // One film for each way to be judged: the first is adult by its title alone, as category 7 is
    // not in the set; the second only by its category 9; the third by neither. With hiding on,
    // just the third is left.
    QList<Movie> films{filmOf("1", "[X] Night", "7"), filmOf("2", "Night Shift", "9"), filmOf("3", "Night Watch", "7")};
    const QSet<QString> adult{QStringLiteral("9")};
    const SearchResults hidden = searchAll(QStringLiteral("night"), {}, films, {}, true, QStringLiteral("p"), adult, std::nullopt);
    EXPECT_EQ(titlesOf(hidden.movies), QStringList{"Night Watch"});
    const SearchResults shown = searchAll(QStringLiteral("night"), {}, films, {}, false, QStringLiteral("p"), adult, std::nullopt);
    EXPECT_EQ(titlesOf(shown.movies), (QStringList{"[X] Night", "Night Shift", "Night Watch"}));
    // Showing adult content keeps the films but not without a mark: the adult flag is still set
    // for both reasons.
    EXPECT_TRUE(shown.movies.at(0).adult);
    EXPECT_TRUE(shown.movies.at(1).adult);
    EXPECT_FALSE(shown.movies.at(2).adult);

    // A line whose ids are not at hand counts as adult for its categorised items.
    OtherLinesAdultIds lines{{QStringLiteral("q"), std::nullopt}};
    EXPECT_TRUE(isAdultCategoryOnLine(QStringLiteral("1"), QStringLiteral("q"), {}, QStringLiteral("p"), lines));
    EXPECT_FALSE(isAdultCategoryOnLine(std::nullopt, QStringLiteral("q"), {}, QStringLiteral("p"), lines));
    // Category ids belong to their own line. Id 9 is adult on "p", but "q" has a known set without
    // it, so the item on "q" is not adult.
    EXPECT_FALSE(isAdultCategoryOnLine(QStringLiteral("9"), QStringLiteral("q"), adult, QStringLiteral("p"),
                                       OtherLinesAdultIds{{QStringLiteral("q"), QSet<QString>{}}}));
    // Without a playlist id the item counts as one of the active line, where 9 is adult; the
    // unknown ids of "q" play no part.
    EXPECT_TRUE(isAdultCategoryOnLine(QStringLiteral("9"), QString(), adult, QStringLiteral("p"), lines));
}

// 45 film categories, each answering 3 s after it is asked (fake time). The panel's governor
// spaces the starts a hundred times faster, so 20 lists do not wait out 200 ms each.
class SlowCategoryScan : public SearchAnswering
{
protected:
    void SetUp() override
    {
        // The guard's clock is swapped before the base set-up adds the panel, so requests made
        // during set-up are already spaced by the fast clock.
        ProviderGuard::useClock(m_fast);
        SearchAnswering::SetUp();
        QStringList ids;
        for (int i = 1; i <= 45; ++i) {
            const QString id = QString::number(i);
            ids.append(id);
            // Each category holds exactly one matching film, so the number of hits equals the
            // number of categories the scan has finished.
            m_panel.setAnswer(QStringLiteral("get_vod_streams"), id, streamsJson({{QString::number(1000 + i), QStringLiteral("Match %1").arg(i), id}}));
        }
        m_ids = ids;
    }
    void TearDown() override
    {
        // The guard must let go of m_fast before the fixture destroys it, so the system clock is
        // put back, after the base has taken down whatever still uses the guard.
        SearchAnswering::TearDown();
        ProviderGuard::useClock(systemClock());
    }

    FastClock m_fast;
    QStringList m_ids;
    int m_started = 0;
};

// The scan starts categories in batches of 10 that take 3 s each. Batches one and two end at 3 s
// and 6 s; the third would end at 9 s, past the 8 s budget. So 30 categories are started, 20 are
// answered and 25 of the 45 go uncovered.
TEST_F(SlowCategoryScan, EndsEightSecondsAfterItsStartWithOneLogLineAndDropsTheQueuedRequests)
{
    SearchLog log;
    // The double dereference relies on the set-up having waited for a loaded, non-null repository.
    const std::shared_ptr<ContentRepository> repo = *c().read(contentRepoForActivePlaylistProvider).valueOrNull();
    const AsyncProvider<QList<Movie>> scan = AsyncProvider<QList<Movie>>([this, repo](Ref ref) {
                                                 const CategoryFetch<Movie> fetch = [this, repo](QString id, ListOptions options) {
                                                     // Counts starts, not requests. The request is sent
                                                     // only after the sleep, and the gap between the two
                                                     // counts is what the end of the test measures.
                                                     ++m_started;
                                                     // The coroutine takes what it needs as parameters
                                                     // and captures nothing. Parameters are kept in the
                                                     // coroutine frame, whereas captures would live in
                                                     // this temporary lambda, which is gone once the
                                                     // coroutine has suspended at the sleep.
                                                     return [](Clock &clock, std::shared_ptr<ContentRepository> r, QString category,
                                                               ListOptions o) -> QCoro::Task<QList<Movie>> {
                                                         auto answering = clock.sleep(std::chrono::seconds(3));
                                                         co_await std::move(answering);
                                                         auto fetching = r->vodStreams(category, o);
                                                         co_return co_await std::move(fetching);
                                                     }(m_clock, repo, id, options);
                                                 };
                                                 return scanCategories<Movie>(std::move(ref), m_ids, fetch, QStringLiteral("match"));
                                             }).autoDispose();
    // The provider disposes itself when nobody listens, so this subscription keeps the one scan
    // alive between the reads below.
    ProviderSubscription keep = c().listen(scan, [](const AsyncValue<QList<Movie>> *, const AsyncValue<QList<Movie>> &) {});
    c().read(scan);
    ASSERT_TRUE(waitUntil([&] { return m_started == 10; }));
    m_clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(waitUntil([&] { return m_started == 20; }));
    m_clock.advance(std::chrono::seconds(3));
    ASSERT_TRUE(waitUntil([&] { return m_started == 30; }));
    // 3 + 3 + 1.5 s gives 7.5 s. The real-time spin after it lets a scan that stops too early show
    // itself before the loading check.
    m_clock.advance(std::chrono::milliseconds(1500));
    spin(100);
    EXPECT_TRUE(c().read(scan).isLoading()) << "still within the budget at 7.5 s";
    // Reaches 8 s exactly, while the third batch is still asleep.
    m_clock.advance(std::chrono::milliseconds(500));
    ASSERT_TRUE(waitUntil([&] { return !c().read(scan).isLoading(); }));
    EXPECT_EQ(c().read(scan).valueOr({}).size(), 20);

    // The last batch wakes after the scan ended: its requests are dropped unsent.
    m_clock.advance(std::chrono::seconds(2));
    // Fake time is now 10 s, past the third batch's wake-up at 9 s. The spin gives it real time to
    // send its requests, without which the unchanged count of 20 would prove nothing.
    spin(300);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")), 20);
    EXPECT_EQ(m_started, 30);
    const QStringList lines = log.matching(QStringLiteral("SEARCHSCAN truncated"));
    // Asserted, not just expected, because the next line reads the first entry.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("kept 0/10 of the last batch, covered 20/45 cats, 20 hits"))) << lines.first().toStdString();
}

// Films fail as a corpus while channels match.
class FailingFilms : public SearchAnswering
{
protected:
    // Extends the inherited overrides instead of replacing them; the fake clock and the recorded
    // index builds are still needed.
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out = SearchAnswering::extraOverrides();
        out.push_back(searchMoviesProvider.overrideWith([](Ref) -> QCoro::Task<QList<Movie>> {
            throw std::runtime_error("films unreadable");
            // Never reached, but the co_return makes this lambda a coroutine. Its exception then
            // travels in the task, like a failed load, instead of being thrown at the caller that
            // starts it.
            co_return QList<Movie>{};
        }));
        return out;
    }
};

TEST_F(FailingFilms, OnlyFilmsFailingKeepsTheLiveHits)
{
    indexRows(QStringLiteral("p"), SearchKind::live, {{"1", "BBC News", ""}, {"2", "Sky News", ""}});
    markIndexComplete(QStringLiteral("p"));
    const SearchResults results = resultsFor(QStringLiteral("news"));
    EXPECT_EQ(titlesOf(results.live), (QStringList{"BBC News", "Sky News"}));
    // The set holds films alone: series found nothing either, but an empty corpus is not a failed
    // one.
    EXPECT_EQ(results.failed, QSet<SearchKind>{SearchKind::movie});
    EXPECT_TRUE(results.incomplete());

    // Nothing found and a corpus failed: the answer itself fails.
    c().set(searchQueryProvider, QStringLiteral("zzz"));
    // settledOf gives back no value for an error and loses its text, so this part listens and
    // reads the provider itself.
    ProviderSubscription keep = c().listen(searchResultsProvider, [](const AsyncValue<SearchResults> *, const AsyncValue<SearchResults> &) {});
    ASSERT_TRUE(waitUntil([&] { return !c().read(searchResultsProvider).isLoading() && c().read(searchResultsProvider).hasError(); }));
    EXPECT_TRUE(c().read(searchResultsProvider).errorText().contains(QStringLiteral("films unreadable")));
}

// Playlists "p" (active) and "q" in the scope; q's adult ids are late.
class OtherLineAdultIds : public SearchAnswering
{
protected:
    void SetUp() override
    {
        SearchAnswering::SetUp();
        addPanel(QStringLiteral("q"), false, 1, &m_second);
        waitForPlaylists(2);
        c().set(searchScopeProvider, std::optional<QString>(QStringLiteral("__all__")));
        // Category ids of other lines matter only while adult content is hidden; the fixture
        // starts with it visible.
        c().set(searchTestVisibility, AdultVisibility::hidden);
        indexRows(QStringLiteral("p"), SearchKind::movie, {{"1", "Dune", "3"}});
        // On "q", category 5 will turn out to be adult and 6 not, and "Dune Loose" has no
        // category, so it never depends on the late ids.
        indexRows(QStringLiteral("q"), SearchKind::movie, {{"5", "Dune Adult", "5"}, {"6", "Dune Part Two", "6"}, {"7", "Dune Loose", ""}});
        markIndexComplete(QStringLiteral("p"));
        markIndexComplete(QStringLiteral("q"));
        // The ids come 9 s after they are asked for, one second after the moment at which the test
        // expects a first answer.
        m_lineAdultIds.insert(QStringLiteral("q"), {QSet<QString>{QStringLiteral("5")}, std::chrono::seconds(9)});
    }

    XtreamPanel m_second;
};

TEST_F(OtherLineAdultIds, LateIdsLeaveThatLinesCategorisedFilmsOutThenBringThemIn)
{
    c().set(searchQueryProvider, QStringLiteral("dune"));
    ProviderSubscription keep = c().listen(searchResultsProvider, [](const AsyncValue<SearchResults> *, const AsyncValue<SearchResults> &) {});
    c().read(searchResultsProvider);
    // Two sleeps have to be pending before time moves: the 9 s load of the ids and the search's
    // own wait for them. Advancing with only one begun would shift the other's end.
    ASSERT_TRUE(waitUntil([&] { return m_clock.pendingSleeps() >= 2; }));
    spin(100);
    EXPECT_TRUE(c().read(searchResultsProvider).isLoading());
    m_clock.advance(std::chrono::seconds(8));
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(searchResultsProvider);
        return !v.isLoading() && v.hasValue();
    }));
    // "Dune Part Two" is missing although it is harmless: until the ids of "q" are known, its
    // categorised films count as adult.
    EXPECT_EQ(titlesOf(c().read(searchResultsProvider).valueOrNull()->movies), (QStringList{"Dune", "Dune Loose"}));
    // Late ids hold back hits but are not reported as a failed corpus.
    EXPECT_FALSE(c().read(searchResultsProvider).valueOrNull()->incomplete());

    // At 9 s the ids arrive and the answer updates itself: category 6 is cleared and its film
    // comes in, category 5 is adult and stays out, which makes three.
    m_clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(searchResultsProvider);
        return !v.isLoading() && v.hasValue() && v.valueOrNull()->movies.size() == 3;
    }));
    QStringList films = titlesOf(c().read(searchResultsProvider).valueOrNull()->movies);
    EXPECT_EQ(films.takeFirst(), QStringLiteral("Dune")) << "the active playlist's hits come first";
    // Only the place of the active playlist is fixed; the order of the two films from "q" is left
    // open.
    films.sort();
    EXPECT_EQ(films, (QStringList{"Dune Loose", "Dune Part Two"}));
}

// --- Tab searches and lookups ---------------------------------------------------------------

class TabSearches : public SearchAnswering
{
};

// "r" has rows nowhere and no completed index, so it is answered by a scan of its category 40,
// which must also drop "Other". The query is trimmed and lower-cased first, as " ALIEN" shows.
TEST_F(TabSearches, TwoCompletedIndexesAndOneNotGiveBothIndexesHitsThenTheThirdsScanHits)
{
    XtreamPanel second;
    XtreamPanel third;
    addPanel(QStringLiteral("q"), false, 1, &second);
    addPanel(QStringLiteral("r"), false, 2, &third);
    waitForPlaylists(3);
    c().set(vodScopeProvider, std::optional<QString>(QStringLiteral("__all__")));
    indexRows(QStringLiteral("p"), SearchKind::movie, {{"1", "Alien", ""}});
    indexRows(QStringLiteral("q"), SearchKind::movie, {{"2", "Aliens", ""}});
    markIndexComplete(QStringLiteral("p"));
    markIndexComplete(QStringLiteral("q"));
    third.setAnswer(QStringLiteral("get_vod_categories"), {}, categoriesJson({"40"}));
    third.setAnswer(QStringLiteral("get_vod_streams"), QStringLiteral("40"), streamsJson({{"9", "Alien Covenant", "40"}, {"8", "Other", "40"}}));

    c().set(movieTabQueryProvider, QStringLiteral(" ALIEN"));
    const std::optional<QList<Movie>> found = settledOf(catalogMovieResultsProvider);
    ASSERT_TRUE(found);
    EXPECT_EQ(namesOf(*found), (QStringList{"Alien", "Aliens", "Alien Covenant"}));
    // A hit from the scan carries the id of its own line, not that of the active one.
    EXPECT_EQ(found->last().playlistId().value_or(QString()), QStringLiteral("r"));
    // Only the line without a completed index gets an on-demand build.
    EXPECT_EQ(m_ensured, QStringList{"r"});
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")) + second.requestCount(QStringLiteral("get_vod_streams")), 0);
}

TEST_F(TabSearches, AnIndexOnlyLookupWithoutACompletedIndexSendsNoRequest)
{
    // Forgets the requests made during set-up, so the zero counts below speak of the lookup alone.
    m_panel.clearRequests();
    const std::optional<QList<Movie>> found = settledOf(catalogMovieSearchProvider(QStringLiteral("alien")));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isEmpty());
    // The empty answer is not the end of it: the lookup asks for a build, so that a later one can
    // find something.
    EXPECT_EQ(m_ensured, QStringList{"p"});
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_categories")), 0);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_streams")), 0);
}

TEST_F(TabSearches, ADividerRowReachesTheChannelLookupButNeverTheVisibleOne)
{
    indexRows(QStringLiteral("p"), SearchKind::live, {{"1", "=== NEWS ===", ""}, {"2", "BBC News", "5"}, {"3", "Sky News", "6"}});
    markIndexComplete(QStringLiteral("p"));
    m_prefs->setStringList(hiddenSetKey(hiddenChannelsKey, QStringLiteral("p")), {"3"});
    // Writing the preference alone does not tell the providers; the revision bump makes them read
    // the hidden set again.
    bumpHiddenRevision();
    const std::optional<QList<LiveChannel>> all = settledOf(catalogLiveSearchProvider(QStringLiteral("news")));
    ASSERT_TRUE(all);
    EXPECT_EQ(namesOf(*all), (QStringList{"=== NEWS ===", "BBC News", "Sky News"}));
    const std::optional<QList<LiveChannel>> visible = settledOf(visibleLiveSearchProvider(QStringLiteral("news")));
    ASSERT_TRUE(visible);
    // The divider goes because it is not a channel to watch, "Sky News" because id 3 is hidden on
    // "p".
    EXPECT_EQ(namesOf(*visible), QStringList{"BBC News"});
}

TEST(HiddenLiveOnOwnLine, EachChannelIsJudgedByItsOwnPlaylist)
{
    HiddenByPlaylist channels;
    channels.byPlaylist.insert(QStringLiteral("q"), {QStringLiteral("2")});
    HiddenByPlaylist categories;
    categories.byPlaylist.insert(QStringLiteral("q"), {QStringLiteral("c")});
    const auto channel = [](const char *id, const char *playlist, const char *category) {
        return channelOf(QString::fromUtf8(id), QString::fromUtf8(id), playlist, category);
    };
    // Channels without a playlist follow the active line "p", which hides channel 1 and category
    // "a"; "q" hides channel 2 and category "c". So "2" is kept without a playlist but dropped on
    // "q", and category "a" drops "4" on "p" but keeps "5" on "q".
    const QList<LiveChannel> in{channel("1", "", ""), channel("2", "", ""), channel("2", "q", ""), channel("3", "q", "c"),
                                channel("4", "p", "a"), channel("5", "q", "a")};
    const QList<LiveChannel> out = applyHiddenLiveOnOwnLine(in, {QStringLiteral("1")}, {QStringLiteral("a")}, QStringLiteral("p"), channels, categories);
    QStringList kept;
    for (const LiveChannel &c : out)
        kept.append(c.streamId() + u'@' + c.playlistId().value_or(QString()));
    EXPECT_EQ(kept, (QStringList{"2@", "5@q"}));
}

} // namespace
} // namespace zv::test
