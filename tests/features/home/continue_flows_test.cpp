// Opening and removing a continue-watching entry through the player and detail seams, over
// the stand-in panel as playlist "p": where a film starts, which copy of an entry wins, what a
// series page is told, the notice for a playlist this device lacks, and what a removal takes.

#include "features/home/continue_actions.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/navigation/navigator.h"
#include "data/database/sql_connection.h"
#include "data/repositories/history_repository.h"
#include "features/detail/detail_routes.h"
#include "features/player/player_launch.h"
#include "features/player/player_routes.h"
#include "player/player_services.h"
#include "state/maker_service.h"
#include "state/line_ledger.h"
#include "support/category_log.h"
#include "features/player/player_marker.h"
#include "state/playlist_health.h"
#include "widgets/snack_bar.h"

#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace zv::test {
namespace {

// Id and name come from the catalogue helpers, so the film is one that the panel set up in SetUp
// can list.
Movie continueFilm(int index, const QString &playlistId = QStringLiteral("p"))
{
    MovieFields f;
    f.streamId = XtreamCatalogue::movieId(index);
    f.name = XtreamCatalogue::movieName(index);
    f.containerExtension = QStringLiteral("mp4");
    f.playlistId = playlistId;
    return Movie(std::move(f));
}

Series continueShow(const QString &id, const QString &name, const QString &playlistId = QStringLiteral("p"))
{
    SeriesFields f;
    f.seriesId = id;
    f.name = name;
    f.playlistId = playlistId;
    return Series(std::move(f));
}

// A film entry: local unless `device` names the other device it came from.
ContinueItem filmEntry(int index, qint64 secs, std::optional<QString> device = std::nullopt,
                       const QString &playlistId = QStringLiteral("p"))
{
    // The entry's own playlistId is filled in for a remote entry alone; a local one carries the
    // playlist just inside its movie.
    ContinueItem e;
    e.movie = continueFilm(index, playlistId);
    e.resumeSecs = secs;
    e.fromDevice = device;
    if (device)
        e.playlistId = playlistId;
    e.watchedAtMs = 1'700'000'000'000;
    return e;
}

// Follows the same local or remote rule as filmEntry, with the playlist fixed to "p". The episode
// and position are set in both cases, so a test can show that a local entry's episode is not
// passed on.
ContinueItem showEntry(const QString &id, const QString &name, std::optional<QString> device, std::optional<QString> episode,
                       qint64 secs)
{
    ContinueItem e;
    e.series = continueShow(id, name);
    e.fromDevice = device;
    if (device)
        e.playlistId = QStringLiteral("p");
    e.episodeId = episode;
    e.resumeSecs = secs;
    e.watchedAtMs = 1'700'000'000'000;
    return e;
}

// The panel's films as playlist "p", the player page replaced by a marker, the current list
// in the test's hands and every notice heard.
class ContinueFlowsTest : public ContentActionsTest
{
protected:
    // The catalogue is in place before the panel is added, so the first load already sees six
    // films. m_base is taken after "home" is pushed; a greater depth later means that an opening
    // pushed a route.
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        XtreamCatalogue catalogue;
        catalogue.movies = 6;
        m_panel.setCatalogue(catalogue);
        addPanel();
        waitForPlaylists(1);
        m_nav.setRoot(true);
        m_nav.push(QStringLiteral("home"));
        m_base = m_nav.depth();
        resetPlayerEntryForTests();
    }
    // Routes are popped while the container and the overrides still exist, with a spin on both
    // sides so that pending work runs before the base fixture goes. The player entry state is
    // reset here as well as in SetUp, so no test inherits it.
    void TearDown() override
    {
        spin(20);
        m_nav.popToFirst();
        spin(20);
        m_nav.setRoot(false);
        resetPlayerEntryForTests();
        ContentActionsTest::TearDown();
    }
    std::vector<Override> extraOverrides() override
    {
        // The marker overrides come first and the fixture's own are moved in behind them. The
        // braced list is copied into a vector because the elements of an initializer list are
        // const and could not be moved from.
        std::vector<Override> overrides = playerMarkerOverrides();
        for (Override &o : std::vector<Override>{
            playerClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            lineClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            continueClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([this](QObject *, QString text, std::chrono::milliseconds) { m_snacks.append(text); })),
            continueRemoveAskProvider.overrideWithValue(ContinueRemoveAsk([this](QObject *, QString title, QString body) {
                // The question is recorded before it is answered, so a declined removal still
                // leaves its text here. m_confirm is read at that moment and can be changed
                // between two removals.
                m_asked.append(title + u'\n' + body);
                return answerAtOnce(m_confirm);
            })),
            continueWatchingProvider.overrideWith([this](Ref) -> QCoro::Task<QList<ContinueItem>> {
                // m_list is read when the provider builds, not when it is assigned, so a new list
                // has no effect until settleList. The count lets a test prove that the list was
                // read again.
                ++m_listBuilds;
                QList<ContinueItem> list = m_list;
                co_return list;
            }),
        })
            overrides.push_back(std::move(o));
        return overrides;
    }

    // Starts the opening; the player or detail route it pushes stays until the test pops it.
    void open(const ContinueItem &entry)
    {
        // The task is kept in a member because the opening is still going on when this returns.
        m_opening = std::make_unique<QCoro::Task<void>>(_openContinue(&m_caller, c(), entry));
    }
    // Waits for a route above m_base and reads the arguments from its "launch" property. Null
    // means that nothing was pushed in time or that the route is not a player. The pointer leads
    // into the launch object, so use it while that route is still up.
    const PlayerScreenArgs *shownPlayer()
    {
        if (!waitUntil([&] { return m_nav.depth() > m_base; }))
            return nullptr;
        const auto *launch = qobject_cast<PlayerLaunch *>(m_nav.currentRoute()->properties().value(QStringLiteral("launch")).value<QObject *>());
        return launch ? &launch->args() : nullptr;
    }
    // Works like shownPlayer for a detail page. The test pops the earlier page before opening
    // another; otherwise the depth condition would already hold and the old page would be
    // returned.
    const DetailLaunch *shownDetail()
    {
        if (!waitUntil([&] { return m_nav.depth() > m_base; }))
            return nullptr;
        return qobject_cast<DetailLaunch *>(m_nav.currentRoute()->properties().value(QStringLiteral("launch")).value<QObject *>());
    }
    // Call after assigning m_list: it forces a rebuild and waits until the provider yields that
    // same list. A failed assertion here returns from the helper alone, and the test body carries
    // on.
    void settleList()
    {
        c().invalidate(continueWatchingProvider);
        ASSERT_TRUE(settledValue(continueWatchingProvider, [&](const QList<ContinueItem> &list) { return list == m_list; }));
    }
    // Writes through the real history repository, under playlist "p". The duration is 5400
    // seconds, so the positions used here, up to 300, lie early in the title. An episode also
    // needs its seriesId, by which a series removal finds it.
    void watched(const QString &contentId, const QString &type, qint64 secs, std::optional<QString> seriesId = std::nullopt)
    {
        ProgressDetails details;
        details.durationSeconds = 5400;
        details.seriesId = seriesId;
        runTask(c().read(historyRepositoryProvider)->recordProgress(contentId, type, QStringLiteral("p"), secs, details));
    }
    // Sorted as text, so expected lists must be sorted too: "episode:9101" comes before
    // "movie:92". It reads at most 100 rows.
    QStringList historyIds()
    {
        QStringList ids;
        for (const WatchHistoryData &row : runTask(c().read(historyRepositoryProvider)->recent(100)))
            ids.append(row.contentType + u':' + row.contentId);
        ids.sort();
        return ids;
    }

    FakeClock m_clock;
    Navigator m_nav;
    int m_base = 0;
    // Passed as the caller of openings and removals; it outlives them, unlike the short-lived
    // caller in the test where the caller goes away.
    QObject m_caller;
    std::unique_ptr<QCoro::Task<void>> m_opening;
    QList<ContinueItem> m_list;
    int m_listBuilds = 0;
    QStringList m_snacks;
    QStringList m_asked;
    bool m_confirm = true;
};

