#include "features/detail/series_detail_controller.h"

#include "state/content_actions/content_actions_fixture.h"

#include "core/navigation/navigator.h"
#include "data/repositories/history_repository.h"
#include "features/detail/episode_card.h"
#include "features/detail/series_hero_actions.h"
#include "features/player/player_launch.h"
#include "features/player/player_routes.h"
#include "state/home/continue_watching.h"
#include "features/sync/sync_routes.h"
#include "widgets/snack_bar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <memory>
#include <vector>

// These tests run the page on the real episode bookkeeping: the next episode from the watch
// history, the adopted resume point, the "S2 E5" codes and the refresh after plays and marks.

namespace zv::test {
namespace {

using namespace std::chrono_literals;

// Season 3, episode 4 of series 0 gives 900034, and season 2, episode 5 of series 1 gives 900125.
// The ids stay distinct while season and episode are below 10: season 1, episode 10 would be
// 900020, the same as season 2, episode 0. They must equal the ids the panel's catalogue serves,
// because the tests compare the two.
QString seriesEpisodeId(int series, int season, int episode)
{
    return QString::number(900000 + series * 100 + season * 10 + episode);
}

// Carries no more than an id, a name and a playlist, so the plot, the cast and the episodes a page
// shows must come from the details request. Without a name the entry takes the catalogue's, which
// means that entry and details agree.
Series seriesEntry(int index, const QString &name = {}, std::optional<QString> playlistId = QStringLiteral("p"))
{
    SeriesFields f;
    f.seriesId = XtreamCatalogue::seriesId(index);
    f.name = name.isEmpty() ? XtreamCatalogue::seriesName(index) : name;
    f.playlistId = std::move(playlistId);
    return Series(f);
}

// Finishes at once with a yes, so a question about taking over the line does not hold up a play.
QCoro::Task<bool> seriesAgree()
{
    co_return true;
}

// An id that is not offered gives an empty map, whose values read as false or as empty text. A
// check for false therefore does not prove that the action is there; actionIds does.
QVariantMap actionOf(const SeriesHeroActions &hero, const QString &id)
{
    for (const QVariant &action : hero.actions()) {
        if (action.toMap().value(QStringLiteral("id")).toString() == id)
            return action.toMap();
    }
    return {};
}

// Keeps the order in which the hero offers its actions, so a comparison covers the order as well
// as the presence.
QStringList actionIds(const SeriesHeroActions &hero)
{
    QStringList ids;
    for (const QVariant &action : hero.actions())
        ids.append(action.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

// The app scope with the stand-in panel as playlist "p" (three series of three seasons of five
// episodes), a root navigator whose player page is a plain name, and the page's notices kept.
class SeriesDetailTest : public ContentActionsTest
{
protected:
    void SetUp() override
    {
        ContentActionsTest::SetUp();
        // Replaces the panel's catalogue before a playlist is added. Each series has 3 × 5 = 15
        // episodes, and the queue indexes in the tests are counted from these numbers.
        XtreamCatalogue catalogue;
        catalogue.series = 6;
        catalogue.seasonsPerSeries = 3;
        catalogue.episodesPerSeason = 5;
        m_panel.setCatalogue(catalogue);
        m_nav.setRoot(true);
        // This route lies under everything a test opens; players() relies on it when it subtracts
        // one from the depth.
        m_nav.push(QStringLiteral("home"));
        // The player's entry state lives outside the fixture, so it is reset both here and in
        // TearDown to keep one test's play from reaching the next.
        resetPlayerEntryForTests();
    }
    void TearDown() override
    {
        // The pages go first, while the scope they are attached to still exists. Players left open
        // are popped next, and the short spin lets the work this queues run before the base takes
        // the scope down.
        m_pages.clear();
        m_nav.popToFirst();
        spin(20);
        m_nav.setRoot(false);
        resetPlayerEntryForTests();
        ContentActionsTest::TearDown();
    }

    // The player page is a plain text, so a play pushes a route without building a player. The
    // notices and the home row are reached through pointers to members, which have to outlive the
    // scope's use of them.
    std::vector<Override> extraOverrides() override
    {
        return {
            playerPageProvider.overrideWithValue(QVariant(QStringLiteral("player page"))),
            playerSnackProvider.overrideWithValue(
                PlayerSnack([notices = &m_notices](QObject *, QString text, std::chrono::milliseconds) { notices->push_back(text); })),
            takeOverConfirmerProvider.overrideWithValue(TakeOverConfirmer([](QString, std::optional<PendingLineCheck>) { return seriesAgree(); })),
            continueWatchingProvider.overrideWith([items = &m_continue](Ref) -> QCoro::Task<QList<ContinueItem>> {
                // The list is copied when the provider runs, so a test must fill m_continue before
                // the provider is first read or the page is opened.
                const QList<ContinueItem> shown = *items;
                co_return shown;
            }),
        };
    }

    // Kept apart from SetUp so that a test can change the catalogue or the panel's answers before
    // the playlist is loaded.
    void addScopePlaylist()
    {
        addPanel();
        waitForPlaylists(1);
    }

    // The launch is set before the controller is attached, so the controller knows its series by
    // the time it gets the scope. The returned reference stays valid when more pages are opened:
    // the vector moves the owning pointers, not the pages.
    SeriesDetailController &open(SeriesDetailArgs args)
    {
        auto page = std::make_unique<SeriesPage>();
        page->launch = std::make_unique<DetailLaunch>(std::move(args));
        page->controller = std::make_unique<SeriesDetailController>();
        page->controller->setLaunch(page->launch.get());
        page->controller->attach(c());
        m_pages.push_back(std::move(page));
        return *m_pages.back()->controller;
    }
    SeriesDetailController &openBody(SeriesDetailArgs args)
    {
        SeriesDetailController &page = open(std::move(args));
        // A function that returns a value cannot use a fatal assertion, so a page that never
        // reaches its body is reported here and the test still goes on with it.
        EXPECT_TRUE(waitUntil([&] { return page.status() == SeriesDetailController::Status::Body; }));
        return page;
    }

    // Writes to the repository directly, as a player would leave things, without telling an open
    // page. The length is 2700 seconds, or 45 minutes: position 2700 with completed set is an
    // episode seen to the end, while 600 without it is one to resume. The row belongs to playlist
    // "p" in every case.
    void watched(const QString &episodeId, qint64 position, bool completed, const QString &seriesId = XtreamCatalogue::seriesId(0))
    {
        const auto history = c().read(historyRepositoryProvider);
        ProgressDetails details;
        details.durationSeconds = 2700;
        details.completed = completed;
        details.seriesId = seriesId;
        runTask(history->recordProgress(episodeId, QStringLiteral("episode"), QStringLiteral("p"), position, details));
        // Rows written in one test go in a known order of their watched-at times.
        spin(5);
    }

    // Counts the routes above "home", so it is right only while a test has pushed no other page
    // underneath the player.
    int players() const { return m_nav.depth() - 1; }
    // Null when no player is open, and also when the top route carries no launch object of the
    // player's type; callers check before they read the arguments.
    const PlayerLaunch *shownPlayer() const
    {
        if (players() == 0)
            return nullptr;
        return qobject_cast<PlayerLaunch *>(m_nav.currentRoute()->properties().value(QStringLiteral("launch")).value<QObject *>());
    }

    struct SeriesPage
    {
        std::unique_ptr<DetailLaunch> launch;
        std::unique_ptr<SeriesDetailController> controller;
        // The controller holds a plain pointer to the launch, so it has to be gone before the
        // launch is. Resetting it here keeps that order even if the members are rearranged.
        ~SeriesPage() { controller.reset(); }
    };

    Navigator m_nav;
    std::vector<QString> m_notices;
    QList<ContinueItem> m_continue;
    // Pages stay here until TearDown, which keeps them listening while a player lies on top and
    // after it has closed.
    std::vector<std::unique_ptr<SeriesPage>> m_pages;
};

TEST_F(SeriesDetailTest, HouseholdProgressSeatsItsSeasonAndPlaysThereWithoutLocalHistory)
{
    addScopePlaylist();
    // Progress made on another device: season 3, episode 4 at 1210 seconds. The local history
    // stays empty, so a season or label that points there can have come from this item alone.
    ContinueItem household;
    household.series = seriesEntry(0);
    household.fromDevice = QStringLiteral("Lounge TV");
    household.resumeSecs = 1210;
    household.playlistId = QStringLiteral("p");
    household.episodeId = seriesEpisodeId(0, 3, 4);
    m_continue = {household};
    // The home row is already known, as when the page is opened from its tile.
    ASSERT_TRUE(settledValue(continueWatchingProvider));

    SeriesDetailController &page = open(SeriesDetailArgs{seriesEntry(0), std::nullopt, std::nullopt, QString()});
    // Records the season at every change of the body, connected before the wait below turns the
    // event loop. A picker that showed season 1 for a moment and then jumped would leave a 1 in
    // this list.
    QList<int> seasonsShown;
    QObject::connect(&page, &SeriesDetailController::bodyChanged, &page, [&] {
        if (page.status() == SeriesDetailController::Status::Body)
            seasonsShown.append(page.selectedSeason());
    });
    ASSERT_TRUE(waitUntil([&] { return page.status() == SeriesDetailController::Status::Body; }));
    EXPECT_EQ(page.selectedSeason(), 3);
    SeriesHeroActions &hero = *page.hero();
    EXPECT_EQ(hero.playLabel(), QStringLiteral("Resume S3 E4"));
    EXPECT_TRUE(hero.playFromStartShown());
    EXPECT_EQ(hero.firstActionId(), QStringLiteral("play"));
    EXPECT_TRUE(actionOf(hero, QStringLiteral("play")).value(QStringLiteral("autofocus")).toBool());

    // No history here: the next-episode answer is S1 E1, and the picker stays where it was seated.
    const std::optional<std::optional<NextEpisode>> next =
        settledValue(nextToWatchProvider(NextToWatchKey{XtreamCatalogue::seriesId(0), QStringLiteral("p")}));
    // There are two layers: the outer optional is empty when the provider never settled, the inner
    // one when it settled without a next episode.
    ASSERT_TRUE(next && *next);
    EXPECT_EQ((*next)->episode.id(), seriesEpisodeId(0, 1, 1));
    // Gives a late answer from the local history the chance to move the picker wrongly before the
    // season is checked again.
    spin(20);
    EXPECT_EQ(page.selectedSeason(), 3);
    EXPECT_EQ(hero.playLabel(), QStringLiteral("Resume S3 E4")) << "the adopted point outranks the local answer";
    for (int season : seasonsShown)
        EXPECT_EQ(season, 3);

    hero.activate(QStringLiteral("play"));
    ASSERT_TRUE(waitUntil([&] { return players() == 1; }));
    const PlayerLaunch *launch = shownPlayer();
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->args().playable.contentId, seriesEpisodeId(0, 3, 4));
    EXPECT_EQ(launch->args().playable.startAt, std::chrono::microseconds(1210s));
    ASSERT_TRUE(launch->args().episodes);
    // The queue runs through all seasons in one list, counted from 0: two seasons of five lie
    // before season 3 and three episodes before E4, so the index is 13 of 0 to 14.
    EXPECT_EQ(launch->args().episodes->index, 2 * 5 + 3);
    EXPECT_EQ(launch->args().episodes->episodeList.size(), 15);
    // The first player must be gone before the next play, otherwise the wait for one player would
    // be met by the old one.
    m_nav.pop();
    spin(20);

    // Play from start ignores the adopted position.
    hero.playFromStart();
    ASSERT_TRUE(waitUntil([&] { return players() == 1; }));
    EXPECT_EQ(shownPlayer()->args().playable.contentId, seriesEpisodeId(0, 3, 4));
    EXPECT_EQ(shownPlayer()->args().playable.startAt, std::chrono::microseconds(0));
}

TEST_F(SeriesDetailTest, LocalHistoryMovesThePickerOnceWhenTheNextEpisodeIsKnown)
{
    addScopePlaylist();
    // Season 1 is complete and season 2 is seen up to E3, so the next episode is S2 E4. It has no
    // saved position, which is why the label says "Play" and not "Resume", and why there is no
    // offer to play from the start.
    for (int e = 1; e <= 5; ++e)
        watched(seriesEpisodeId(0, 1, e), 2700, true);
    for (int e = 1; e <= 3; ++e)
        watched(seriesEpisodeId(0, 2, e), 2700, true);

    SeriesDetailController &page = open(SeriesDetailArgs{seriesEntry(0), std::nullopt, std::nullopt, QString()});
    QList<int> seasonsShown;
    QObject::connect(&page, &SeriesDetailController::bodyChanged, &page, [&] {
        // Notes a season only when it differs from the last one, as the body can change several
        // times for other reasons. The list then reads as the picker's moves.
        if (page.status() == SeriesDetailController::Status::Body && (seasonsShown.isEmpty() || seasonsShown.last() != page.selectedSeason()))
            seasonsShown.append(page.selectedSeason());
    });
    ASSERT_TRUE(waitUntil([&] { return page.selectedSeason() == 2 && page.hero()->playLabel() == QStringLiteral("Play S2 E4"); }));
    EXPECT_EQ(seasonsShown, (QList<int>{1, 2})) << "season 1 first, then once to the next episode's season";
    EXPECT_FALSE(page.hero()->playFromStartShown());

    // Watching on into season 3 moves the Play button, never the picker.
    watched(seriesEpisodeId(0, 2, 4), 2700, true);
    watched(seriesEpisodeId(0, 2, 5), 2700, true);
    watched(seriesEpisodeId(0, 3, 1), 600, false);
    // The rows above were written past the page, so the page learns of them only when the progress
    // providers for this series are made to read again.
    invalidateEpisodeProgress(c(), XtreamCatalogue::seriesId(0), QStringLiteral("p"));
    // S3 E1 stands at 600 seconds and is not completed, so it is the episode to resume. Waiting
    // for the label shows that the new history has arrived before the unmoved picker is checked.
    ASSERT_TRUE(waitUntil([&] { return page.hero()->playLabel() == QStringLiteral("Resume S3 E1"); }));
    EXPECT_EQ(page.selectedSeason(), 2);
    EXPECT_EQ(seasonsShown, (QList<int>{1, 2}));

    // A row plays from its own saved position, and the up-next queue starts there.
    page.pickSeason(3);
    ASSERT_EQ(page.displayedEpisodes().first().id(), seriesEpisodeId(0, 3, 1));
    page.playEpisode(0);
    ASSERT_TRUE(waitUntil([&] { return players() == 1; }));
    EXPECT_EQ(shownPlayer()->args().playable.contentId, seriesEpisodeId(0, 3, 1));
    EXPECT_EQ(shownPlayer()->args().playable.startAt, std::chrono::microseconds(600s));
    EXPECT_EQ(shownPlayer()->args().episodes->index, 10);
}

TEST_F(SeriesDetailTest, PlayFromStartGoesOnceItsEpisodeIsFinishedAndTheFocusMovesToPlay)
{
    addScopePlaylist();
    watched(seriesEpisodeId(0, 1, 1), 2700, true);
    watched(seriesEpisodeId(0, 1, 2), 900, false);
    SeriesDetailController &page = openBody(SeriesDetailArgs{seriesEntry(0), std::nullopt, std::nullopt, QString()});
    SeriesHeroActions &hero = *page.hero();
    ASSERT_TRUE(waitUntil([&] { return hero.playLabel() == QStringLiteral("Resume S1 E2"); }));
    ASSERT_TRUE(hero.playFromStartShown());
    QSignalSpy rescue(&hero, &SeriesHeroActions::focusActionRequested);

    // Here the focus lies on the very button that is about to disappear. Once its episode is
    // finished, the hero asks by signal for the focus to move, and the signal's argument names the
    // action that takes it.
    hero.setPlayFromStartFocused(true);
    hero.playFromStart();
    ASSERT_TRUE(waitUntil([&] { return players() == 1; }));
    EXPECT_EQ(shownPlayer()->args().playable.contentId, seriesEpisodeId(0, 1, 2));
    EXPECT_EQ(shownPlayer()->args().playable.startAt, std::chrono::microseconds(0));

    // Watched to the end in the player; its return refreshes the next episode.
    watched(seriesEpisodeId(0, 1, 2), 2700, true);
    // No explicit invalidation here, unlike for rows written while the page is in front: closing
    // the player is what makes the page read the history again.
    m_nav.pop();
    ASSERT_TRUE(waitUntil([&] { return hero.playLabel() == QStringLiteral("Play S1 E3"); }));
    EXPECT_FALSE(hero.playFromStartShown());
    // Exactly one request: a second one could pull the focus away from where the viewer has since
    // moved it.
    ASSERT_EQ(rescue.count(), 1);
    EXPECT_EQ(rescue.first().first().toString(), QStringLiteral("play"));
}

TEST_F(SeriesDetailTest, ASeriesWithoutEpisodesCannotPlayAndOffersFavouriteFirst)
{
    const QByteArray empty = QJsonDocument(QJsonObject{
                                               {QStringLiteral("seasons"), QJsonArray()},
                                               {QStringLiteral("info"), QJsonObject{{QStringLiteral("name"), XtreamCatalogue::seriesName(1)}}},
                                               {QStringLiteral("episodes"), QJsonObject()},
                                           })
                                 .toJson(QJsonDocument::Compact);
    // The answer is set for one action and one series id, and before the playlist is added and the
    // page opened, so the page's first request already meets it.
    m_panel.setAnswer(QStringLiteral("get_series_info"), XtreamCatalogue::seriesId(1), empty);
    addScopePlaylist();

    SeriesDetailController &page = openBody(SeriesDetailArgs{seriesEntry(1), std::nullopt, std::nullopt, QString()});
    EXPECT_FALSE(page.hasSeasons());
    EXPECT_TRUE(page.episodes().isEmpty());
    // Play keeps its place at the front of the list but is disabled, so the first usable action is
    // the favourite, and the autofocus goes there instead of to a button that does nothing.
    const SeriesHeroActions &hero = *page.hero();
    EXPECT_FALSE(hero.hasEpisodes());
    EXPECT_EQ(actionIds(hero), (QStringList{QStringLiteral("play"), QStringLiteral("favourite"), QStringLiteral("myList"), QStringLiteral("share")}))
        << "no group sheet is installed, so Add to group stays out";
    EXPECT_FALSE(actionOf(hero, QStringLiteral("play")).value(QStringLiteral("enabled")).toBool());
    EXPECT_EQ(hero.playLabel(), QStringLiteral("Play"));
    EXPECT_EQ(hero.footerText(), QStringLiteral("Your provider isn't listing any episodes for this show yet."));
    EXPECT_EQ(hero.firstActionId(), QStringLiteral("favourite"));
    EXPECT_TRUE(actionOf(hero, QStringLiteral("favourite")).value(QStringLiteral("autofocus")).toBool());
    EXPECT_FALSE(actionOf(hero, QStringLiteral("play")).value(QStringLiteral("autofocus")).toBool());
    EXPECT_FALSE(hero.playFromStartShown());
    EXPECT_FALSE(hero.extrasShown());
    // An empty list of episodes is a valid answer, so the page does not ask the panel for it
    // again.
    EXPECT_EQ(m_panel.requestCount(QStringLiteral("get_series_info")), 1);
}

TEST_F(SeriesDetailTest, MarkingAnEpisodeWatchedWritesACompletedRowAndSaysWhich)
{
    addScopePlaylist();
    SeriesDetailController &page = openBody(SeriesDetailArgs{seriesEntry(0), std::nullopt, std::nullopt, QString()});
    // markWatchedAt counts in the displayed season, so with season 2 picked index 4 is S2 E5, id
    // 900025. The two assertions pin this down before anything is written.
    page.pickSeason(2);
    ASSERT_EQ(page.displayedEpisodes().size(), 5);
    ASSERT_EQ(page.displayedEpisodes()[4].id(), seriesEpisodeId(0, 2, 5));

    runTask(page.markWatchedAt(4));
    const auto history = c().read(historyRepositoryProvider);
    const std::optional<WatchHistoryData> row = runTask(history->progressFor(seriesEpisodeId(0, 2, 5), QStringLiteral("episode"), QStringLiteral("p")));
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->completed);
    // Marking stores the full length as the position, 2700 seconds for an episode of 45 minutes,
    // as if it had been played to the end. The series id goes along, so the row can be found again
    // by its series.
    EXPECT_EQ(row->positionSeconds, 2700);
    EXPECT_EQ(row->seriesId, std::optional<QString>(XtreamCatalogue::seriesId(0)));
    ASSERT_FALSE(m_notices.empty());
    EXPECT_EQ(m_notices.back(), QStringLiteral("S2 E5 marked as watched"));
}

TEST_F(SeriesDetailTest, TheListEntrysOwnNameOutranksTheDetails)
{
    // Starts from the catalogue's own details and changes the name alone, so the page gets a
    // complete answer that disagrees with the list entry in this one field.
    QJsonObject info = QJsonDocument::fromJson(XtreamCatalogue().seriesInfoJson(XtreamCatalogue::seriesId(0))).object();
    QJsonObject fields = info.value(QStringLiteral("info")).toObject();
    fields.insert(QStringLiteral("name"), QStringLiteral("The Office"));
    info.insert(QStringLiteral("info"), fields);
    m_panel.setAnswer(QStringLiteral("get_series_info"), XtreamCatalogue::seriesId(0), QJsonDocument(info).toJson(QJsonDocument::Compact));
    addScopePlaylist();

    // The entry says "The Office (US)" and the details say "The Office". The entry's name must
    // reach the title, the activity label and the hero alike.
    SeriesDetailController &page = openBody(SeriesDetailArgs{seriesEntry(0, QStringLiteral("The Office (US)")), std::nullopt, std::nullopt, QString()});
    EXPECT_EQ(page.name(), QStringLiteral("The Office (US)"));
    EXPECT_EQ(page.activityLabel(), QStringLiteral("📺 The Office (US)"));
    EXPECT_EQ(page.hero()->seriesName(), QStringLiteral("The Office (US)"));
}

TEST(SeriesDetailMerge, TheEntryGivesItsNameOnlyWhenItMeansSomethingAndA4kEntryKeepsItsCategory)
{
    // Playlist, tmdb and year are absent unless a case gives them, so each line of the table names
    // just the fields its rule is about.
    const auto series = [](const QString &name, std::optional<QString> category, std::optional<QString> playlist = std::nullopt,
                           std::optional<qint64> tmdb = std::nullopt, std::optional<QString> year = std::nullopt) {
        SeriesFields f;
        f.seriesId = QStringLiteral("7");
        f.name = name;
        f.categoryId = std::move(category);
        f.playlistId = std::move(playlist);
        f.tmdb = tmdb;
        f.year = std::move(year);
        return Series(f);
    };
    // The fetched category, playlist and tmdb win, and the entry fills the gaps. The name goes the
    // other way: the entry's replaces the fetched one unless it is blank or "unknown" in either
    // case. An entry that marks itself as 4K, in its name or by a year text such as "2160p", also
    // keeps its own category: "Dark" in "1" merged with "Dark 4K" in "uhd" gives "Dark 4K" in
    // "uhd", while tmdb 9 still comes from the fetched series.
    const struct
    {
        const char *what;
        Series fetched;
        std::optional<Series> entry;
        QString name;
        std::optional<QString> category;
        std::optional<QString> playlist;
        std::optional<qint64> tmdb;
    } cases[] = {
        {"no entry", series("Dark", "1", "p"), std::nullopt, "Dark", "1", "p", std::nullopt},
        {"same name", series("Dark", "1", "p"), series("Dark", "2", "q"), "Dark", "1", "p", std::nullopt},
        {"same name fills a missing category", series("Dark", std::nullopt, "p"), series("Dark", "2"), "Dark", "2", "p", std::nullopt},
        {"other name", series("The Office", "1"), series("The Office (US)", "2", "q", 55), "The Office (US)", "1", "q", 55},
        {"Unknown never names", series("The Office", "1"), series("unknown", "2"), "The Office", "1", std::nullopt, std::nullopt},
        {"blank never names", series("The Office", "1"), series("  ", "2"), "The Office", "1", std::nullopt, std::nullopt},
        {"4K keeps its category", series("Dark", "1", "p", 9), series("Dark 4K", "uhd"), "Dark 4K", "uhd", "p", 9},
        {"4K by its year text", series("Dark", "1"), series("Dark", "uhd", std::nullopt, std::nullopt, "2160p"), "Dark", "uhd", std::nullopt, std::nullopt},
    };
    for (const auto &k : cases) {
        const Series merged = guardSeries(k.fetched, k.entry);
        EXPECT_EQ(merged.name(), k.name) << k.what;
        EXPECT_EQ(merged.categoryId(), k.category) << k.what;
        EXPECT_EQ(merged.playlistId(), k.playlist) << k.what;
        EXPECT_EQ(merged.tmdb(), k.tmdb) << k.what;
    }
}

TEST_F(SeriesDetailTest, TheBodyShowsFactsCreditsAndSimilarSeriesThatOpenInPlace)
{
    addScopePlaylist();
    // A second route stands for the page itself. Opening a similar series must replace it, so the
    // depth stays 2; a plain push would make it 3.
    m_nav.push(QStringLiteral("series page"));
    SeriesDetailController &page = openBody(SeriesDetailArgs{seriesEntry(0), std::nullopt, std::nullopt, QString()});
    page.setScreenWidth(1280);
    EXPECT_EQ(page.selectedSeason(), 1);
    EXPECT_EQ(page.seasonItems().size(), 3);
    EXPECT_EQ(page.seasonItems()[2].toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Season 3"));
    EXPECT_TRUE(page.facts().contains(QStringLiteral("3 seasons"))) << page.facts().join(u'|').toStdString();
    EXPECT_TRUE(page.facts().contains(QStringLiteral("★ 6.0"))) << page.facts().join(u'|').toStdString();
    EXPECT_EQ(page.plot(), QStringLiteral("The story of series 0."));
    EXPECT_EQ(page.director(), QStringLiteral("C. Director"));
    EXPECT_EQ(page.castText(), QStringLiteral("A. Actor, B. Actor"));
    EXPECT_EQ(page.countText(), QStringLiteral("5 Episodes"));
    EXPECT_TRUE(page.orderSwitchShown());

    const QVariantMap first = page.episodes().first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), seriesEpisodeId(0, 1, 1));
    EXPECT_EQ(first.value(QStringLiteral("code")).toString(), QStringLiteral("S1 E1"));
    // The order of the list matters here as well as its content: the running time is the only
    // entry in the row's meta line.
    EXPECT_EQ(first.value(QStringLiteral("meta")).toStringList(), QStringList{QStringLiteral("45m")});
    EXPECT_EQ(first.value(QStringLiteral("image")).toString(), QStringLiteral("http://posters.example/episode/%1.jpg").arg(seriesEpisodeId(0, 1, 1)));
    // -1 stands for an episode without saved progress, which a bar at 0 would not tell apart from
    // one just started.
    EXPECT_EQ(first.value(QStringLiteral("progress")).toDouble(), -1.0);

