/*
 * Checks the lookups that find a poster for a title without one: an external directory, a detail
 * record of the active panel, a record named by a shared title, and the local search index.
 * Directory and detail lookups take a slot at the shared posterGate, which admits six at a time,
 * and must give it back on success and failure alike. Tests watch a lookup as a card on screen
 * would, wait for it to settle and then count the requests that the directory and the panel
 * received. A lookup that finds nothing or fails gives no poster rather than an error.
 */
#include "state/poster_fallback_state.h"

#include "core/crash/maker_service_base.h"
#include "data/repositories/content_repository_fixture.h"
#include "data/sources/provider_guard.h"
#include "state/content_actions/content_actions_fixture.h"
#include "state/search_index_ready.h"
#include "state/search_title_lookups.h"
#include "support/poster_service.h"

#include <stdexcept>

using namespace zv;
using namespace zv::test;

namespace {

using PosterAnswer = std::optional<QString>;
using PosterQuery = QList<std::pair<QString, QString>>;

template<typename T>
QCoro::Task<T> posterTestReady(T value)
{
    co_return value;
}

QCoro::Task<bool> posterTestFailure()
{
    throw std::runtime_error("index unreadable");
    // Never reached, but without a co_return this would be a plain function that throws at the
    // call; as a coroutine it keeps the exception until the task is awaited.
    co_return false;
}

// Logs the name only once the slot is held, so the log shows the order of grants. It does not
// release the slot; the test does that itself. The gate and the log are references and must
// outlive the task.
QCoro::Task<void> posterGateTake(PosterGate &gate, QString who, QStringList &log)
{
    auto acquiring = gate.acquire();
    co_await std::move(acquiring);
    log.append(who);
}

// posterGate() is shared by the whole process, so a slot or waiter left by one test would still be
// there in the next.
bool posterGateIdle()
{
    return posterGate().inUse() == 0 && posterGate().waiting() == 0;
}

// The app's scope with the stand-in panel as playlist "p" (added by the tests that need one) and
// the stand-in poster directory as the maker's service.
class PosterFallbackTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        // The panel's background spacing (3 s) and retry waits pass a hundred times faster.
        ProviderGuard::useClock(m_fast);
        // The fast clock is in place before the base sets up, and TearDown puts the system clock
        // back only after the base has been torn down.
        ContentActionsTest::SetUp();
        ASSERT_TRUE(waitUntil(posterGateIdle));
        setMakerServiceBase(m_service.baseUrl());
    }
    void TearDown() override
    {
        // The order matters: first the watchers go, then the held replies are let out so that
        // running lookups can finish, and only then can the gate come to rest.
        m_watched.clear();
        m_service.setHolding(false);
        m_service.releaseAll();
        EXPECT_TRUE(waitUntil(posterGateIdle)) << "a gate slot was never given back";
        setMakerServiceBase(QUrl());
        ContentActionsTest::TearDown();
        // The clock in use belongs to this fixture, so the guard must let go of it before the
        // fixture is destroyed.
        ProviderGuard::useClock(systemClock());
    }

    void addActivePanel()
    {
        addPanel();
        waitForPlaylists(1);
    }

    // Keeps the lookup watched for the rest of the test, as a card on screen does.
    void watch(const PosterLookup &lookup) { m_watched.push_back(c().listen(lookup, [](const auto *, const auto &) {})); }

    // Lets go of every lookup watched so far; they go one turn later.
    void forget()
    {
        m_watched.clear();
        spin(50);
    }

    // Watches before it waits, so the lookup stays alive and a second call for the same key reads
    // the kept result. A lookup that never settles also returns none, but fails the test first.
    PosterAnswer answer(const PosterLookup &lookup)
    {
        watch(lookup);
        const std::optional<PosterAnswer> settled = settledValue(lookup);
        EXPECT_TRUE(settled) << "the lookup never settled";
        return settled.value_or(std::nullopt);
    }

    FastClock m_fast;
    PosterService m_service;
    std::vector<ProviderSubscription> m_watched;
};

} // namespace

