#include "state/content_actions/content_actions_fixture.h"

#include "core/async/ready_latch.h"
#include "core/navigation/navigator.h"
#include "data/database/sql_connection.h"
#include "data/repositories/favourites_repository.h"
#include "data/repositories/media_groups_repository.h"
#include "features/catalog/vod_tab_controller.h"
#include "state/friends_state.h"
#include "state/live/media_groups_state.h"
#include "state/search/search_tabs.h"
#include "state/state_spine.h"

#include <QSignalSpy>

#include <map>
#include <memory>

namespace zv::test {
namespace {

using Tab = VodTabController;

// Whether the active playlist reads as unusable; the account check itself is not the tab's.
const SettableProvider<bool> vodTabUnusable = SettableProvider<bool>(false).named("vodTabUnusable");

// The stand-in panel as the active playlist "p", for the tab controller of films or series.
class VodTab : public ContentActionsTest
{
protected:
    // Reads m_overrides at the moment of the call, so a derived fixture has to fill it before it
    // runs SetUp() of this class, as VodTabShares does.
    std::vector<Override> extraOverrides() override
    {
        std::vector<Override> out = m_overrides;
        out.push_back(playlistUnusableProvider.overrideWith([](Ref &ref) { return ref.watch(vodTabUnusable); }));
        return out;
    }

    // Opened on `section`, so a test of another section starts no catalogue walk.
    void attach(VodTabController &tab, int kind = 0, int section = VodTabController::Categories)
    {
        // Kind and section have to be in place first, because attach() begins loading for the
        // section it finds selected.
        tab.setKind(kind);
        tab.selectSection(section);
        tab.attach(c());
    }
    // The catalogue's requests end before the panel goes.
    static void settleItems(VodTabController &tab)
    {
        // Items and categories load separately, so both flags have to clear. The spin afterwards
        // leaves time for work that still follows them.
        EXPECT_TRUE(waitUntil([&] { return !tab.itemsLoading() && !tab.categoriesLoading(); }));
        spin(50);
    }
    void waitForRepo()
    {
        // A failing ASSERT leaves only this helper; the test that called it carries on.
        ASSERT_TRUE(waitUntil([&] {
            const auto v = c().read(contentRepoForActivePlaylistProvider);
            // Loaded is not enough: the value can be present and still hold no repository, so what
            // it points to is tested as well.
            return !v.isLoading() && v.valueOrNull() && *v.valueOrNull();
        }));
    }
    // Each film stands at 600 of 6000 seconds, so `completed` alone decides whether Continue
    // Watching leaves it out. An empty `playlist` gives a history row that belongs to none.
    void watchedFilm(const QString &playlist, const QString &id, qint64 atMs, bool completed = false)
    {
        runTask(db().upsertHistory({.profileId = QStringLiteral("default"), .contentType = QStringLiteral("movie"),
                                    .contentId = id, .playlistId = playlist, .positionSeconds = 600,
                                    .durationSeconds = 6000, .watchedAt = atMs, .completed = completed,
                                    .title = QStringLiteral("Film ") + id, .containerExt = QStringLiteral("mkv")}));
    }
    QStringList historyIds()
    {
        QStringList out;
        // Rows keep the order the query returns. The playlist|content form matches the keys of the
        // tab's tiles, so a film without a playlist reads "|12".
        for (const WatchHistoryData &row : runTask(db().recentHistory(QStringLiteral("default"), 100)))
            out.append(row.playlistId + u'|' + row.contentId);
        return out;
    }
    // `type` is the stored content type: "movie" for favourites, "watchlist_movie" for My List.
    // The third part shows whether the container extension was carried over from the history row.
    QStringList favouriteRows(const QString &type)
    {
        QStringList out;
        for (const Favourite &row : runTask(c().read(favouritesRepositoryProvider)->ordered(type)))
            out.append(row.playlistId + u'|' + row.contentId + u'|' + row.containerExt.value_or(QString()));
        // Sorted, so that a comparison does not depend on the order in which the favourites are
        // returned.
        out.sort();
        return out;
    }
    static bool tilesSettle(VodTabController &tab, qsizetype count)
    {
        // Both conditions are needed: a cleared flag beside the old number of tiles is not yet the
        // new list. Two lists of equal length look the same to this wait.
        return waitUntil([&] { return !tab.tilesLoading() && tab.tiles().size() == count; });
    }
    static QStringList tileTitles(const VodTabController &tab)
    {
        QStringList out;
        for (const QVariant &tile : tab.tiles())
            out.append(tile.toMap().value(QStringLiteral("title")).toString());
        return out;
    }

