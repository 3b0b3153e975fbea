// The home hero over the real scope: the hero films' probe against a stand-in panel on a fake
// clock, and the slides' My List button on a real database.

#include "features/home/hero_section_controller.h"

#include "state/content_actions/content_actions_fixture.h"

#include "state/content_actions/item_actions.h"
#include "data/sources/stream_probe.h"
#include "features/home/hero_movies.h"
#include "features/home/home_routes.h"
#include "state/catalog/catalogue_state.h"
#include "state/heartbeat.h"
#include "state/home/continue_watching.h"
#include "state/home/home_feeds.h"
#include "support/stand_in_server.h"
#include "widgets/hero_item.h"
#include "widgets/snack_bar.h"

#include <memory>

namespace zv::test {
namespace {

inline const SettableProvider<QList<Movie>> heroTestFilms = SettableProvider<QList<Movie>>(QList<Movie>()).named("heroTestFilms");
inline const SettableProvider<QList<ContinueItem>> heroTestEntries =
    SettableProvider<QList<ContinueItem>>(QList<ContinueItem>()).named("heroTestEntries");

// Name, plot and art all follow from the id, so a film can be recognised by its id alone. Both
// pictures are filled in, as a film without art is kept out of the hero.
Movie panelFilm(int id, const QString &playlistId = QStringLiteral("p"))
{
    MovieFields fields;
    fields.streamId = QString::number(id);
    fields.name = QStringLiteral("Film %1").arg(id);
    fields.plot = QStringLiteral("Plot %1.").arg(id);
    fields.streamIcon = QStringLiteral("http://art.example/p%1.jpg").arg(id);
    fields.backdropPath = QStringLiteral("http://art.example/b%1.jpg").arg(id);
    fields.categoryId = QStringLiteral("10");
    fields.year = QStringLiteral("2021");
    fields.playlistId = playlistId;
    return Movie(fields);
}

// One string such as "1 2 3", so a single comparison checks both which films there are and their
// order.
QString idsOf(const QList<Movie> &films)
{
    QStringList ids;
    for (const Movie &film : films)
        ids.append(film.streamId());
    return ids.join(u' ');
}

// Playlist "p" on the stand-in panel, whose film addresses accept and never answer; the hero's
// probe and rotation on a fake clock; the recently added films and the continue-watching list
// in the test's hands.
class HeroSectionTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        StandInReply silent = StandInReply::text("late");
        // The head of the reply never comes, so the probe sees an open connection and no answer.
        silent.headDelayMs = kForever;
        // Matched by prefix because the login and the film's file name follow it. The count goes
        // up when a request arrives, which tells a test that a probe is under way.
        m_panel.server().route("GET", QStringLiteral("/movie/"), [this, silent](const StandInRequest &) {
            ++m_filmRequests;
            return silent;
        }, StandInServer::PathMatch::Prefix);
    }

    // The rotation and the probe get the same fake clock, so one advance moves both the probe's
    // timeout and the hero's own time.
    std::vector<Override> extraOverrides() override
    {
        return {
            heroClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            heroStreamProbeProvider.overrideWithValue(m_probe.get()),
            recentlyAddedProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<Movie>> { co_return ref.watch(heroTestFilms); }),
            continueWatchingProvider.overrideWith([](Ref ref) -> QCoro::Task<QList<ContinueItem>> { co_return ref.watch(heroTestEntries); }),
            playerSnackProvider.overrideWithValue(PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) {
                m_snacks.append(text);
            })),
        };
    }

    void setFilms(int count)
    {
        QList<Movie> films;
        for (int i = 1; i <= count; ++i)
            films.append(panelFilm(i));
        c().set(heroTestFilms, films);
    }

    // Film 7 on My List under that playlist.
    bool onMyList(const QString &playlistId)
    {
        // The playlist is part of the key, so the same film id can be on My List under one
        // playlist and not under another.
        auto reading = c().read(isFavouriteProvider(FavouriteRef{QStringLiteral("watchlist_movie"), QStringLiteral("7"), playlistId}).future());
        return runTask(std::move(reading));
    }

    // Declared before m_probe, which takes its address: members are built in this order and
    // destroyed in reverse, so the clock outlives the probe.
    FakeClock m_clock{1'700'000'000'000};
    std::unique_ptr<StreamProbe> m_probe = std::make_unique<StreamProbe>(StreamProbeOptions{&m_clock, {}});
    int m_filmRequests = 0;
    QStringList m_snacks;
};

