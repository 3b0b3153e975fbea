/*
 * Drives the film page's controller against a fake panel server and checks what the page would
 * show and where its actions lead. A test prepares panel answers, faults or history rows first,
 * then opens a page through the fixture, waits until its status or label settles, and activates
 * actions by id. Playing pushes a marker route onto the fixture's navigator, from which the launch
 * and its start position are read back. Waits run on fake clocks that a test moves by hand, so
 * timeouts are exact and take no real time.
 */
#include "features/detail/movie_detail_controller.h"
#include "features/detail/trailer.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/navigation/navigator.h"
#include "data/repositories/favourites_repository.h"
#include "data/repositories/history_repository.h"
#include "features/player/player_launch.h"
#include "features/player/player_routes.h"
#include "player/player_services.h"
#include "state/catalog/catalogue_state.h"
#include "state/content_actions/item_actions.h"
#include "state/maker_service.h"
#include "state/line_ledger.h"
#include "state/preference_switches.h"
#include "support/category_log.h"
#include "features/player/player_marker.h"
#include "widgets/snack_bar.h"
#include "widgets/zelvo_icons.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>

namespace zv::test {
namespace {

// The film page's controller over the stand-in panel as playlist "p", with the player page
// replaced by a marker: a Play shows as a player route whose launch the tests read.
class MovieDetailTest : public ContentActionsTest
{
protected:
    // The base fixture goes first, as the panel and the playlist are used straight after it. The
    // catalogue is in place before the panel is added, so the playlist never meets another set of
    // films.
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        XtreamCatalogue catalogue;
        catalogue.movies = 8;
        catalogue.vodCategories = 2;
        m_panel.setCatalogue(catalogue);
        addPanel();
        waitForPlaylists(1);
        m_nav.setRoot(true);
        // These two routes are the floor that players() subtracts, so a change in their number has
        // to be made there as well.
        m_nav.push(QStringLiteral("home"));
        m_nav.push(QStringLiteral("film page"));
        // Both resets concern state that is kept outside the fixture. Without them, an earlier
        // test could decide whether a player opens or a plot line is logged in this one.
        resetPlayerEntryForTests();
        forgetPlotsSeenForTests();
    }
    // Pages go before the launches, because each page was given a raw pointer to its launch, and
    // both go before the base fixture is torn down. The spins let the event loop deliver what is
    // still queued before the next part is taken away.
    void TearDown() override
    {
        m_pages.clear();
        m_launches.clear();
        m_panel.clearFaults();
        spin(20);
        m_nav.popToFirst();
        spin(20);
        m_nav.setRoot(false);
        resetPlayerEntryForTests();
        ContentActionsTest::TearDown();
    }
    // The page and the item actions share one clock, and the player and its lines share the other.
    // The snack override captures this fixture and collects the texts in m_snacks, so a test can
    // tell that nothing was announced.
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> overrides{
            movieDetailClockProvider.overrideWithValue(static_cast<Clock *>(&m_detailClock)),
            itemActionsClockProvider.overrideWithValue(static_cast<Clock *>(&m_detailClock)),
            playerClockProvider.overrideWithValue(static_cast<Clock *>(&m_playerClock)),
            lineClockProvider.overrideWithValue(static_cast<Clock *>(&m_playerClock)),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) { m_snacks.append(text); })),
        };
        // The flag is read while the list of overrides is built. Setting it in a test body has no
        // effect until the container is made again.
        if (m_noBrowsedPlaylist)
            overrides.push_back(vodPlaylistIdProvider.overrideWithValue(std::optional<QString>()));
        for (Override &o : playerMarkerOverrides())
            overrides.push_back(std::move(o));
        return overrides;
    }

    // The list entry of catalogue film `index`, as the catalogue tabs hand it over.
    static Movie entry(int index, std::optional<QString> playlistId = QStringLiteral("p"))
    {
        // The 2 given to categoryOf has to equal vodCategories in SetUp, or the entry would name a
        // category other than the panel's. The icon address holds the index, which lets a test
        // recognise the list entry's poster when no info has arrived.
        MovieFields f;
        f.streamId = XtreamCatalogue::movieId(index);
        f.name = XtreamCatalogue::movieName(index);
        f.categoryId = XtreamCatalogue::vodCategoryId(XtreamCatalogue::categoryOf(index, 2));
        f.streamIcon = QStringLiteral("http://posters.example/list/%1.jpg").arg(index);
        f.playlistId = std::move(playlistId);
        return Movie(std::move(f));
    }

    // Returns as soon as the page is attached, usually while it is still loading, so callers wait
    // with ready() or settledLabel(). The vectors hold unique pointers, so the returned reference
    // stays good when a second page is opened and the vector grows. The default width of 600 is on
    // the narrow side of the 820 at which genres move into the facts.
    MovieDetailController &open(const Movie &film, std::optional<qint64> resumeSeconds = std::nullopt, qreal width = 600)
    {
        m_launches.push_back(std::make_unique<DetailLaunch>(MovieDetailArgs{film, resumeSeconds, QString()}));
        m_pages.push_back(std::make_unique<MovieDetailController>());
        MovieDetailController &page = *m_pages.back();
        page.setPageWidth(width);
        page.setLaunch(m_launches.back().get());
        page.attach(c());
        return page;
    }
    bool ready(MovieDetailController &page)
    {
        return waitUntil([&] { return page.status() == QStringLiteral("ready"); });
    }
    // Waits for the resume row too: the label settles once the history has been read.
    bool settledLabel(MovieDetailController &page, const QString &label)
    {
        return waitUntil([&] { return page.status() == QStringLiteral("ready") && page.playLabel() == label; });
    }

    // Records progress for film `index` under playlist "p", the same key that entry() gives its
    // films by default. The duration is fixed at 5400 seconds, so a completed row at 5400 stands
    // at the very end of the film.
    void history(int index, qint64 seconds, bool completed = false)
    {
        ProgressDetails details;
        details.durationSeconds = 5400;
        details.completed = completed;
        runTask(c().read(historyRepositoryProvider)->recordProgress(XtreamCatalogue::movieId(index), QStringLiteral("movie"),
                                                                      QStringLiteral("p"), seconds, details));
    }

    // Keeps the order of the maps, so comparing the result with a list also checks the order of
    // the buttons.
    static QStringList ids(const QVariantList &maps)
    {
        QStringList out;
        for (const QVariant &map : maps)
            out << map.toMap().value(QStringLiteral("id")).toString();
        return out;
    }
    // An id that is not offered gives an empty map, whose values read as empty text or false. A
    // check for false therefore does not prove that the action is there.
    static QVariantMap action(const MovieDetailController &page, const QString &id)
    {
        for (const QVariant &map : page.actions())
            if (map.toMap().value(QStringLiteral("id")).toString() == id)
                return map.toMap();
        return {};
    }

    // Counts the routes above the two that SetUp pushed, whatever their kind.
    int players() const { return m_nav.depth() - 2; }
    // Gives null while no route lies above the film page, and also when the top route carries no
    // PlayerLaunch. This makes it usable as a wait condition before the player has appeared.
    const PlayerLaunch *shownPlayer() const
    {
        if (players() < 1)
            return nullptr;
        return qobject_cast<PlayerLaunch *>(m_nav.currentRoute()->properties().value(QStringLiteral("launch")).value<QObject *>());
    }
    // The spin after the pop gives the page a chance to notice that the player has gone, which is
    // when it reads the history again.
    void closePlayer()
    {
        m_nav.pop();
        spin(20);
    }

    // Replaces the panel's info answer for one film and has to be called before the page is
    // opened. The stream id is always overwritten to fit the index, while a category id given in
    // movieData is kept and only a missing one is filled in.
    void answerInfo(int index, const QJsonObject &info, const QJsonObject &movieData = {})
    {
        QJsonObject data = movieData;
        data.insert(QStringLiteral("stream_id"), XtreamCatalogue::movieId(index));
        if (!data.contains(QStringLiteral("category_id")))
            data.insert(QStringLiteral("category_id"), XtreamCatalogue::vodCategoryId(XtreamCatalogue::categoryOf(index, 2)));
        const QJsonObject whole{{QStringLiteral("info"), info}, {QStringLiteral("movie_data"), data}};
        m_panel.setAnswer(QStringLiteral("get_vod_info"), XtreamCatalogue::movieId(index), QJsonDocument(whole).toJson());
    }

    // The two clocks are separate so that moving the page through a timeout does not also move
    // time for the player.
    FakeClock m_detailClock;
    FakeClock m_playerClock;
    bool m_noBrowsedPlaylist = false;
    Navigator m_nav;
    QStringList m_snacks;
    // Declared before the pages, so that by the reverse order of destruction the pages would go
    // first here too, as in TearDown.
    std::vector<std::unique_ptr<DetailLaunch>> m_launches;
    std::vector<std::unique_ptr<MovieDetailController>> m_pages;
};