    // Descending order is the provider's order reversed.
    page.pickOrder(true);
    EXPECT_EQ(page.displayedEpisodes().first().id(), seriesEpisodeId(0, 1, 5));
    EXPECT_EQ(page.orderCaption(), QStringLiteral("Sort: Episode 5 - 1"));

    // The similar series may arrive after the body is shown, so they need a wait of their own. The
    // series being viewed must not be listed among them.
    ASSERT_TRUE(waitUntil([&] { return !page.moreLike().isEmpty(); }));
    for (const QVariant &item : page.moreLike())
        EXPECT_NE(item.toMap().value(QStringLiteral("id")).toString(), XtreamCatalogue::seriesId(0));
    // The row is copied before it is opened, so the comparison below does not depend on what the
    // page holds after the navigation.
    const QVariantMap picked = page.moreLike().first().toMap();
    page.openMoreLike(0);
    ASSERT_EQ(m_nav.depth(), 2) << "the similar series takes this page's place";
    EXPECT_EQ(m_nav.currentRoute()->page(), QVariant(QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/SeriesDetailScreen.qml"))));
    // The new route carries a launch of its own with the picked series. It has no resume episode,
    // because nothing of this page's progress applies to another show.
    auto *next = qobject_cast<DetailLaunch *>(m_nav.currentRoute()->properties().value(QStringLiteral("launch")).value<QObject *>());
    ASSERT_TRUE(next && next->series());
    EXPECT_EQ(next->series()->series.seriesId(), picked.value(QStringLiteral("id")).toString());
    EXPECT_FALSE(next->series()->resumeEpisodeId);
}

TEST_F(SeriesDetailTest, RetryKeepsTheErrorOnScreenUntilTheAnswer)
{
    addScopePlaylist();
    // This fault answers every details request until clearFaults removes it, whereas the queued
    // stall further down is used up by the retry.
    m_panel.setFault(QStringLiteral("get_series_info"), PanelFault::status(404));
    SeriesDetailController &page = open(SeriesDetailArgs{seriesEntry(0), std::nullopt, std::nullopt, QString()});
    ASSERT_TRUE(waitUntil([&] { return page.status() == SeriesDetailController::Status::Error; }));
    EXPECT_EQ(page.name(), XtreamCatalogue::seriesName(0)) << "the error page shows the list entry";

    m_panel.clearFaults();
    // The stall of 300 outlasts the spin of 100 that follows, so the status is checked while the
    // retry is still waiting for its answer.
    m_panel.queueFaults(QStringLiteral("get_series_info"), {PanelFault::stall(300)});
    QList<SeriesDetailController::Status> seen;
    QObject::connect(&page, &SeriesDetailController::statusChanged, &page, [&] { seen.append(page.status()); });
    page.retry();
    spin(100);
    EXPECT_EQ(page.status(), SeriesDetailController::Status::Error);
    ASSERT_TRUE(waitUntil([&] { return page.status() == SeriesDetailController::Status::Body; }, 10s));
    // One change in all, straight from the error to the body. A loading state in between would
    // appear as an extra entry.
    EXPECT_EQ(seen, QList<SeriesDetailController::Status>{SeriesDetailController::Status::Body});
}

TEST_F(SeriesDetailTest, TheListsItemExtentIsTheCardHeightPlusEightAtEveryTextScale)
{
    // The controller is not attached to a scope: text scale and screen width are all that the
    // extent needs.
    SeriesDetailController page;
    // Each height is 14 more than the taller of text and thumbnail, rounded up to whole pixels. At
    // scale 1.0 the text is 16 + 3 + 20 + 3 + 32 = 74, so a wide page gives 76.5 + 14 = 90.5, thus
    // 91, and a narrow one 74 + 14 = 88. At 1.5 the lines grow but the gaps of 3 do not: 108 + 14
    // = 122 at both widths.
    const struct
    {
        qreal scale;
        qreal width;
        int height;
    } cases[] = {
        {1.0, 1280, 91}, // the 136 px thumbnail (76.5) is taller than the text (74)
        {1.0, 600, 88},
        {1.5, 1280, 122}, // 24 + 3 + 30 + 3 + 48 of text
        {1.5, 600, 122},
    };
    for (const auto &k : cases) {
        page.setTextScale(k.scale);
        page.setScreenWidth(k.width);
        // This call takes a flag for a wide page, true from 820 on, while the metrics object below
        // takes the width itself. Both must come to the same height, or the list would reserve a
        // different space from the one the card fills.
        EXPECT_EQ(EpisodeCardGeometry::heightOf(k.scale, k.width >= 820), k.height) << k.scale << " " << k.width;
        EXPECT_EQ(page.itemExtent() - 8, EpisodeCardGeometry::heightOf(k.scale, k.width >= 820)) << k.scale << " " << k.width;
        EXPECT_EQ(EpisodeCardMetrics().heightOf(k.scale, k.width), k.height);
    }
}

TEST(SeriesEpisodeBar, RangeCountAndCaptionTexts)
{
    // Gives every episode its place as the id, so that episodes without a number still differ from
    // each other.
    const auto numbered = [](QList<std::optional<qint64>> numbers) {
        QList<Episode> out;
        for (const std::optional<qint64> &n : numbers) {
            EpisodeFields f;
            f.id = QString::number(out.size());
            f.episodeNum = n;
            out.append(Episode(f));
        }
        return out;
    };
    // The span runs from the lowest to the highest number, whatever the order, and skips episodes
    // without one. With no numbers at all it counts from 1 to the number of episodes, so an empty
    // list gives 1 to 0. Below a width of 480 the words "Sort: Episode" are dropped, which the
    // cases at 480 and 479 show from both sides.
    const struct
    {
        const char *what;
        QList<Episode> episodes;
        qreal width;
        QString ascending;
        QString descending;
        QString count;
    } cases[] = {
        {"no numbers", numbered({std::nullopt, std::nullopt, std::nullopt, std::nullopt}), 1280, "Sort: Episode 1 - 4", "Sort: Episode 4 - 1", "4 Episodes"},
        {"3 to 12 in any order", numbered({7, 12, 3, 5, 4, 6, 8, 9, 10, 11}), 1280, "Sort: Episode 3 - 12", "Sort: Episode 12 - 3", "10 Episodes"},
        {"some numbered", numbered({std::nullopt, 2, 9}), 480, "Sort: Episode 2 - 9", "Sort: Episode 9 - 2", "3 Episodes"},
        {"one episode", numbered({1}), 1280, "Sort: Episode 1 - 1", "Sort: Episode 1 - 1", "1 Episode"},
        {"narrow", numbered({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 479, "1 - 10", "10 - 1", "10 Episodes"},
        {"none", {}, 1280, "Sort: Episode 1 - 0", "Sort: Episode 0 - 1", ""},
    };
    for (const auto &k : cases) {
        const EpisodeSpan span = episodeSpanOf(k.episodes);
        EXPECT_EQ(episodeOrderCaption(span, false, k.width), k.ascending) << k.what;
        EXPECT_EQ(episodeOrderCaption(span, true, k.width), k.descending) << k.what;
        // Counts the episodes and not the span: one without a number plus 2 and 9 gives the range
        // 2 - 9 but "3 Episodes". An empty list gives an empty text rather than "0 Episodes".
        EXPECT_EQ(episodeCountText(int(k.episodes.size())), k.count) << k.what;
    }
    EXPECT_EQ(episodeRangeText(EpisodeSpan{3, 12}, false), QStringLiteral("Episode 3 - 12"));
    EXPECT_EQ(seasonPickerLabel(2), QStringLiteral("Season 2"));
}

TEST_F(SeriesDetailTest, ASeasonOfOneEpisodeHasNoOrderSwitch)
{
    XtreamCatalogue catalogue;
    catalogue.series = 2;
    catalogue.seasonsPerSeries = 1;
    catalogue.episodesPerSeason = 1;
    // Takes the place of the catalogue from SetUp, which works because the playlist is added only
    // afterwards.
    m_panel.setCatalogue(catalogue);
    addScopePlaylist();
    SeriesDetailController &page = openBody(SeriesDetailArgs{seriesEntry(0), std::nullopt, std::nullopt, QString()});
    EXPECT_EQ(page.countText(), QStringLiteral("1 Episode"));
    // One episode reads the same in both orders, so there is nothing to switch. The two texts
    // around this check use the singular.
    EXPECT_FALSE(page.orderSwitchShown());
    EXPECT_TRUE(page.facts().contains(QStringLiteral("1 season"))) << page.facts().join(u'|').toStdString();
}

TEST(SeriesDetailKeys, UpFromTheFirstRowAndPageScrolling)
{
    SeriesDetailController page;
    // Up from the first row prefers the season picker, then the order switch, and falls back to
    // the hero's first action when neither is there. An empty text leaves the key to the ordinary
    // movement.
    EXPECT_EQ(page.upFromRow(0, true, true), QStringLiteral("season"));
    EXPECT_EQ(page.upFromRow(0, false, true), QStringLiteral("sort"));
    EXPECT_EQ(page.upFromRow(0, false, false), QStringLiteral("first"));
    EXPECT_EQ(page.upFromRow(1, true, true), QString()) << "other rows move by geometry";

    // One step is 400 with these numbers and is held within 0 and 2000: 1900 goes to 2000 and not
    // to 2300, and 300 goes back to 0. The answer -1 means that there is nothing left to scroll; a
    // position of 0.5 already counts as the top, so a fraction of a pixel does not swallow a key
    // press.
    EXPECT_DOUBLE_EQ(page.pageScrollTarget(0, 2000, 1000, true), 400);
    EXPECT_DOUBLE_EQ(page.pageScrollTarget(1900, 2000, 1000, true), 2000);
    EXPECT_DOUBLE_EQ(page.pageScrollTarget(300, 2000, 1000, false), 0);
    EXPECT_DOUBLE_EQ(page.pageScrollTarget(2000, 2000, 1000, true), -1) << "at the end the key passes on";
    EXPECT_DOUBLE_EQ(page.pageScrollTarget(0.5, 2000, 1000, false), -1);
}

// The list keeps its rows by episode id: new progress changes one row in place, the other
// order moves rows, and only another season's episodes start it afresh.
TEST(SeriesEpisodeRows, RowsStayWithTheirEpisodeUntilTheEpisodesChange)
{
    // Builds a row in which the id is the identity and the progress is the part that changes
    // between calls.
    const auto rowOf = [](const QString &id, double progress) {
        return QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("code"), QStringLiteral("S1 E") + id}, {QStringLiteral("progress"), progress}};
    };
    EpisodeRowsModel model;
    model.setRows({rowOf("1", -1), rowOf("2", -1), rowOf("3", -1)});
    // The spies are created after the first fill, so their counts cover only the three updates
    // below.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Reads the order through the model's own role, UserRole + 1, which holds the whole episode as
    // one map.
    const auto ids = [&model] {
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out.append(model.data(model.index(i), Qt::UserRole + 1).toMap().value(QStringLiteral("id")).toString());
        return out;
    };

    // Same ids in the same order, and only the first progress differs, from -1 to 0.4. One change
    // for row 0 means that the other rows' items are left alone.
    model.setRows({rowOf("1", 0.4), rowOf("2", -1), rowOf("3", -1)});
    EXPECT_EQ(changes.size(), 1) << "only the played episode's row";
    EXPECT_EQ(changes.first().first().toModelIndex().row(), 0);
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole + 1).toMap().value(QStringLiteral("progress")).toDouble(), 0.4);