struct FilmStartCase
{
    const char *name;
    ContinueItem tapped;
    // The current list holds this copy instead of the tapped one.
    std::optional<ContinueItem> listed;
    // A position of this device's own history.
    std::optional<qint64> historySecs;
    // The position the player must be given, in seconds.
    qint64 startSecs;
    // Whether a CWFRESH line must be logged, which happens when the list's copy replaces an older
    // tapped position.
    bool freshLine;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const FilmStartCase &t, std::ostream *os)
{
    *os << t.name;
}

class ContinueFilmStartTest : public ContinueFlowsTest, public ::testing::WithParamInterface<FilmStartCase>
{
};

TEST_P(ContinueFilmStartTest, TheFilmStartsWhereTheNewestPositionIs)
{
    const FilmStartCase &t = GetParam();
    // The history row is written before the list settles and the film is opened, so the opening
    // already finds it.
    if (t.historySecs)
        watched(XtreamCatalogue::movieId(1), QStringLiteral("movie"), *t.historySecs);
    m_list = {t.listed.value_or(t.tapped)};
    settleList();
    // Created after settling and just before the opening, so the lines counted below belong to
    // that opening.
    const test::CategoryLog log("zv.home.continue");
    open(t.tapped);
    const PlayerScreenArgs *player = shownPlayer();
    ASSERT_TRUE(player) << "the film was opened in the player";
    EXPECT_EQ(player->playable.startAt, std::chrono::seconds(t.startSecs));
    EXPECT_EQ(player->playable.contentId, XtreamCatalogue::movieId(1));
    // The expected line has 100s, 300s and Den written in, so another case with freshLine set
    // would have to use those values or extend this check.
    const QStringList fresh = log.lines().filter(QStringLiteral("CWFRESH"));
    if (t.freshLine)
        EXPECT_EQ(fresh, QStringList{QStringLiteral("CWFRESH \"%1\" 100s -> 300s from=Den").arg(XtreamCatalogue::movieName(1))});
    else
        EXPECT_TRUE(fresh.isEmpty()) << fresh.join(u'\n').toStdString();
    EXPECT_EQ(log.lines().filter(QStringLiteral("CWOPEN")).size(), 1);
}