    std::vector<Override> m_overrides;
};

// Down from the header and its rows, by section: which node the key lands on.
TEST_F(VodTab, DownRoutingFollowsTheTableRowByRow)
{
    struct Case
    {
        const char *what;
        int section;
        // The nodes reported as present. In this table downTarget() names one of them, or gives an
        // empty string when the section has no candidate among them.
        QStringList attached;
        QString focused;
        QString expected;
        bool byMe = false;
        bool groupOpen = false;
    };
    const QString chip = QStringLiteral("moviesChip0");
    // Rows of one section drop the preferred node in turn, which spells out the fallback order.
    // From a Categories chip it goes from the sort stop to the selector to the search. From the
    // search itself the answer is empty, even with the grid attached.
    const QList<Case> cases{
        {"categories chip: sort first", Tab::Categories, {"catalogSortStop", "moviesCatDropdown", "moviesCatSearch"}, chip, "catalogSortStop"},
        {"categories chip: selector without sort", Tab::Categories, {"moviesCatDropdown", "moviesCatSearch"}, chip, "moviesCatDropdown"},
        {"categories chip: search alone", Tab::Categories, {"moviesCatSearch"}, "moviesChip3", "moviesCatSearch"},
        {"sort: playlist picker", Tab::Categories, {"moviesPlaylistPill", "moviesCatDropdown", "moviesCatSearch"}, "catalogSortStop", "moviesPlaylistPill"},
        {"sort without picker: selector", Tab::Categories, {"moviesCatDropdown", "moviesCatSearch"}, "catalogSortStop", "moviesCatDropdown"},
        {"picker: search", Tab::Categories, {"moviesPlaylistPill", "moviesCatSearch"}, "moviesPlaylistPill", "moviesCatSearch"},
        {"selector: search", Tab::Categories, {"moviesCatDropdown", "moviesCatSearch"}, "moviesCatDropdown", "moviesCatSearch"},
        {"categories, anything else", Tab::Categories, {"moviesCatSearch", "grid"}, "moviesCatSearch", ""},
        {"continue: recent button", Tab::ContinueWatching, {"moviesRecentBtn", "grid"}, "moviesChip2", "moviesRecentBtn"},
        {"continue without button: grid", Tab::ContinueWatching, {"grid"}, "moviesChip2", "grid"},
        {"recently watched: recent button", Tab::RecentlyWatched, {"moviesRecentBtn"}, "moviesChip2", "moviesRecentBtn"},
        {"discover: smart search", Tab::Discover, {"moviesDiscoverChip", "grid"}, "moviesChip1", "moviesDiscoverChip"},
        {"discover without it: grid", Tab::Discover, {"grid"}, "moviesChip1", "grid"},
        {"discover without grid: nothing", Tab::Discover, {}, "moviesChip1", ""},
        {"shared with me: with-me half", Tab::SharedWithMe, {"moviesSharedWithMeHalf", "moviesSharedByMeHalf", "moviesManageShares"}, "moviesChip7", "moviesSharedWithMeHalf"},
        {"shared by me: by-me half", Tab::SharedWithMe, {"moviesSharedWithMeHalf", "moviesSharedByMeHalf", "moviesManageShares"}, "moviesChip7", "moviesSharedByMeHalf", true},
        {"shared without toggle: manage", Tab::SharedWithMe, {"moviesManageShares"}, "moviesChip7", "moviesManageShares"},
        {"favourites: group bar", Tab::Favourites, {"moviesGroupBar", "grid"}, "moviesChip4", "moviesGroupBar"},
        {"favourites without bar: grid", Tab::Favourites, {"grid"}, "moviesChip4", "grid"},
        {"open group: grid, not the bar", Tab::Favourites, {"moviesGroupBar", "grid"}, "moviesChip4", "grid", false, true},
        {"my list: grid", Tab::MyList, {"grid"}, "moviesChip3", "grid"},
        {"my list without grid: nothing", Tab::MyList, {}, "moviesChip3", ""},
        {"not a chip: nothing", Tab::MyList, {"grid"}, "moviesGroupBar", ""},
    };
    // A new controller for each row, so that nodes, an open group or a share direction from one
    // row cannot affect the next.
    for (const Case &row : cases) {
        VodTabController tab;
        attach(tab, 0, row.section);
        if (row.byMe)
            tab.setSharedDirection(true);
        if (row.groupOpen)
            tab.openGroup(QStringLiteral("g1"), QStringLiteral("Picks"));
        for (const QString &node : row.attached)
            tab.setAttached(node, true);
        EXPECT_EQ(tab.downTarget(row.focused), row.expected) << row.what;
    }
}

TEST_F(VodTab, DownGoesToTheProblemViewWhileThePlaylistIsUnusable)
{
    // Set before the tab is attached, so the tab meets an unusable playlist from the start.
    c().set(vodTabUnusable, true);
    VodTabController tab;
    attach(tab, 0, Tab::MyList);
    tab.selectSection(Tab::Categories);
    tab.setAttached(QStringLiteral("moviesExpired"), true);
    // A competitor for the key: in a usable playlist the sort stop would win from this chip, so
    // the result below shows that the problem view comes first.
    tab.setAttached(QStringLiteral("catalogSortStop"), true);
    EXPECT_TRUE(tab.showsProblem());
    EXPECT_EQ(tab.downTarget(QStringLiteral("moviesChip0")), QStringLiteral("moviesExpired"));
    // The group's content stays usable.
    tab.selectSection(Tab::Favourites);
    // The playlist is still marked unusable here, so the false below comes from the section and
    // its open group and not from a recovery.
    tab.openGroup(QStringLiteral("g1"), QStringLiteral("Picks"));
    EXPECT_FALSE(tab.showsProblem());
}

TEST_F(VodTab, UpFromTheFirstPosterRowByTabAndSection)
{
    struct Case
    {
        const char *what;
        int kind;
        int section;
        // Unlike in the Down table, the answer may be a node that is not listed here: chips are
        // named as targets without having been reported as attached.
        QStringList attached;
        QString expected;
        bool byMe = false;
        bool groupOpen = false;
    };
    // The two tabs differ for the same situation. With the recent button attached, Up from
    // Continue Watching leads to the chip in films and to the button in series.
    const QList<Case> cases{
        {"films continue: the chip", 0, Tab::ContinueWatching, {"moviesRecentBtn"}, "moviesChip2"},
        {"films recently watched: the continue chip", 0, Tab::RecentlyWatched, {"moviesRecentBtn"}, "moviesChip2"},
        {"series continue: the recent button", 1, Tab::ContinueWatching, {"seriesRecentBtn"}, "seriesRecentBtn"},
        {"series recently watched: the recent button", 1, Tab::RecentlyWatched, {"seriesRecentBtn"}, "seriesRecentBtn"},
        {"favourites: the group bar", 0, Tab::Favourites, {"moviesGroupBar"}, "moviesGroupBar"},
        {"favourites without bar: the chip", 0, Tab::Favourites, {}, "moviesChip4"},
        {"open group: its back button", 0, Tab::Favourites, {"moviesGroupBack", "moviesGroupBar"}, "moviesGroupBack", false, true},
        {"received shares: the shared chip", 1, Tab::SharedWithMe, {"seriesManageShares"}, "seriesChip7"},
        {"sent shares: manage shares", 0, Tab::SharedWithMe, {"moviesManageShares"}, "moviesManageShares", true},
        {"my list: the chip", 0, Tab::MyList, {}, "moviesChip3"},
    };
    for (const Case &row : cases) {
        VodTabController tab;
        attach(tab, row.kind, row.section);
        if (row.byMe)
            tab.setSharedDirection(true);
        if (row.groupOpen)
            tab.openGroup(QStringLiteral("g1"), QStringLiteral("Picks"));
        for (const QString &node : row.attached)
            tab.setAttached(node, true);
        EXPECT_EQ(tab.gridUpTarget(), row.expected) << row.what;
    }
    VodTabController tab;
    attach(tab, 0, Tab::MyList);
    tab.selectSection(Tab::RecentlyWatched);
    // Recently Watched has no chip of its own here: Up goes to chip 2, the one of Continue
    // Watching.
    EXPECT_EQ(tab.contentUpChip(), QStringLiteral("moviesChip2"));
    EXPECT_EQ(tab.headerPairIndex(), 0) << "the dropdown shows Categories for Recently Watched";
}

TEST_F(VodTab, TheCurrentSortPickedTwiceRestoresTheOrder)
{
    addPanel();
    waitForRepo();
    VodTabController tab;
    attach(tab);
    // All 40 films have to be there before the order is noted, or `first` would describe a partial
    // list.
    ASSERT_TRUE(waitUntil([&] { return !tab.itemsLoading() && tab.sortedMovies().size() == 40; }));
    auto ids = [&] {
        QStringList out;
        for (const Movie &m : tab.sortedMovies())
            out.append(m.streamId());
        return out;
    };
    // A tab starts on recentlyAdded, so this first pick is a change of sort and leaves reverse
    // off. Picking the same sort again is what toggles it.
    tab.pickSort(int(CatalogSort::titleAZ));
    const QStringList first = ids();
    EXPECT_FALSE(tab.reverse());
    tab.pickSort(int(CatalogSort::titleAZ));
    EXPECT_TRUE(tab.reverse());
    QStringList reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    // The exact mirror image is required, so films that compare equal have to swap places too.
    EXPECT_EQ(ids(), reversed);
    tab.pickSort(int(CatalogSort::titleAZ));
    EXPECT_FALSE(tab.reverse());
    EXPECT_EQ(ids(), first);

    // Turns reverse on again, so that the change to year has something to reset.
    tab.pickSort(int(CatalogSort::titleAZ));
    tab.pickSort(int(CatalogSort::year));
    EXPECT_EQ(tab.sort(), CatalogSort::year);
    EXPECT_FALSE(tab.reverse()) << "another sort starts not reversed";
    settleItems(tab);
}

TEST_F(VodTab, AGroupDeletedElsewhereResetsToAllCategories)
{
    addPanel();
    waitForRepo();
    const auto groups = c().read(mediaGroupsRepositoryProvider);
    const QString id = runTask(groups->createGroup(QStringLiteral("movie"), QStringLiteral("Picks")));
    VodTabController tab;
    attach(tab);
    // The group has to be in the provider's list before it is picked, since a picked group that
    // drops out of that list is what resets the tab further down.
    ASSERT_TRUE(waitUntil([&] {
        const auto v = c().read(mediaGroupsProvider(QStringLiteral("movie")));
        return v.valueOrNull() && v.valueOrNull()->size() == 1;
    }));
    // groupSelId() gives the form in which a group is held as the selected category, so groups and
    // plain categories share the one categoryId().
    tab.selectCategory(groupSelId(id));
    EXPECT_EQ(tab.categoryId(), std::optional<QString>(groupSelId(id)));
    // Switching section keeps it.
    tab.selectSection(Tab::MyList);
    tab.selectSection(Tab::Categories);
    EXPECT_EQ(tab.categoryIdText(), groupSelId(id));

    // Deleted through the repository and not through the tab, so the tab has to notice the change
    // by itself.
    runTask(groups->deleteGroup(id));
    EXPECT_TRUE(waitUntil([&] { return !tab.categoryId(); }));
    settleItems(tab);
}

// The category picker of either tab offers "Edit groups" right after the tab's own groups (none
// needed), and it opens the groups page of the tab's kind; a text typed in the picker hides it.
TEST_F(VodTab, EditGroupsFollowsTheGroupsAndOpensThePageOfTheTabsKind)
{
    struct Case
    {
        const char *what;
        int kind;
        QString contentType;
        bool withGroup;
        QString pickerText;
        // Compared as a prefix: whatever rows come after these are not checked.
        QStringList leadingRows;
    };
    const QList<Case> cases{
        {"films with a group", 0, "movie", true, "", {"all", "cinema", "group", "manageGroups"}},
        {"films without groups", 0, "movie", false, "", {"all", "cinema", "manageGroups"}},
        {"series with a group", 1, "series", true, "", {"all", "group", "manageGroups"}},
        {"series without groups", 1, "series", false, "", {"all", "manageGroups"}},
        {"films while the picker filters", 0, "movie", true, "all", {"all"}},
    };
    addPanel();
    waitForRepo();
    const auto groups = c().read(mediaGroupsRepositoryProvider);
    Navigator nav;
    // pickRow() is handed no navigator, so this one is made the root for the action to find. It is
    // taken out of that role at the end of the test.
    nav.setRoot(true);
    // Makes the depth 1, so that depth 2 after a pick means one page was opened. Each row that
    // opens the page pops back to this.
    nav.push(QStringLiteral("tabs"));
    const QVariant groupsPage(QUrl(QStringLiteral("qrc:/qt/qml/ZelvoView/MediaGroupsManageScreen.qml")));
    const auto kinds = [](const QVariantList &rows) {
        QStringList out;
        for (const QVariant &r : rows)
            out.append(r.toMap().value(QStringLiteral("kind")).toString());
        return out;
    };
    // One tab of each kind for all of its rows, as the shell keeps them.
    std::map<int, std::unique_ptr<VodTabController>> tabs;
    for (const Case &row : cases) {
        // Created and deleted within the row, because the tab and the database outlive it.
        const QString groupId = row.withGroup ? runTask(groups->createGroup(row.contentType, QStringLiteral("Picks"))) : QString();
        std::unique_ptr<VodTabController> &made = tabs[row.kind];
        if (!made) {
            made = std::make_unique<VodTabController>();
            attach(*made, row.kind);
        }
        VodTabController &tab = *made;
        ASSERT_TRUE(waitUntil([&] {
            // Asks for the unfiltered rows even when the case has a picker text, since a group
            // named "Picks" would not show up under "all". It also waits for the group of an
            // earlier row to disappear, as exactly 1 or 0 is required.
            return !tab.categoriesLoading() && kinds(tab.grid()->pickerRows(QString())).count(QStringLiteral("group")) == (row.withGroup ? 1 : 0);
        })) << row.what;
        const QVariantList rows = tab.grid()->pickerRows(row.pickerText);
        EXPECT_EQ(kinds(rows).mid(0, row.leadingRows.size()).join(u','), row.leadingRows.join(u',')) << row.what;
        // indexOf() gives -1 for an absent row, and the block that picks it is skipped then.
        const qsizetype at = kinds(rows).indexOf(QStringLiteral("manageGroups"));
        EXPECT_EQ(at >= 0, row.pickerText.isEmpty()) << row.what;
        if (at >= 0) {
            const QVariantMap manage = rows.at(at).toMap();
            EXPECT_EQ(manage.value(QStringLiteral("label")).toString(), QStringLiteral("Edit groups")) << row.what;
            EXPECT_FALSE(manage.value(QStringLiteral("selected")).toBool()) << row.what;
            // The row goes back as the picker delivered it, so its map has to carry all that the
            // pick needs.
            tab.grid()->pickRow(manage);
            ASSERT_TRUE(waitUntil([&] { return nav.depth() == 2; })) << row.what;
            EXPECT_EQ(nav.currentRoute()->page(), groupsPage) << row.what;
            EXPECT_EQ(nav.currentRoute()->properties().value(QStringLiteral("kind")).toString(), row.contentType) << row.what;
            EXPECT_FALSE(tab.categoryId()) << row.what << ": the pick selects nothing";
            nav.pop();
        }
        if (row.withGroup)
            runTask(groups->deleteGroup(groupId));
    }
    for (auto &[kind, tab] : tabs)
        settleItems(*tab);
    nav.setRoot(false);
}

TEST_F(VodTab, ASearchTypedBeforeLeavingIsGoneOnReturn)
{
    // The search is cleared by the change from active to inactive, so the tab has to be active
    // first.
    c().set(moviesTabActiveProvider, true);
    {
        // This controller ends with the block while the container lives on, so the second tab
        // would show any search the scope had kept.
        VodTabController tab;
        attach(tab, 0, Tab::MyList);
        tab.selectCategory(QStringLiteral("101"));
        tab.setQuery(QStringLiteral("matrix"));
        EXPECT_EQ(tab.query(), QStringLiteral("matrix"));
        const int token = tab.searchResetToken();
        c().set(moviesTabActiveProvider, false);
        spin(10);
        // Compared with the value noted before: what counts is that leaving raises it by exactly
        // one.
        EXPECT_EQ(tab.searchResetToken(), token + 1);
        // The text is held in the scope's provider as well as shown by the tab, so clearing only
        // the controller would bring it back on return.
        EXPECT_EQ(c().read(movieTabQueryProvider), QString());
    }
    c().set(moviesTabActiveProvider, true);
    VodTabController back;
    attach(back);
    EXPECT_EQ(back.query(), QString());
    EXPECT_FALSE(back.categoryId());
    EXPECT_EQ(back.section(), int(Tab::Categories));
    EXPECT_EQ(back.sort(), CatalogSort::recentlyAdded);
}

TEST_F(VodTab, WithoutAPlaylistTheTabSaysNoMoviesYet)
{
    VodTabController tab;
    attach(tab, 0, Tab::MyList);
    // The empty texts are checked only once the repository has settled as none; with no addPanel()
    // there is nothing for it to find.
    EXPECT_TRUE(waitUntil([&] { return tab.repoState() == QLatin1String("none"); }));
    EXPECT_EQ(tab.emptyTabTitle(), QStringLiteral("No movies yet"));
    EXPECT_EQ(tab.emptyTabMessage(), QStringLiteral("Add an Xtream playlist to browse movies."));
}

TEST_F(VodTab, NoMoviesYetOnlyOnceTheRepositoryHasLoadedAsNone)
{
    // waitForRepo() is not called after this, so the tab is attached while the repository is still
    // loading and that state can be observed.
    addPanel();
    VodTabController tab;
    attach(tab, 0, Tab::MyList);
    // The first state is noted by hand, because no signal reports what was already true before the
    // connection.
    QStringList seen{tab.repoState()};
    QObject::connect(&tab, &VodTabController::stateChanged, [&] {
        // Records each change of state, so a brief "none" between loading and ready is caught,
        // which a look at the final state would miss.
        if (seen.last() != tab.repoState())
            seen.append(tab.repoState());
    });
    EXPECT_TRUE(waitUntil([&] { return tab.repoState() == QLatin1String("ready"); }));
    EXPECT_EQ(seen.first(), QStringLiteral("loading")) << "while loading the sections are built";
    EXPECT_FALSE(seen.contains(QStringLiteral("none"))) << seen.join(u',').toStdString();
}

TEST_F(VodTab, OnlyATvAsksForTheFirstChip)
{
    for (const bool tv : {false, true}) {
        // The first round leaves the tab active. Without this reset, setting it to true below
        // would be no change in the second round and one request would be missing.
        c().set(moviesTabActiveProvider, false);
        VodTabController tab;
        tab.setTvMode(tv);
        // Connected before attach(), because the first of the three requests comes from there.
        QSignalSpy asked(&tab, &VodTabController::focusFirstChipRequested);
        attach(tab, 0, Tab::MyList);
        c().set(moviesTabActiveProvider, true);
        // The number works as a pulse: raising it is the event, its value does not matter.
        c().update(navDownToContentPulseProvider, [](int n) { return n + 1; });
        spin(10);
        // On creation, on becoming the shown tab, and on the shell's Down from its bar.
        EXPECT_EQ(asked.size(), tv ? 3 : 0) << "tv " << tv;
    }
}

// Three watched films, one of them without a playlist, all selected in Continue Watching.
class VodTabBulk : public VodTab
{
protected:
    void SetUp() override
    {
        VodTab::SetUp();
        addPanel();
        waitForRepo();
        watchedFilm(QStringLiteral("p"), QStringLiteral("11"), base);
        watchedFilm(QString(), QStringLiteral("12"), base - 1000);
        watchedFilm(QStringLiteral("p"), QStringLiteral("13"), base - 2000);
        // Completed, so Continue Watching leaves it out and shows three tiles, while Recently
        // Watched and historyIds() include it. The times fall by 1000 ms from film to film, which
        // fixes the order as 11, 12, 13, 14, latest first.
        watchedFilm(QStringLiteral("p"), QStringLiteral("14"), base - 3000, true);
    }
    void selectAllIn(VodTabController &tab, int section, qsizetype count)
    {
        attach(tab, 0, section);
        // The keys to select are taken from the tiles, so the tiles have to be loaded first.
        // `count` is the number expected in `section`.
        ASSERT_TRUE(tilesSettle(tab, count));
        tab.toggleSelecting();
        for (const QVariant &tile : tab.tiles())
            tab.toggleKey(tile.toMap().value(QStringLiteral("key")).toString());
    }
    static constexpr qint64 base = 1'700'000'000'000;
};

TEST_F(VodTabBulk, AddingThreeFilmsWritesTheTwoWithAPlaylist)
{
    VodTabController tab;
    selectAllIn(tab, Tab::ContinueWatching, 3);
    // Film 12 counts as selected although it has no playlist. It is left out only when the
    // favourites are written, which is why the notice says 2 and not 3.
    ASSERT_EQ(tab.selectedCount(), 3);
    QSignalSpy notices(&tab, &VodTabController::notice);

    // The second argument is the stored content type to write, the third the key of the text that
    // reports the number.
    runTask(tab.addAll(Tab::ContinueWatching, QStringLiteral("movie"), QStringLiteral("select_added_fav_n")));

    EXPECT_EQ(favouriteRows(QStringLiteral("movie")), (QStringList{"p|11|mkv", "p|13|mkv"}));
    EXPECT_TRUE(favouriteRows(QStringLiteral("watchlist_movie")).isEmpty());
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().first().toString(), QStringLiteral("Added 2 to favourites"));
    EXPECT_FALSE(tab.busy());
    // A complete run ends selection mode and clears the marks; a run that fails keeps both.
    EXPECT_FALSE(tab.selecting());
    EXPECT_EQ(tab.selectedCount(), 0);
}

TEST_F(VodTabBulk, NothingSelectedDoesNothing)
{
    VodTabController tab;
    attach(tab, 0, Tab::ContinueWatching);
    ASSERT_TRUE(tilesSettle(tab, 3));
    QSignalSpy notices(&tab, &VodTabController::notice);
    // With nothing selected both calls finish silently: there is no "Added 0" or "Removed 0"
    // notice.
    runTask(tab.addAll(Tab::ContinueWatching, QStringLiteral("watchlist_movie"), QStringLiteral("select_added_list_n")));
    runTask(tab.removeAll(Tab::ContinueWatching));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(favouriteRows(QStringLiteral("watchlist_movie")).isEmpty());
    // Four, because the completed film is in the history too, although the section shows three
    // tiles.
    EXPECT_EQ(historyIds().size(), 4);
}

TEST_F(VodTabBulk, RemovingTwoDeletesTheirHistoryAndReloadsBothLists)
{
    VodTabController tab;
    // Both sections are loaded once before the removal, so the shorter lists afterwards come from
    // a reload and not from a first load.
    attach(tab, 0, Tab::RecentlyWatched);
    // The active playlist's films only: the one without a playlist is not listed here.
    ASSERT_TRUE(tilesSettle(tab, 3));
    EXPECT_EQ(tileTitles(tab), (QStringList{"Film 11", "Film 13", "Film 14"}));
    tab.selectSection(Tab::ContinueWatching);
    ASSERT_TRUE(tilesSettle(tab, 3));
    tab.toggleSelecting();
    tab.toggleKey(QStringLiteral("p|11"));
    // The playlist part of this key is empty. A film without a playlist can be removed from the
    // history even though it cannot become a favourite.
    tab.toggleKey(QStringLiteral("|12"));
    QSignalSpy notices(&tab, &VodTabController::notice);

    runTask(tab.removeAll(Tab::ContinueWatching));

    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().first().toString(), QStringLiteral("Removed 2"));
    EXPECT_EQ(historyIds(), (QStringList{"p|13", "p|14"}));
    // Of the three tiles only film 13 is left. Recently Watched goes from 3 to 2, because film 12
    // was not listed there and only film 11 drops out.
    EXPECT_TRUE(tilesSettle(tab, 1));
    tab.selectSection(Tab::RecentlyWatched);
    EXPECT_TRUE(tilesSettle(tab, 2)) << "the recently watched list was reloaded too";
    EXPECT_EQ(tileTitles(tab), (QStringList{"Film 13", "Film 14"}));
}