TEST_F(HeroSectionTest, FilmsThatNeverAnswerGetThreeProbesWithinSevenSeconds)
{
    addPanel();
    waitForPlaylists(1);
    setFilms(8);
    // The listener starts the provider and keeps it in use while the loop moves the clock.
    auto keep = c().listen(heroMoviesProvider, [](const auto *, const auto &) {});

    // Each probe gives up after 3 s without a head; the third ends past the 7 s budget.
    for (int probe = 1; probe <= 3; ++probe) {
        // The clock may move only once the request has arrived; an earlier advance would pass
        // before the probe's timeout had started. The third probe starts at 6 s, still inside the
        // budget of 7 s, and ends at 9 s.
        ASSERT_TRUE(waitUntil([&] { return m_filmRequests == probe; })) << "probe " << probe;
        m_clock.advanceMs(3'000);
    }
    const auto films = settledValue(heroMoviesProvider);
    ASSERT_TRUE(films);
    // Well past the budget, with time for a late request to arrive, so a fourth probe would show
    // in the count.
    m_clock.advanceMs(10'000);
    spin(50);
    EXPECT_EQ(m_filmRequests, 3);
    // The films the probe could not tell, then those it never reached, five in all.
    EXPECT_EQ(idsOf(*films), "1 2 3 4 5");
    EXPECT_TRUE(m_panel.server().requestsTo(QStringLiteral("/movie/") + login() + QStringLiteral("/1.mp4")).size() == 1);
}

TEST_F(HeroSectionTest, TheHomeIsReadyOnlyOnceTheHeroFilmsAreKnown)
{
    addPanel();
    waitForPlaylists(1);
    setFilms(8);
    auto keep = c().listen(homeReadyProvider, [](const auto *, const auto &) {});
    ASSERT_TRUE(waitUntil([&] { return m_filmRequests == 1; }));
    // With the recent series settled and a probe still waiting, the home can only be held up by
    // something else, here the hero films.
    ASSERT_TRUE(settledValue(recentSeriesProvider));
    spin(50);
    EXPECT_FALSE(c().read(homeReadyProvider).hasValue());
    for (int probe = 1; probe <= 3; ++probe) {
        // The first request has already arrived, so the first wait passes at once.
        ASSERT_TRUE(waitUntil([&] { return m_filmRequests == probe; })) << "probe " << probe;
        m_clock.advanceMs(3'000);
    }
    const auto ready = settledValue(homeReadyProvider);
    ASSERT_TRUE(ready);
    EXPECT_TRUE(*ready);
}

TEST_F(HeroSectionTest, NothingIsProbedWhileSomethingPlaysAndResumedFilmsLead)
{
    addPanel();
    waitForPlaylists(1);
    // Set before the films are, so that no probe can start in between.
    c().set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{QStringLiteral("A channel"), 1, QStringLiteral("p")}));
    ContinueItem resumed;
    resumed.movie = panelFilm(40);
    ContinueItem artless;
    MovieFields bare = panelFilm(41).fields();
    // Both pictures have to go, as either might do as art. Film 41 stands first among the entries
    // and is still missing from the result.
    bare.streamIcon.reset();
    bare.backdropPath.reset();
    artless.movie = Movie(bare);
    c().set(heroTestEntries, QList<ContinueItem>{artless, resumed});
    setFilms(8);

    const auto films = settledValue(heroMoviesProvider);
    ASSERT_TRUE(films);
    // The resumed film comes on top of the five recent ones and doesn't use up one of their
    // places.
    EXPECT_EQ(idsOf(*films), "40 1 2 3 4 5");
    spin(50);
    EXPECT_EQ(m_filmRequests, 0);
}

TEST_F(HeroSectionTest, MyListTwiceTellsBothWaysAndFilesTheFilmsOwnPlaylist)
{
    addPanel(QStringLiteral("p"), true, 0);
    addPanel(QStringLiteral("q"), false, 1);
    waitForPlaylists(2);
    // The film belongs to q while p is there too, so filing it under the wrong playlist would
    // show.
    const Movie film = panelFilm(7, QStringLiteral("q"));
    // Playing: no probe, the film stands as given.
    c().set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{QStringLiteral("x"), 1, std::nullopt}));
    c().set(heroTestFilms, QList<Movie>{film});

    HeroSectionController hero;
    hero.attach(c());
    HeroItem *slide = nullptr;
    // Plans and slides run in parallel, so the index of the film's plan finds its slide. The
    // slides may not be there right after attach, hence the wait.
    ASSERT_TRUE(waitUntil([&] {
        for (qsizetype i = 0; i < hero.plans().size(); ++i)
            if (hero.plans()[i].kind == HeroSlideKind::film)
                slide = hero.slides()[i];
        return slide != nullptr;
    }));
    ASSERT_TRUE(slide->hasMyList());

    // Stands for a press of the button. The notice is waited for before My List is read, since the
    // change is made asynchronously.
    Q_EMIT slide->myList();
    ASSERT_TRUE(waitUntil([&] { return m_snacks.size() == 1; }));
    EXPECT_TRUE(onMyList(QStringLiteral("q")));
    EXPECT_FALSE(onMyList(QStringLiteral("p")));

    Q_EMIT slide->myList();
    ASSERT_TRUE(waitUntil([&] { return m_snacks.size() == 2; }));
    EXPECT_EQ(m_snacks, (QStringList{QStringLiteral("Added to My List"), QStringLiteral("Removed from My List")}));
    EXPECT_FALSE(onMyList(QStringLiteral("q")));
}