// One mix of the position handed over by the caller and the one in the history. A historySeconds
// of nullopt writes no row at all, which is not the same as a row at zero.
struct ResumeCase
{
    const char *name;
    std::optional<qint64> given;
    std::optional<qint64> historySeconds;
    bool completed;
    QString label;
    bool fromStartShown;
    qint64 startsAt;
};

class MovieDetailResumeTest : public MovieDetailTest, public ::testing::WithParamInterface<ResumeCase>
{
};

TEST_P(MovieDetailResumeTest, PlayLabelFromStartAndStartPositionFollowTheCallerAndTheHistory)
{
    const ResumeCase &t = GetParam();
    // The row has to exist before the page opens, since the page reads the history while loading.
    if (t.historySeconds)
        history(1, *t.historySeconds, t.completed);
    MovieDetailController &page = open(entry(1), t.given);
    ASSERT_TRUE(settledLabel(page, t.label)) << page.playLabel().toStdString();
    EXPECT_EQ(ids(page.extras()).contains(QStringLiteral("restart")), t.fromStartShown);
    EXPECT_EQ(action(page, QStringLiteral("play")).value(QStringLiteral("label")).toString(), t.label);

    page.activate(QStringLiteral("play"));
    ASSERT_TRUE(waitUntil([&] { return shownPlayer() != nullptr; }));
    // Positions are seconds in the history and microseconds in the player, so 600 becomes
    // 600,000,000.
    EXPECT_EQ(shownPlayer()->args().playable.startAt, std::chrono::microseconds(std::chrono::seconds(t.startsAt)));
    EXPECT_EQ(shownPlayer()->args().playable.contentId, XtreamCatalogue::movieId(1));
}