TEST_F(VodTabBulk, OneFilmInBothListsHasOneKey)
{
    VodTabController tab;
    attach(tab, 0, Tab::ContinueWatching);
    ASSERT_TRUE(tilesSettle(tab, 3));
    tab.toggleSelecting();
    // The first tile is film 11, the latest one. Its key holds playlist and content but no
    // section, which is why the mark appears in the other list too.
    tab.toggleKey(tab.tiles().first().toMap().value(QStringLiteral("key")).toString());
    tab.selectSection(Tab::RecentlyWatched);
    ASSERT_TRUE(tilesSettle(tab, 3));
    EXPECT_TRUE(tab.selecting()) << "switching section keeps selection mode";
    const QVariantMap first = tab.tiles().first().toMap();
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("Film 11"));
    EXPECT_TRUE(first.value(QStringLiteral("selected")).toBool());
    EXPECT_FALSE(tab.tiles().at(1).toMap().value(QStringLiteral("selected")).toBool());
}

TEST_F(VodTabBulk, AWriteFailingPartWayKeepsWhatWasDoneAndTheSelection)
{
    // The database refuses the second film's row.
    runTask(db().run([](SqlConnection &conn) {
        // The failure arises in the database during the run itself: film 11 is written, film 12 is
        // passed over for lack of a playlist, and film 13 is refused.
        conn.execute(QStringLiteral("CREATE TRIGGER refuse_13 BEFORE INSERT ON favourites WHEN NEW.content_id = '13' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    VodTabController tab;
    selectAllIn(tab, Tab::ContinueWatching, 3);
    QSignalSpy notices(&tab, &VodTabController::notice);

    runTask(tab.addAll(Tab::ContinueWatching, QStringLiteral("movie"), QStringLiteral("select_added_fav_n")));

    // No transaction spans the whole selection, so the row written before the failure stays.
    EXPECT_EQ(favouriteRows(QStringLiteral("movie")), (QStringList{"p|11|mkv"}));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices.first().first().toString(), QStringLiteral("Something went wrong"));
    EXPECT_FALSE(tab.busy());
    // Selection mode and all three marks survive the failure, film 11 among them although it was
    // already written.
    EXPECT_TRUE(tab.selecting());
    EXPECT_EQ(tab.selectedCount(), 3) << "kept for another try";
}

// Shares of the stand-in inbox put in by the test.
class VodTabShares : public VodTab
{
protected:
    void SetUp() override
    {
        SharedItem share;
        share.id = 1;
        share.kind = QStringLiteral("movie");
        share.refId = QStringLiteral("200001");
        share.title = QStringLiteral("Shared film");
        // The name contains a placeholder of its own. If the finished text went through
        // substitution again, the "%s" that belongs to the name would be changed.
        share.fromName = QStringLiteral("%s x");
        SentShare sent;
        sent.kind = QStringLiteral("movie");
        sent.title = QStringLiteral("Sent film");
        sent.toName = QStringLiteral("Ann %s");
        // Assigned before VodTab::SetUp() runs at the end, so that the shares are already in the
        // scope's overrides.
        m_overrides = {
            sharedMoviesProvider.overrideWith([share](Ref) -> QCoro::Task<QList<SharedItem>> { co_return QList<SharedItem>{share}; }),
            sentMoviesProvider.overrideWith([sent](Ref) -> QCoro::Task<QList<SentShare>> { co_return QList<SentShare>{sent}; }),
            newSharesOfKindProvider.overrideWith([share](Ref, QString kind) -> QCoro::Task<QList<SharedItem>> {
                co_return kind == QLatin1String("movie") ? QList<SharedItem>{share} : QList<SharedItem>{};
            }),
            newSharesPopupProvider.overrideWithValue(NewSharesPresenter(
                [this](QObject *, QString, QList<SharedItem>) -> QCoro::Task<void> {
                    // Stands in for showing the popup: it counts the call and then stays
                    // suspended, which keeps the popup open for the tab until a test opens
                    // m_closed.
                    ++m_popups;
                    // This copy lives in the coroutine across the wait and shares its state with
                    // m_closed, so opening the member in the test releases it.
                    const ReadyLatch closed = m_closed;
                    auto waiting = closed.wait();
                    co_await std::move(waiting);
                })),
        };
        VodTab::SetUp();
    }

    int m_popups = 0;
    ReadyLatch m_closed;
};

TEST_F(VodTabShares, SenderAndRecipientNamesAreInsertedOnce)
{
    VodTabController tab;
    attach(tab, 0, Tab::MyList);
    tab.selectSection(Tab::SharedWithMe);
    ASSERT_TRUE(tilesSettle(tab, 1));
    EXPECT_EQ(tab.tiles().first().toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("From %s x"));
    EXPECT_TRUE(tab.showsManageShares());
    // Switches from received to sent shares, whose subtitle names the recipient where the other
    // names the sender.
    tab.setSharedDirection(true);
    ASSERT_TRUE(tilesSettle(tab, 1));
    EXPECT_EQ(tab.tiles().first().toMap().value(QStringLiteral("subtitle")).toString(), QStringLiteral("To Ann %s"));
}

TEST_F(VodTabShares, TheSeriesReceivedViewHasNoManageShares)
{
    VodTabController tab;
    attach(tab, 1, Tab::MyList);
    tab.selectSection(Tab::SharedWithMe);
    // Films show the button in the received view as well, as the test before this one expects; in
    // series it belongs to the sent view alone. The halves of the toggle remain reachable by Down.
    EXPECT_FALSE(tab.showsManageShares());
    tab.setAttached(QStringLiteral("seriesSharedWithMeHalf"), true);
    EXPECT_EQ(tab.downTarget(QStringLiteral("seriesChip7")), QStringLiteral("seriesSharedWithMeHalf"));
    EXPECT_EQ(tab.gridUpTarget(), QStringLiteral("seriesChip7"));
    tab.setSharedDirection(true);
    EXPECT_TRUE(tab.showsManageShares()) << "the sent view has it in both tabs";
}

TEST_F(VodTabShares, TwoQuickSelectionsOpenOnePopupAndTheToggleNone)
{
    VodTabController tab;
    attach(tab, 0, Tab::MyList);
    tab.selectSection(Tab::SharedWithMe);
    // Comes with no turn of the event loop after the first call, so the tab has to fold the two
    // requests into one before any popup reports itself open.
    tab.selectSection(Tab::SharedWithMe);
    ASSERT_TRUE(waitUntil([&] { return tab.newSharesPopupOpen(); }));
    // Gives a second popup time to appear before the count is checked.
    spin(50);
    EXPECT_EQ(m_popups, 1);
    // Lets the suspended presenter finish, which is what the tab takes as the popup being closed.
    m_closed.open();
    ASSERT_TRUE(waitUntil([&] { return !tab.newSharesPopupOpen(); }));
    tab.setSharedDirection(true);
    // Enters the received view again, this time through the toggle and not through
    // selectSection(), which is the call that ran the popup above.
    tab.setSharedDirection(false);
    spin(50);
    EXPECT_EQ(m_popups, 1) << "the toggle does not run the popup";
}

} // namespace
} // namespace zv::test