// The four cases cover the choice of start: a remote card at 600 starts at 600; a local card at 90
// with history at 240 starts at 240; a card at 100 with the list at 300 starts at 300; a card at
// 500 with the list at 200 stays at 500. GoogleTest builds test names from the case names, so
// these must be unique and use letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Films, ContinueFilmStartTest,
    ::testing::Values(FilmStartCase{"RemoteAt600", filmEntry(1, 600, QStringLiteral("Den")), std::nullopt, std::nullopt, 600, false},
                      // A local entry starts at this device's history, whatever its card says.
                      FilmStartCase{"LocalAtItsHistory", filmEntry(1, 90), std::nullopt, 240, 240, false},
                      FilmStartCase{"TappedAt100ListAt300", filmEntry(1, 100, QStringLiteral("Den")),
                                    filmEntry(1, 300, QStringLiteral("Den")), std::nullopt, 300, true},
                      // An older copy in the list does not win over the card.
                      FilmStartCase{"ListOlderThanCard", filmEntry(1, 500, QStringLiteral("Den")),
                                    filmEntry(1, 200, QStringLiteral("Den")), std::nullopt, 500, false}),
    [](const ::testing::TestParamInfo<FilmStartCase> &info) { return info.param.name; });

TEST_F(ContinueFlowsTest, ARemoteSeriesOpensItsPageAtTheEpisodeThatDeviceReached)
{
    m_list = {showEntry(QStringLiteral("77"), QStringLiteral("Harbour Lights"), QStringLiteral("Den"), QStringLiteral("7702"), 420)};
    settleList();
    open(m_list.first());
    const DetailLaunch *page = shownDetail();
    ASSERT_TRUE(page && page->series());
    EXPECT_EQ(page->series()->series.seriesId(), QStringLiteral("77"));
    // Nothing is in this device's history, so the episode and the 420 seconds can come from the
    // entry alone.
    EXPECT_EQ(page->series()->resumeEpisodeId, QStringLiteral("7702"));
    EXPECT_EQ(page->series()->resumeSeconds, 420);
    m_nav.pop();
    spin(20);

    // A local series leaves the episode to the page, which reads this device's history.
    const ContinueItem local = showEntry(QStringLiteral("78"), QStringLiteral("Quiet Coast"), std::nullopt, QStringLiteral("7801"), 60);
    m_list = {local};
    settleList();
    open(local);
    const DetailLaunch *localPage = shownDetail();
    ASSERT_TRUE(localPage && localPage->series());
    EXPECT_EQ(localPage->series()->series.seriesId(), QStringLiteral("78"));
    // The entry did hold episode "7801" at 60 seconds, so the empty fields show that opening
    // dropped them on purpose for a local series.
    EXPECT_FALSE(localPage->series()->resumeEpisodeId.has_value());
    EXPECT_FALSE(localPage->series()->resumeSeconds.has_value());
}

TEST_F(ContinueFlowsTest, AnEntryOfAPlaylistThisDeviceLacksOnlySaysSo)
{
    // SetUp adds just playlist "p", so "elsewhere" cannot be matched on this device.
    const ContinueItem foreign = filmEntry(2, 600, QStringLiteral("Office PC"), QStringLiteral("elsewhere"));
    m_list = {foreign};
    settleList();
    open(foreign);
    ASSERT_TRUE(waitUntil([&] { return !m_snacks.isEmpty(); }));
    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("%1 is on a playlist this device does not have. Add it in Settings to carry on "
                                                   "from Office PC.")
                                        .arg(XtreamCatalogue::movieName(2))});
    // The notice could come before a wrongly pushed route, so the loop runs a little longer before
    // the depth is checked.
    spin(50);
    EXPECT_EQ(m_nav.depth(), m_base) << "nothing opened";
}