// The larger position wins: 600 against 300 resumes at 10:00, 600 against 900 at 15:00. A
// completed row cancels the caller's 600 as well, so playback begins at 0. Zero and negative
// positions count as none, so -5 against a row of 120 leaves 2:00. The restart extra appears just
// in the cases that have a position to resume.
INSTANTIATE_TEST_SUITE_P(Cases, MovieDetailResumeTest,
                         ::testing::Values(ResumeCase{"CallerAheadOfHistory", 600, 300, false, QStringLiteral("Resume · 10:00"), true, 600},
                                           ResumeCase{"HistoryAheadOfCaller", 600, 900, false, QStringLiteral("Resume · 15:00"), true, 900},
                                           ResumeCase{"CompletedHistory", 600, 5400, true, QStringLiteral("Play"), false, 0},
                                           ResumeCase{"CallerPositionOfZero", 0, std::nullopt, false, QStringLiteral("Play"), false, 0},
                                           ResumeCase{"NegativeCallerPosition", -5, 120, false, QStringLiteral("Resume · 2:00"), true, 120}),
                         [](const auto &info) { return std::string(info.param.name); });

// The label has to follow a row written while the player was open, but not before the player is
// closed.
TEST_F(MovieDetailTest, PlayFromStartStartsAtZeroAndTheLabelFollowsTheHistoryThePlayerLeft)
{
    history(2, 300);
    MovieDetailController &page = open(entry(2));
    ASSERT_TRUE(settledLabel(page, QStringLiteral("Resume · 5:00")));

    page.activate(QStringLiteral("restart"));
    ASSERT_TRUE(waitUntil([&] { return shownPlayer() != nullptr; }));
    EXPECT_EQ(shownPlayer()->args().playable.startAt, std::chrono::microseconds(0));

    // The player writes the history; the page learns it when the player has closed.
    history(2, 1200);
    // Gives a premature refresh time to show itself. The label must still read 5:00, although the
    // row already says 1200 seconds.
    spin(50);
    EXPECT_EQ(page.playLabel(), QStringLiteral("Resume · 5:00"));
    closePlayer();
    EXPECT_TRUE(settledLabel(page, QStringLiteral("Resume · 20:00"))) << page.playLabel().toStdString();
}