TEST_F(HeroSectionTest, ThePickOfThreeFilmsMovesOnWhenTheFortyEightHoursAreUp)
{
    addPanel();
    waitForPlaylists(1);
    c().set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{QStringLiteral("x"), 1, std::nullopt}));
    setFilms(7);
    HeroSectionController hero;
    hero.attach(c());
    // The ids are sorted, so the same three films in another order don't count as a new pick.
    const auto shownFilms = [&] {
        QStringList ids;
        for (const HeroSlidePlan &plan : hero.plans())
            if (plan.kind == HeroSlideKind::film)
                ids.append(plan.movie->streamId());
        ids.sort();
        return ids.join(u' ');
    };
    // Two spaces between ids mean three films.
    ASSERT_TRUE(waitUntil([&] { return shownFilms().count(u' ') == 2; }));
    const QString first = shownFilms();

    // The remainder is how far the current period has run. With 48 hours as 172,800,000 ms and the
    // clock still at its start, that is 166,400,000 ms, which leaves 6,400,000 ms to the boundary.
    const std::int64_t toBoundary = kHeroRotationPeriodMs - m_clock.nowMs() % kHeroRotationPeriodMs;
    // One millisecond short of the boundary the pick must hold; the single millisecond added below
    // is what changes it.
    m_clock.advanceMs(toBoundary - 1);
    spin(50);
    EXPECT_EQ(shownFilms(), first);
    m_clock.advanceMs(1);
    ASSERT_TRUE(waitUntil([&] { return shownFilms() != first; }));
    EXPECT_EQ(shownFilms().count(u' '), 2);
}

} // namespace
} // namespace zv::test