    // The same three ids in reverse. They must arrive as moves, because a reset would rebuild the
    // rows and lose the focus and the scroll position tied to them.
    model.setRows({rowOf("3", -1), rowOf("2", -1), rowOf("1", 0.4)});
    EXPECT_EQ(ids(), (QStringList{"3", "2", "1"}));
    EXPECT_GT(moves.size(), 0);
    EXPECT_EQ(resets.size(), 0) << "the other order keeps every row";

    // No id is shared with the rows before, so the model starts afresh. The reset count is a
    // running total, and it was still 0 after the reversal.
    model.setRows({rowOf("4", -1), rowOf("5", -1)});
    EXPECT_EQ(resets.size(), 1) << "another season";
    EXPECT_EQ(ids(), (QStringList{"4", "5"}));
    EXPECT_EQ(model.roleNames().value(Qt::UserRole + 1), QByteArray("episode"));
}

// The walk between the hero, the season bar and the rows: every row spans the page, so these
// steps are the controller's, not the nearest control's.
TEST(SeriesDetailKeys, TheWalkReachesThePickerAndTheOrderSwitchFromAboveAndBelow)
{
    using Node = SeriesDetailController::PageNode;
    using Target = SeriesDetailController::KeyTarget;
    using Shape = SeriesDetailController::PageShape;
    // The fields are, in order: an extras row, a season picker, an order switch, and the number of
    // episode rows. One episode has a picker but no switch, and barOnly is a season bar with no
    // rows under it.
    const Shape full{false, true, true, 10};
    const Shape withExtras{true, true, true, 10};
    const Shape oneEpisode{false, true, false, 1};
    const Shape noSeasons{false, false, false, 0};
    const Shape barOnly{false, true, true, 0};
    struct Case
    {
        const char *what;
        Node from;
        // The index of the focused row, or -1 when the focus is on something other than a row.
        int row;
        int key;
        Qt::LayoutDirection direction;
        Shape shape;
        Target target;
    };
    const Qt::LayoutDirection ltr = Qt::LeftToRight;
    const Qt::LayoutDirection rtl = Qt::RightToLeft;
    // Pass hands the key on to the page's own keys, while Stay takes it and moves nothing. Left
    // and Right follow the reading direction: in a mirrored layout the order switch lies to the
    // left of the picker, so Left leads to it and Right passes. A target that the shape lacks is
    // never chosen: without an order switch Right from the picker passes, and without rows so does
    // Down.
    const QList<Case> cases{
        {"Down from the bar: the picker", Node::Actions, -1, Qt::Key_Down, ltr, full, Target::ToSeason},
        {"Down from the bar: the extras row first", Node::Actions, -1, Qt::Key_Down, ltr, withExtras, Target::ToExtras},
        {"Down from the extras row: the picker", Node::Extras, -1, Qt::Key_Down, ltr, withExtras, Target::ToSeason},
        {"Down from the bar without seasons: the page keys", Node::Actions, -1, Qt::Key_Down, ltr, noSeasons, Target::Pass},
        {"Down from the picker: the first row", Node::Season, -1, Qt::Key_Down, ltr, full, Target::ToFirstRow},
        {"Down from the order switch: the first row", Node::Sort, -1, Qt::Key_Down, ltr, full, Target::ToFirstRow},
        {"Down from the picker without rows: the page keys", Node::Season, -1, Qt::Key_Down, ltr, barOnly, Target::Pass},
        {"Right from the picker: the order switch", Node::Season, -1, Qt::Key_Right, ltr, full, Target::ToSort},
        {"Left from the order switch: the picker", Node::Sort, -1, Qt::Key_Left, ltr, full, Target::ToSeason},
        {"mirrored, Left from the picker: the order switch", Node::Season, -1, Qt::Key_Left, rtl, full, Target::ToSort},
        {"mirrored, Right from the order switch: the picker", Node::Sort, -1, Qt::Key_Right, rtl, full, Target::ToSeason},
        {"mirrored, Right from the picker: the page keys", Node::Season, -1, Qt::Key_Right, rtl, full, Target::Pass},
        {"Right from the picker of one episode: the page keys", Node::Season, -1, Qt::Key_Right, ltr, oneEpisode, Target::Pass},
        {"Up from the picker: the page keys", Node::Season, -1, Qt::Key_Up, ltr, full, Target::Pass},
        {"Up from the first row: the picker", Node::Row, 0, Qt::Key_Up, ltr, full, Target::ToSeason},
        {"Up from the first row of one episode: the picker", Node::Row, 0, Qt::Key_Up, ltr, oneEpisode, Target::ToSeason},
        {"Up from the first row without a bar: the first action", Node::Row, 0, Qt::Key_Up, ltr, Shape{false, false, false, 3},
         Target::ToFirstAction},
        {"Up from the second row: the page keys", Node::Row, 1, Qt::Key_Up, ltr, full, Target::Pass},
        {"Down from a row: the page keys", Node::Row, 0, Qt::Key_Down, ltr, full, Target::Pass},
        {"Right on a row stays", Node::Row, 3, Qt::Key_Right, ltr, full, Target::Stay},
        {"mirrored, Left on a row stays", Node::Row, 3, Qt::Key_Left, rtl, full, Target::Stay},
        {"Right along the bar: the page keys", Node::Actions, -1, Qt::Key_Right, ltr, full, Target::Pass},
    };
    // The decision is a static function of its arguments, so the whole walk is checked without a
    // page, a window or real focus.
    for (const Case &k : cases)
        EXPECT_EQ(SeriesDetailController::keyTargetFor(k.from, k.row, k.key, k.direction, k.shape), k.target) << k.what;
}

} // namespace
} // namespace zv::test