TEST_F(ContinueFlowsTest, OpeningGoesNoFurtherOnceTheCallerHasGone)
{
    m_list = {filmEntry(1, 600, QStringLiteral("Den"))};
    settleList();
    auto caller = std::make_unique<QObject>();
    // A QCoro task starts running at once, so the opening has already begun when the caller is
    // destroyed on the next line. It must notice this when it resumes and push no route and show
    // no notice.
    auto opening = _openContinue(caller.get(), c(), m_list.first());
    caller.reset();
    spin(300);
    EXPECT_EQ(m_nav.depth(), m_base);
    EXPECT_TRUE(m_snacks.isEmpty());
}

struct RemovalCase
{
    const char *name;
    ContinueItem entry;
    // The history rows left, as "<type>:<content id>".
    QStringList left;
    QString title;
};

void PrintTo(const RemovalCase &t, std::ostream *os)
{
    *os << t.name;
}

class ContinueRemovalTest : public ContinueFlowsTest, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(ContinueRemovalTest, ARemovalTakesTheEntrysRowsAndSaysSo)
{
    // Film and series share the id "91", so a removal that matched on id without the type would
    // take rows of the other one and fail the check on what is left.
    const RemovalCase &t = GetParam();
    // A film and a series of the same id, two episodes of the series, and another film.
    watched(QStringLiteral("91"), QStringLiteral("movie"), 120);
    watched(QStringLiteral("9101"), QStringLiteral("episode"), 300, QStringLiteral("91"));
    watched(QStringLiteral("9102"), QStringLiteral("episode"), 200, QStringLiteral("91"));
    watched(QStringLiteral("92"), QStringLiteral("movie"), 120);
    m_list = {t.entry};
    settleList();
    // Taken after settling, so any higher count must come from a rebuild after this point.
    const int builds = m_listBuilds;

    runTask(_removeFromContinue(&m_caller, c(), t.entry));

    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Remove from Continue Watching?\nTake %1 off the list. Your favourites are not affected.")
                                       .arg(t.title)});
    EXPECT_EQ(historyIds(), t.left);
    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Removed %1").arg(t.title)});
    // Reading the provider to a settled value gives the rebuild a chance to happen before the
    // builds are compared.
    EXPECT_TRUE(settledValue(continueWatchingProvider).has_value());
    EXPECT_GT(m_listBuilds, builds) << "the list is read again";
}

// A local film whose id matches the history row "movie:91". It is built by hand, since catalogue
// ids would not collide with the series id.
ContinueItem removalFilm()
{
    ContinueItem e;
    MovieFields f;
    f.streamId = QStringLiteral("91");
    f.name = QStringLiteral("Northern Rail");
    f.playlistId = QStringLiteral("p");
    e.movie = Movie(std::move(f));
    e.resumeSecs = 120;
    return e;
}

// Removing the film leaves both episodes of series 91. Removing the series takes 9101 and 9102
// although the entry names just 9101, and leaves film 91 alone.
INSTANTIATE_TEST_SUITE_P(
    Entries, ContinueRemovalTest,
    ::testing::Values(RemovalCase{"Film", removalFilm(), {"episode:9101", "episode:9102", "movie:92"}, "Northern Rail"},
                      RemovalCase{"SeriesWithEveryEpisode", showEntry("91", "Harbour Lights", QStringLiteral("Den"), "9101", 300),
                                  {"movie:91", "movie:92"}, "Harbour Lights"}),
    [](const ::testing::TestParamInfo<RemovalCase> &info) { return info.param.name; });

TEST_F(ContinueFlowsTest, ARemovalNotConfirmedOrFailingKeepsTheRows)
{
    watched(QStringLiteral("91"), QStringLiteral("movie"), 120);
    m_list = {removalFilm()};
    settleList();
    // Declining comes first, while deletes still work, so the surviving row is due to the answer
    // and not to a database error.
    m_confirm = false;
    runTask(_removeFromContinue(&m_caller, c(), removalFilm()));
    EXPECT_EQ(historyIds(), QStringList{"movie:91"});
    EXPECT_TRUE(m_snacks.isEmpty());

    m_confirm = true;
    // The trigger aborts each delete on watch_history, so the confirmed removal fails inside the
    // database. The row must stay and the user gets the general failure notice instead of "Removed
    // Northern Rail".
    runTask(db().run([](SqlConnection &conn) {
        conn.execute(QStringLiteral("CREATE TRIGGER refuse_delete BEFORE DELETE ON watch_history "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    runTask(_removeFromContinue(&m_caller, c(), removalFilm()));
    EXPECT_EQ(historyIds(), QStringList{"movie:91"});
    // A single notice in total: the declined attempt above added none.
    EXPECT_EQ(m_snacks, QStringList{QStringLiteral("Something went wrong")});
}

} // namespace
} // namespace zv::test