TEST_F(MovieDetailTest, AStalledInfoRequestPlaysTheListEntryAfterTwelveSeconds)
{
    // The fault is set before the page opens, so the very first info request is the one that
    // hangs.
    m_panel.setFault(QStringLiteral("get_vod_info"), PanelFault::stall());
    MovieDetailController &page = open(entry(3));
    spin(100);
    EXPECT_EQ(page.status(), QStringLiteral("loading"));
    EXPECT_EQ(page.name(), XtreamCatalogue::movieName(3)) << "the entry is shown while the info loads";
    // There is no history row for this film, and the four main actions are offered without waiting
    // for the info.
    EXPECT_EQ(ids(page.actions()), (QStringList{QStringLiteral("play"), QStringLiteral("favourite"), QStringLiteral("myList"),
                                               QStringLiteral("share")}));

    page.activate(QStringLiteral("play"));
    // Time may only be moved once the page is asleep on the clock. Moved earlier, the step would
    // pass before the wait began, and the twelve seconds would be counted from a later start.
    ASSERT_TRUE(waitUntil([&] { return m_detailClock.pendingSleeps() > 0; }));
    // 11,900 ms leaves the wait 100 ms short, so no player may show yet. The next step completes
    // the 12,000.
    m_detailClock.advanceMs(11'900);
    spin(50);
    EXPECT_EQ(players(), 0);
    m_detailClock.advanceMs(100);
    // The stalled info holds back the subtitles too; their own wait runs on the page's clock,
    // which moves on until the player shows.
    ASSERT_TRUE(waitUntil([&] {
        if (shownPlayer())
            return true;
        m_detailClock.advanceMs(100);
        return false;
    }));
    const Playable &played = shownPlayer()->args().playable;
    EXPECT_EQ(played.title, XtreamCatalogue::movieName(3));
    EXPECT_TRUE(played.url.contains(QStringLiteral("/movie/"))) << played.url.toStdString();
    // Falling back to the list entry is silent: the user gets the film and no message about the
    // missing info.
    EXPECT_TRUE(m_snacks.isEmpty());
}

TEST_F(MovieDetailTest, WithoutAnyPlaylistOnlyPlayAndShareShowAndNoPositionIsOffered)
{
    m_noBrowsedPlaylist = true;
    // Overrides are fixed when a container is made, so the flag needs a new one. The old container
    // is disposed of first, and the playlist has to be awaited again because the new container
    // starts empty.
    m_container->dispose();
    m_container = makeContainer();
    waitForPlaylists(1);
    // The entry names no playlist of its own and the browsed one is overridden to none, so the
    // page has nowhere left to take a playlist from. Favourites, My List and resume positions are
    // kept per playlist and drop out with it.
    MovieDetailController &page = open(entry(4, std::nullopt), 600);
    spin(100);
    EXPECT_TRUE(page.playlistId().isEmpty());
    EXPECT_EQ(ids(page.actions()), (QStringList{QStringLiteral("play"), QStringLiteral("share")}));
    EXPECT_TRUE(page.extras().isEmpty());
    EXPECT_EQ(page.playLabel(), QStringLiteral("Play"));
    const QVariantMap share = action(page, QStringLiteral("share"));
    EXPECT_EQ(share.value(QStringLiteral("semanticLabel")).toString(), QStringLiteral("Share to a friend"));
    EXPECT_TRUE(share.value(QStringLiteral("restoresFocus")).toBool());
    const QVariantMap play = action(page, QStringLiteral("play"));
    EXPECT_TRUE(play.value(QStringLiteral("primary")).toBool());
    EXPECT_TRUE(play.value(QStringLiteral("autofocus")).toBool());
}

// An error must leave the page usable: name and poster come from the list entry, and retry()
// brings it to ready without opening it again.
TEST_F(MovieDetailTest, RetryOnTheErrorBodyAsksForTheInfoAgain)
{
    m_panel.setFault(QStringLiteral("get_vod_info"), PanelFault::status(404, "gone"));
    MovieDetailController &page = open(entry(5));
    ASSERT_TRUE(waitUntil([&] { return page.status() == QStringLiteral("error"); }));
    EXPECT_EQ(page.name(), XtreamCatalogue::movieName(5)) << "the error body still names the film";
    EXPECT_EQ(page.poster(), QStringLiteral("http://posters.example/list/5.jpg"));
    // Counted before the fault is lifted, so that a higher number afterwards can only come from
    // requests made since. The number itself is left open, as one load may ask more than once.
    const int asked = m_panel.requestCount(QStringLiteral("get_vod_info"));
    EXPECT_GE(asked, 1);

    m_panel.clearFaults();
    page.retry();
    ASSERT_TRUE(ready(page));
    EXPECT_GT(m_panel.requestCount(QStringLiteral("get_vod_info")), asked);
    // This text is found in the info answer and not in the list entry, so it proves that the
    // second answer was really used.
    EXPECT_EQ(page.plot(), QStringLiteral("What happens in film 5."));
}

// The first three values after the case name go in, as list entry and info answer. The last two
// are what the page must show, with name_ as the resulting title.
struct MergeCase
{
    const char *name;
    QString entryName;
    std::optional<double> entryRating;
    QJsonObject info;
    QString name_;
    QString ratingFact; // "" = none among the facts
};

class MovieDetailMergeTest : public MovieDetailTest, public ::testing::WithParamInterface<MergeCase>
{
};

TEST_P(MovieDetailMergeTest, TheInfoIsMergedOverTheListEntry)
{
    const MergeCase &t = GetParam();
    // The answer is set before opening, so the page never sees the panel's ordinary info for film
    // 6.
    answerInfo(6, t.info);
    Movie given = entry(6);
    MovieFields f = given.fields();
    f.name = t.entryName;
    f.rating = t.entryRating;
    MovieDetailController &page = open(Movie(f));
    ASSERT_TRUE(ready(page));
    EXPECT_EQ(page.name(), t.name_);
    // The rating is found among the facts by its star. Joining the matches turns none into an
    // empty text and would also expose a second rating.
    const QStringList ratings = page.facts().filter(QStringLiteral("★"));
    EXPECT_EQ(ratings.join(QString()), t.ratingFact);
}

// "Unknown" counts as no name whichever side it comes from, and "  UNKNOWN " shows that case and
// outer space do not matter. An info rating beats the entry's, whether sent as text or as a
// number, and is shown with one decimal, so 6.26 becomes 6.3. A missing info rating keeps the
// entry's 7.5, and a zero with no entry rating gives no fact.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovieDetailMergeTest,
    ::testing::Values(
        MergeCase{"InfoUnknownKeepsTheEntrysName", QStringLiteral("Heat"), std::nullopt,
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Unknown")}, {QStringLiteral("rating"), QStringLiteral("8")}},
                  QStringLiteral("Heat"), QStringLiteral("★ 8.0")},
        MergeCase{"EntryUnknownTakesTheInfosName", QStringLiteral("  UNKNOWN "), std::nullopt,
                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Heat (1995)")}}, QStringLiteral("Heat (1995)"), QString()},
        MergeCase{"EntryRatingKeptOverNone", QStringLiteral("Heat"), 7.5, QJsonObject{{QStringLiteral("plot"), QStringLiteral("A heist.")}},
                  QStringLiteral("Heat"), QStringLiteral("★ 7.5")},
        MergeCase{"InfoZeroOverAnUnratedEntryGivesNoFact", QStringLiteral("Heat"), std::nullopt,
                  QJsonObject{{QStringLiteral("rating"), QStringLiteral("0")}}, QStringLiteral("Heat"), QString()},
        MergeCase{"InfoRatingWinsOverTheEntrys", QStringLiteral("Heat"), 7.5, QJsonObject{{QStringLiteral("rating"), 6.26}},
                  QStringLiteral("Heat"), QStringLiteral("★ 6.3")}),
    [](const auto &info) { return std::string(info.param.name); });

// The slash, the comma and the bar all separate genres. Five are sent and four kept, so "Crime" is
// dropped; in the wide layout only the first two join the facts.
TEST_F(MovieDetailTest, GenresAreSplitAndJoinTheFactsOnlyWhenWide)
{
    answerInfo(7, QJsonObject{{QStringLiteral("genre"), QStringLiteral("Action / Drama, Thriller|War|Crime")},
                              {QStringLiteral("releasedate"), QStringLiteral("1995-12-15")},
                              {QStringLiteral("duration_secs"), 6000},
                              {QStringLiteral("rating"), QStringLiteral("8.3")}});
    // 819 is the last narrow width and 820 the first wide one, so the pair pins the exact
    // boundary.
    MovieDetailController &narrow = open(entry(7), std::nullopt, 819);
    ASSERT_TRUE(ready(narrow));
    const QStringList four{QStringLiteral("Action"), QStringLiteral("Drama"), QStringLiteral("Thriller"), QStringLiteral("War")};
    EXPECT_EQ(narrow.genres(), four);
    ASSERT_FALSE(narrow.facts().isEmpty());
    EXPECT_FALSE(narrow.facts().contains(QStringLiteral("Action")));

    // Changing the width of an open page is enough to move the genres. They leave genres() at the
    // same time, so they are not shown twice.
    narrow.setPageWidth(820);
    EXPECT_TRUE(narrow.genres().isEmpty());
    const QStringList facts = narrow.facts();
    ASSERT_GE(facts.size(), 3);
    // Only the tail is compared, because the genres come last, right after the rating, and what
    // stands before them is not the concern here.
    EXPECT_EQ(facts.mid(facts.size() - 3), (QStringList{QStringLiteral("★ 8.3"), QStringLiteral("Action"), QStringLiteral("Drama")}));
    // 6000 seconds are 100 minutes, shown as 1h 40m.
    EXPECT_TRUE(facts.contains(QStringLiteral("1h 40m"))) << facts.join(u'|').toStdString();

    // Separators with nothing between them leave no empty genre behind.
    EXPECT_EQ(movieGenresOf(QStringLiteral(" , / ")), QStringList());
    EXPECT_EQ(movieGenresOf(std::nullopt), QStringList());
}

TEST_F(MovieDetailTest, ThePlotLineIsLoggedOncePerFilmAndPlaylist)
{
    // The tap has to exist before the first page opens, or the single line would be written
    // unseen.
    const test::CategoryLog tap("zv.detail.movie");
    MovieDetailController &first = open(entry(0));
    ASSERT_TRUE(ready(first));
    MovieDetailController &again = open(entry(0));
    ASSERT_TRUE(ready(again));
    // Leaves time for a late second line to arrive before the lines are counted.
    spin(20);
    const QStringList lines = tap.lines().filter(QStringLiteral("PLOTSEEN"));
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    // The length is that of "What happens in film 0.", which has 23 characters.
    EXPECT_EQ(lines.first(), QStringLiteral("PLOTSEEN have playlist=p cat=%1 len=23").arg(XtreamCatalogue::vodCategoryId(0)));

    MovieFields missing;
    missing.streamId = QStringLiteral("plot-missing");
    // A plot of nothing but spaces counts as missing and has length 0. Playlist and category are
    // left unset and print as question marks.
    missing.plot = QStringLiteral("   ");
    EXPECT_EQ(plotSeenLine(Movie(missing)), QStringLiteral("PLOTSEEN MISSING playlist=? cat=? len=0"));
    // The same film asked about again gives nothing, as the first call already noted it, even
    // though its plot was missing.
    EXPECT_EQ(plotSeenLine(Movie(missing)), std::nullopt);
}

TEST_F(MovieDetailTest, FavouriteAndMyListToggleTheirOwnRows)
{
    MovieDetailController &page = open(entry(1));
    ASSERT_TRUE(ready(page));
    EXPECT_EQ(action(page, QStringLiteral("favourite")).value(QStringLiteral("icon")).toString(), QStringLiteral("favorite_border"));

    // run() gives back a task that can be waited for, while activate() merely starts the action.
    // The state is still polled afterwards, since the page learns of the new row through its
    // providers.
    runTask(page.run(QStringLiteral("favourite")));
    ASSERT_TRUE(waitUntil([&] { return action(page, QStringLiteral("favourite")).value(QStringLiteral("active")).toBool(); }));
    EXPECT_EQ(action(page, QStringLiteral("favourite")).value(QStringLiteral("icon")).toString(), QStringLiteral("favorite"));
    // My List must stay off here, which shows that the two toggles do not share a row.
    EXPECT_FALSE(action(page, QStringLiteral("myList")).value(QStringLiteral("active")).toBool());

    runTask(page.run(QStringLiteral("myList")));
    ASSERT_TRUE(waitUntil([&] { return action(page, QStringLiteral("myList")).value(QStringLiteral("active")).toBool(); }));
    EXPECT_EQ(action(page, QStringLiteral("myList")).value(QStringLiteral("icon")).toString(), QStringLiteral("check"));
    // My List films are kept in the favourites repository under a type of their own. One row under
    // that type means that the earlier favourite was not stored there.
    const auto rows = runTask(c().read(favouritesRepositoryProvider)->ordered(QStringLiteral("watchlist_movie")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().contentId, XtreamCatalogue::movieId(1));
    EXPECT_EQ(rows.first().title, OptText(XtreamCatalogue::movieName(1)));
}

// A focused button that vanishes would leave a remote control or keyboard with nothing selected,
// so the page has to ask for focus on Play exactly once.
TEST_F(MovieDetailTest, WhenPlayFromStartGoesWhileFocusedFocusMovesToPlay)
{
    history(2, 300);
    MovieDetailController &page = open(entry(2));
    ASSERT_TRUE(settledLabel(page, QStringLiteral("Resume · 5:00")));
    QSignalSpy focus(&page, &MovieDetailController::focusRequested);
    // The controller does not see focus by itself. It has to be told that the restart extra holds
    // it, or it has no reason to move it.
    page.noteFocus(QStringLiteral("restart"), true);

    history(2, 5400, true);
    // No player was closed here, so nothing else makes the page read the history again. The key
    // must equal the page's own type, film and playlist, or another provider would be refreshed.
    c().invalidate(resumeProgressProvider(ResumeKey{QStringLiteral("movie"), XtreamCatalogue::movieId(2), QStringLiteral("p")}));
    ASSERT_TRUE(settledLabel(page, QStringLiteral("Play")));
    EXPECT_TRUE(page.extras().isEmpty());
    ASSERT_EQ(focus.size(), 1);
    EXPECT_EQ(focus.first().first().toString(), QStringLiteral("play"));
}

TEST_F(MovieDetailTest, ShareHandsTheFocusBackAndAMoreLikeTitleReplacesThePage)
{
    MovieDetailController &page = open(entry(2));
    ASSERT_TRUE(ready(page));
    QSignalSpy focus(&page, &MovieDetailController::focusRequested);
    runTask(page.run(QStringLiteral("share")));
    // One request, naming the share button itself, once the share action has finished.
    ASSERT_EQ(focus.size(), 1);
    EXPECT_EQ(focus.first().first().toString(), QStringLiteral("share"));

    // The rail may fill after the page is ready, so it is awaited separately. The film being shown
    // must not be recommended to itself.
    ASSERT_TRUE(waitUntil([&] { return !page.moreLike().isEmpty(); }));
    const QVariantMap first = page.moreLike().first().toMap();
    EXPECT_NE(first.value(QStringLiteral("id")).toString(), XtreamCatalogue::movieId(2));
    EXPECT_FALSE(first.value(QStringLiteral("isSeries")).toBool());
    // Taken before the rail is used, since an unchanged depth is what tells a replaced page from a
    // stacked one.
    const int depth = m_nav.depth();
    page.openMoreLike(0);
    spin(20);
    EXPECT_EQ(m_nav.depth(), depth) << "the rail replaces the page, it does not stack";
    EXPECT_EQ(m_nav.currentRoute()->page(), QVariant(QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/MovieDetailScreen.qml"))));
    const auto *launch = qobject_cast<DetailLaunch *>(m_nav.currentRoute()->properties().value(QStringLiteral("launch")).value<QObject *>());
    ASSERT_TRUE(launch && launch->movie());
    // The new route must carry the film that stood first in the rail, not the launch of the page
    // it replaced.
    EXPECT_EQ(launch->movie()->movie.streamId(), first.value(QStringLiteral("id")).toString());
}

TEST_F(MovieDetailTest, TheActivityIsNamedAfterTheFilm)
{
    MovieDetailController &page = open(entry(1));
    // Read without waiting for the info, as the name from the list entry is enough for the label.
    EXPECT_EQ(page.activityLabel(), QStringLiteral("🎬 ") + XtreamCatalogue::movieName(1));
    MovieFields nameless = entry(1).fields();
    nameless.name = QString();
    // An empty name falls back to the word "Movie", so the label is never an emoji alone.
    EXPECT_EQ(open(Movie(nameless)).activityLabel(), QStringLiteral("🎬 Movie"));
}

TEST_F(MovieDetailTest, AFilmWithATrailerIdOffersTrailerWithAKnownIconAndOneWithoutDoesNot)
{
    // The catalogue is copied, changed and set again before any page opens. Only film 1 gets a
    // trailer, which leaves film 2 as the counterexample.
    XtreamCatalogue catalogue = m_panel.catalogue();
    catalogue.movieTrailers.insert(1, QStringLiteral("trailerPlay"));
    m_panel.setCatalogue(catalogue);
    MovieTrailerHooks &hooks = MovieDetailController::trailerHooks();
    // The hooks are shared by all controllers and outlive this test. Restoring them in a
    // destructor also covers an ASSERT that leaves the test early.
    struct Restore
    {
        MovieTrailerHooks &hooks;
        const MovieTrailerHooks kept;
        ~Restore() { hooks = kept; }
    } restore{hooks, hooks};
    // Replaced only after the guard has copied the old hooks, otherwise the replacement itself
    // would be restored. Availability now depends on the id alone: "trailerPlay" has the eleven
    // characters of a YouTube id.
    hooks.available = [](const std::optional<QString> &field) { return parseYoutubeId(field).has_value(); };

    MovieDetailController &page = open(entry(1));
    ASSERT_TRUE(waitUntil([&] { return ids(page.extras()).contains(QStringLiteral("trailer")); }));
    for (const QVariant &extra : page.extras()) {
        const QString icon = extra.toMap().value(QStringLiteral("icon")).toString();
        // An unknown name draws as a dot.
        EXPECT_TRUE(ZelvoIcons::names().contains(icon)) << icon.toStdString();
    }
    MovieDetailController &other = open(entry(2));
    // The missing trailer is checked only once the page is ready, because before that it could
    // merely not have loaded yet.
    ASSERT_TRUE(ready(other));
    EXPECT_FALSE(ids(other.extras()).contains(QStringLiteral("trailer")));
}

} // namespace
} // namespace zv::test