TEST(PosterGate, AReleasedSlotPassesToTheOldestWaiterAheadOfANewcomer)
{
    PosterGate gate(2);
    QStringList order;
    const auto take = [&](const char *name) { return posterGateTake(gate, QString::fromLatin1(name), order); };
    auto a = take("a");
    auto b = take("b");
    auto c = take("c");
    auto d = take("d");
    // A task runs at once up to its first wait, so a and b hold both slots already, while c and d
    // wait.
    EXPECT_EQ(order, (QStringList{"a", "b"}));
    EXPECT_EQ(gate.inUse(), 2);
    EXPECT_EQ(gate.waiting(), 2);

    // The slot goes straight to c, so the count in use stays at 2 and e finds nothing free,
    // although c has not resumed yet.
    gate.release();
    // Arrives before "c" has resumed with the slot it was handed.
    auto e = take("e");
    EXPECT_EQ(gate.inUse(), 2);
    ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
    spin(20);
    EXPECT_EQ(order, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(gate.waiting(), 2);

    gate.release();
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(gate.inUse(), 2);
    gate.release();
    gate.release();
    EXPECT_EQ(gate.inUse(), 0);
}

TEST_F(PosterFallbackTest, SevenLookupsReachTheDirectorySixAtATimeInArrivalOrder)
{
    m_service.setHolding(true);
    QStringList titles;
    for (int i = 1; i <= 7; ++i)
        titles << QStringLiteral("Title %1").arg(i);
    for (const QString &title : titles)
        watch(externalPosterProvider({false, title}));
    ASSERT_TRUE(waitUntil([&] { return m_service.requestCount() == 6; }));
    // Time for a seventh request to appear if the gate let it through.
    spin(300);
    EXPECT_EQ(m_service.requestCount(), 6);
    EXPECT_EQ(posterGate().waiting(), 1);

    // A card that goes away while its lookup waits: the lookup asks nobody.
    {
        // The subscription ends with this block, while the lookup is still queued behind the
        // seventh title.
        const auto gone = c().listen(externalPosterProvider({false, QStringLiteral("Scrolled away")}), [](const auto *, const auto &) {});
    }
    spin(50);

    ASSERT_TRUE(m_service.releaseOne());
    ASSERT_TRUE(waitUntil([&] { return m_service.requestCount() == 7; }));
    EXPECT_EQ(m_service.requests().last().value(QStringLiteral("title")), titles.last());

    m_service.setHolding(false);
    m_service.releaseAll();
    for (const QString &title : titles)
        EXPECT_EQ(answer(externalPosterProvider({false, title})), PosterService::posterFor(title)) << title.toStdString();
    spin(200);
    // Still seven: the abandoned lookup sent nothing, and reading the watched results again asked
    // nobody.
    EXPECT_EQ(m_service.requestCount(), 7);
}

TEST_F(PosterFallbackTest, DetailLookupsWaitAtTheSameGate)
{
    addActivePanel();
    m_service.setHolding(true);
    for (int i = 0; i < 6; ++i)
        watch(externalPosterProvider({true, QStringLiteral("Held %1").arg(i)}));
    ASSERT_TRUE(waitUntil([&] { return m_service.requestCount() == 6; }));

    const QString film = XtreamCatalogue::movieId(3);
    watch(moviePosterFallbackProvider(film));
    ASSERT_TRUE(waitUntil([] { return posterGate().waiting() == 1; }));
    spin(200);
    // The slot is taken before the panel is asked, so no detail request has gone out yet.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), 0);

    ASSERT_TRUE(m_service.releaseOne());
    EXPECT_EQ(answer(moviePosterFallbackProvider(film)), QStringLiteral("http://posters.example/film/3.jpg"));
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), 1);
}

TEST_F(PosterFallbackTest, ATitleOfUnderTwoCharactersAsksNobody)
{
    // Length is counted after trimming, so A within spaces is one character as well.
    for (const char *title : {"A", "  A  ", "", " \t "})
        EXPECT_EQ(answer(externalPosterProvider({false, QString::fromLatin1(title)})), std::nullopt) << '"' << title << '"';
    EXPECT_EQ(m_service.requestCount(), 0);
}

TEST_F(PosterFallbackTest, TheTrimmedTitleTravelsAsOneParameter)
{
    // Each of &, #, =, + and ? has a meaning in a URL and must be escaped, or the title would
    // break up or lose its end.
    EXPECT_EQ(answer(externalPosterProvider({false, QStringLiteral("Fish & Chips #2")})), PosterService::posterFor(QStringLiteral("Fish & Chips #2")));
    EXPECT_EQ(answer(externalPosterProvider({true, QStringLiteral("  a=b+c?  ")})), PosterService::posterFor(QStringLiteral("a=b+c?")));
    ASSERT_EQ(m_service.requestCount(), 2);
    EXPECT_EQ(m_service.requests().at(0).query, (PosterQuery{{"title", "Fish & Chips #2"}}));
    EXPECT_EQ(m_service.requests().at(1).query, (PosterQuery{{"title", "a=b+c?"}, {"series", "1"}}));
}

TEST_F(PosterFallbackTest, OnlyANonEmptyUrlOfA200JsonObjectIsAPoster)
{
    // The 404 and 503 replies carry a well-formed poster, so the status has to be looked at as
    // well as the body.
    const struct
    {
        const char *title;
        PosterServiceReply reply;
        PosterAnswer poster;
    } cases[] = {
        {"Good", {200, R"({"url": "http://img.example/good.jpg"})"}, QStringLiteral("http://img.example/good.jpg")},
        {"Empty url", {200, R"({"url": ""})"}, std::nullopt},
        {"No url", {200, R"({"poster": "http://img.example/x.jpg"})"}, std::nullopt},
        {"Url as a number", {200, R"({"url": 7})"}, std::nullopt},
        {"An array", {200, R"(["http://img.example/x.jpg"])"}, std::nullopt},
        {"Not JSON", {200, "<html>busy</html>", "text/html"}, std::nullopt},
        {"Empty body", {200, ""}, std::nullopt},
        {"Not found", {404, R"({"url": "http://img.example/x.jpg"})"}, std::nullopt},
        {"Busy", {503, R"({"url": "http://img.example/x.jpg"})"}, std::nullopt},
    };
    // Each case has its own title because earlier lookups stay watched and would answer again
    // without a request.
    for (const auto &tc : cases) {
        m_service.setReply(tc.reply);
        EXPECT_EQ(answer(externalPosterProvider({false, QString::fromLatin1(tc.title)})), tc.poster) << tc.title;
        // A failed lookup must give back its slot, or six failures would block the gate for good.
        EXPECT_TRUE(posterGateIdle()) << tc.title;
    }

    setMakerServiceBase(QUrl(XtreamPanel::refusedBaseUrl()));
    EXPECT_EQ(answer(externalPosterProvider({false, QStringLiteral("Refused")})), std::nullopt);
    EXPECT_TRUE(posterGateIdle());
}

TEST_F(PosterFallbackTest, ADetailRecordGivesItsPosterElseItsBackdrop)
{
    addActivePanel();
    // 801 has no picture but a backdrop, 802 has neither, so they part the fallback from the case
    // of nothing to show.
    m_panel.setAnswer(QStringLiteral("get_vod_info"), QStringLiteral("801"),
                      R"({"info":{"name":"Backdrop Only","movie_image":"","backdrop_path":["http://posters.example/801-back.jpg"]},)"
                      R"("movie_data":{"stream_id":801,"name":"Backdrop Only"}})");
    m_panel.setAnswer(QStringLiteral("get_vod_info"), QStringLiteral("802"),
                      R"({"info":{"name":"Bare","movie_image":"","backdrop_path":[]},"movie_data":{"stream_id":802,"name":"Bare"}})");
    m_panel.setAnswer(QStringLiteral("get_series_info"), QStringLiteral("901"),
                      R"({"seasons":[],"info":{"name":"Coverless","cover":"","backdrop_path":["http://posters.example/901-back.jpg"]},"episodes":{}})");

    EXPECT_EQ(answer(moviePosterFallbackProvider(XtreamCatalogue::movieId(3))), QStringLiteral("http://posters.example/film/3.jpg"));
    EXPECT_EQ(answer(moviePosterFallbackProvider(QStringLiteral("801"))), QStringLiteral("http://posters.example/801-back.jpg"));
    EXPECT_EQ(answer(moviePosterFallbackProvider(QStringLiteral("802"))), std::nullopt);
    EXPECT_EQ(answer(seriesPosterFallbackProvider(XtreamCatalogue::seriesId(2))), QStringLiteral("http://posters.example/series/2.jpg"));
    EXPECT_EQ(answer(seriesPosterFallbackProvider(QStringLiteral("901"))), QStringLiteral("http://posters.example/901-back.jpg"));

    m_panel.setFault(QStringLiteral("get_vod_info"), PanelFault::serverError(500));
    EXPECT_EQ(answer(moviePosterFallbackProvider(XtreamCatalogue::movieId(5))), std::nullopt);
    EXPECT_TRUE(posterGateIdle());
}

TEST_F(PosterFallbackTest, ASharedTitleTakesTheRecordOnlyWhenTheNamesAgree)
{
    addActivePanel();
    // Asked of nobody: no id, or a kind without detail records.
    EXPECT_EQ(answer(sharePosterProvider({QStringLiteral("movie"), QString(), XtreamCatalogue::movieName(3)})), std::nullopt);
    EXPECT_EQ(answer(sharePosterProvider({QStringLiteral("episode"), XtreamCatalogue::movieId(3), XtreamCatalogue::movieName(3)})),
              std::nullopt);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), 0);

    m_panel.setAnswer(QStringLiteral("get_vod_info"), QStringLiteral("777"),
                      R"({"info":{"name":"Spider-Man: No Way Home","movie_image":"http://posters.example/spidey.jpg"},)"
                      R"("movie_data":{"stream_id":777,"name":"Spider-Man: No Way Home"}})");
    // Case and punctuation don't count when names are compared, so Spider-Man: and spiderman
    // agree. Film 3 has a poster of its own, but an id can name another film on this panel, so the
    // differing name withholds it.
    const struct
    {
        const char *kind;
        QString refId;
        QString title;
        PosterAnswer poster;
    } cases[] = {
        {"movie", QStringLiteral("777"), QStringLiteral("spiderman no way home"), QStringLiteral("http://posters.example/spidey.jpg")},
        {"movie", QStringLiteral("777"), QStringLiteral("SPIDER-MAN: NO WAY HOME"), QStringLiteral("http://posters.example/spidey.jpg")},
        {"movie", QStringLiteral("777"), QStringLiteral("Spider-Man: Far From Home"), std::nullopt},
        {"movie", XtreamCatalogue::movieId(3), QStringLiteral("Spider-Man: No Way Home"), std::nullopt},
        {"series", XtreamCatalogue::seriesId(1), QStringLiteral("series-1"), QStringLiteral("http://posters.example/series/1.jpg")},
        {"series", XtreamCatalogue::seriesId(1), XtreamCatalogue::seriesName(2), std::nullopt},
    };
    for (const auto &tc : cases)
        EXPECT_EQ(answer(sharePosterProvider({QString::fromLatin1(tc.kind), tc.refId, tc.title})), tc.poster)
            << tc.kind << ' ' << tc.refId.toStdString() << ' ' << tc.title.toStdString();
}

namespace {

// The poster lookups with the search index answering what the test says.
class PosterIndexTest : public PosterFallbackTest
{
protected:
    // The lambdas read the members when they are called, so a test may change the films, the
    // series or the readiness between lookups.
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out;
        out.push_back(searchIndexReadyProvider.overrideWithValue([this](std::shared_ptr<AppDatabase> database, QString playlistId) {
            m_readyAsked.append(database ? playlistId : QStringLiteral("no database"));
            return m_readyFails ? posterTestFailure() : posterTestReady(m_indexReady);
        }));
        out.push_back(catalogMovieSearchProvider.overrideWith([this](Ref, QString query) {
            m_searched.append(query);
            return posterTestReady(m_films);
        }));
        out.push_back(catalogSeriesSearchProvider.overrideWith([this](Ref, QString query) {
            m_searched.append(query);
            return posterTestReady(m_series);
        }));
        return out;
    }

    static Movie film(const QString &name, const QString &poster)
    {
        MovieFields fields;
        // The poster is part of the id so that films of one name stay distinct records.
        fields.streamId = name + u'|' + poster;
        fields.name = name;
        fields.streamIcon = poster;
        return Movie(fields);
    }
    static Series series(const QString &name, const std::optional<QString> &cover)
    {
        SeriesFields fields;
        fields.seriesId = name;
        fields.name = name;
        fields.cover = cover;
        return Series(fields);
    }

    bool m_indexReady = true;
    bool m_readyFails = false;
    QStringList m_readyAsked;
    QStringList m_searched;
    QList<Movie> m_films;
    QList<Series> m_series;
};

} // namespace

TEST_F(PosterIndexTest, TheIndexIsSearchedWithoutTheYearAndPickedForTheWholeTitle)
{
    addActivePanel();
    m_films = {film(QStringLiteral("Dusk (1999)"), QStringLiteral("http://img.example/1999.jpg")),
               film(QStringLiteral("Dusk (2021)"), QString()),
               film(QStringLiteral("DUSK (2021)"), QStringLiteral("http://img.example/upper.jpg")),
               film(QStringLiteral("Dusk (2021)"), QStringLiteral("http://img.example/later.jpg"))};
    // The 1999 film has the wrong year and the next entry has no poster. DUSK (2021) agrees apart
    // from case and comes before the last one, so it wins.
    EXPECT_EQ(answer(catalogPosterByTitleProvider(QStringLiteral("Dusk (2021)"))), QStringLiteral("http://img.example/upper.jpg"));
    EXPECT_EQ(m_searched, QStringList{QStringLiteral("Dusk")});
    EXPECT_EQ(m_readyAsked, QStringList{QStringLiteral("p")});
    EXPECT_EQ(answer(catalogPosterByTitleProvider(QStringLiteral("Dusk (1984)"))), std::nullopt) << "no entry is that film";

    // The first record has no cover; the second matches once trimmed and compared without case.
    m_series = {series(QStringLiteral("Dusk (2021)"), std::nullopt), series(QStringLiteral(" dusk (2021) "), QStringLiteral("http://img.example/s.jpg"))};
    EXPECT_EQ(answer(catalogSeriesPosterByTitleProvider(QStringLiteral("Dusk (2021)"))), QStringLiteral("http://img.example/s.jpg"));

    EXPECT_EQ(m_service.requestCount(), 0);
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_vod_info")), 0);
}

TEST_F(PosterIndexTest, TheQueryLosesItsYearGroupsAndExtraSpaces)
{
    addActivePanel();
    // Year groups go, however many there are, and runs of spaces shrink to one. Up has two
    // characters left and is searched, while X has one and is not.
    const struct
    {
        const char *title;
        const char *query; // null: too short to search
    } cases[] = {
        {"  The   Long  Night (1999) (2001) ", "The Long Night"},
        {"Up (2009)", "Up"},
        // Not a year: a note, which the plain search title drops.
        {"Dune (1850)", "Dune"},
        {"EN - Dune (2021) Part Two [4K]", "Dune Part Two"},
        {"X (2021)", nullptr},
        {"(2021)", nullptr},
    };
    for (const auto &tc : cases) {
        m_searched.clear();
        m_readyAsked.clear();
        // No films are set, so the answer is always none and only the query is tested.
        EXPECT_EQ(answer(catalogPosterByTitleProvider(QString::fromLatin1(tc.title))), std::nullopt);
        EXPECT_EQ(m_searched, tc.query ? QStringList{QString::fromLatin1(tc.query)} : QStringList{}) << tc.title;
        if (!tc.query) {
            // A title that is too short ends the lookup before the index is even asked whether it
            // is ready.
            EXPECT_TRUE(m_readyAsked.isEmpty()) << tc.title;
        }
    }
}

TEST_F(PosterIndexTest, NoIndexNoPlaylistOrAnUnreadableIndexGivesNone)
{
    m_films = {film(QStringLiteral("Dusk"), QStringLiteral("http://img.example/dusk.jpg"))};
    EXPECT_EQ(answer(catalogPosterByTitleProvider(QStringLiteral("Dusk"))), std::nullopt);
    EXPECT_TRUE(m_readyAsked.isEmpty()) << "no active playlist";
    // Without this the settled none would stay watched and answer the later lookup of the same
    // title.
    forget();

    addActivePanel();
    m_indexReady = false;
    EXPECT_EQ(answer(catalogPosterByTitleProvider(QStringLiteral("Dusk"))), std::nullopt);
    forget();
    m_indexReady = true;
    // The error thrown by the readiness check must turn into none rather than reach the watcher.
    m_readyFails = true;
    EXPECT_EQ(answer(catalogSeriesPosterByTitleProvider(QStringLiteral("Dusk"))), std::nullopt);
    forget();
    EXPECT_EQ(m_readyAsked, (QStringList{QStringLiteral("p"), QStringLiteral("p")}));
    EXPECT_TRUE(m_searched.isEmpty());

    m_readyFails = false;
    // The same title now finds its film, so an earlier miss lasts only as long as it is watched.
    EXPECT_EQ(answer(catalogPosterByTitleProvider(QStringLiteral("Dusk"))), QStringLiteral("http://img.example/dusk.jpg"));
    EXPECT_EQ(m_searched, QStringList{QStringLiteral("Dusk")});
}
