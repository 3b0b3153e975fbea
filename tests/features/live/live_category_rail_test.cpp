/*
 * Checks the live rail, the chip strip and the category picker in two layers. The first calls
 * plain functions: a LiveRailSource goes in, a list of rows comes out, and the row keys are
 * compared as ordered string lists, mostly from tables of named cases. The second attaches
 * CategoryRailState and CategoryChipStripState to the fixture's container, changes favourites,
 * groups, pins or hidden sets through it, and waits until the rows follow. Row numbers there are
 * looked up by key at the moment of use, because rows shift as data arrives. An empty optional
 * count means "not known", which differs from 0.
 */
#include "state/live/live_lists_fixture.h"

#include "data/repositories/favourites_repository.h"
#include "data/repositories/media_groups_repository.h"
#include "features/live/live_category_rail.h"
#include "features/live/live_chip_strip.h"
#include "state/live/live_signals.h"
#include "state/live/media_groups_state.h"

#include <QSignalSpy>

namespace zv::test {
namespace {

// The third field stays unset; the rows checked here are told apart by id and name.
Category railCategory(const QString &id, const QString &name)
{
    return Category(CategoryFields{id, name, std::nullopt});
}

MediaGroup railGroup(const QString &id, const QString &name)
{
    MediaGroup g;
    g.id = id;
    g.name = name;
    g.contentType = QStringLiteral("channel");
    return g;
}

// Order and duplicates are kept, so comparing two results checks the sequence of rows as well as
// their presence. indexOf on the result turns a key into a row number, or -1 when the key is not
// listed.
QStringList keysOf(const QList<LiveRailEntry> &entries)
{
    QStringList keys;
    for (const LiveRailEntry &e : entries)
        keys.append(e.key);
    return keys;
}

// The pointer leads into `entries` and is good only as long as that list lives. A temporary list
// may be passed when the pointer is used up within the same full expression, as the statistics
// test does.
const LiveRailEntry *railRow(const QList<LiveRailEntry> &entries, const QString &key)
{
    for (const LiveRailEntry &e : entries) {
        if (e.key == key)
            return &e;
    }
    return nullptr;
}

// The order matters beyond equality: the cases below cut this list with mid(3) to slip group rows
// in after rail:favourites. A fixed row added before rail:catchup would move that cut.
const QStringList kFixedKeys{"rail:guide", "rail:recent", "rail:favourites", "rail:catchup", "rail:all", "rail:showhide",
                             "rail:divider:fixed"};

// The shared starting point. The pin's name contains "News" too, so one query can match a pin and
// a category together, while "sport" matches a category alone. The group g1 is in the source but
// gets no row until the selection opens the groups.
LiveRailSource newsAndSports()
{
    LiveRailSource s;
    s.categories = {railCategory("10", "News"), railCategory("20", "Sports")};
    s.pins = {PinnedCategory{"q", "5", "World News"}};
    s.groups = {railGroup("g1", "Kids")};
    return s;
}

TEST(LiveRailEntries, RowsFollowTheQuerySelectionAndLists)
{
    struct Case
    {
        const char *name;
        // Edits a fresh copy of newsAndSports() before the rows are built, so a case states just
        // its difference from the base.
        std::function<void(LiveRailSource &)> change;
        QStringList keys;
    };
    // The rows after the fixed block when a pin is shown. The second divider stands between pins
    // and categories and disappears along with the last pin.
    const QStringList pinsAndCategories{"rail:pin:q:5", "rail:divider:pins", "rail:c:10", "rail:c:20"};
    const QList<Case> cases{
        {"no query: everything", [](LiveRailSource &) {}, kFixedKeys + pinsAndCategories},
        {"a query of spaces is no query", [](LiveRailSource &s) { s.query = liveRailQuery("   "); }, kFixedKeys + pinsAndCategories},
        {"news: the pin, a divider and News", [](LiveRailSource &s) { s.query = liveRailQuery(" NeWs "); },
         {"rail:pin:q:5", "rail:divider:pins", "rail:c:10"}},
        {"a query no pin matches leaves out the second divider", [](LiveRailSource &s) { s.query = liveRailQuery("sport"); },
         {"rail:c:20"}},
        {"favourites selected: the groups under it",
         [](LiveRailSource &s) { s.selection = QStringLiteral("__favourites__"); },
         QStringList{"rail:guide", "rail:recent", "rail:favourites", "rail:g:g1"} + kFixedKeys.mid(3) + pinsAndCategories},
        {"a group selected keeps the groups", [](LiveRailSource &s) { s.selection = groupSelId("g1"); },
         QStringList{"rail:guide", "rail:recent", "rail:favourites", "rail:g:g1"} + kFixedKeys.mid(3) + pinsAndCategories},
        {"a category selected hides the groups", [](LiveRailSource &s) { s.selection = QStringLiteral("10"); },
         kFixedKeys + pinsAndCategories},
        {"no categories: no show/hide row",
         [](LiveRailSource &s) {
             // The pins go as well, so that the second divider does not appear. The divider after
             // the fixed rows stays even though nothing follows it.
             s.categories.clear();
             s.pins.clear();
         },
         {"rail:guide", "rail:recent", "rail:favourites", "rail:catchup", "rail:all", "rail:divider:fixed"}},
        {"a category listed twice keeps two rows",
         [](LiveRailSource &s) {
             // Leaves News, Sports, News. The first News keeps the plain key rail:c:10 and the
             // repeat becomes rail:c:10#1, so keys stay unique and can identify a row when the
             // model is updated.
             s.pins.clear();
             s.categories.append(railCategory("10", "News"));
         },
         kFixedKeys + QStringList{"rail:c:10", "rail:c:20", "rail:c:10#1"}},
    };
    for (const Case &c : cases) {
        // Built anew in each round; a change made by one case would otherwise leak into the next.
        LiveRailSource source = newsAndSports();
        c.change(source);
        EXPECT_EQ(keysOf(buildLiveRailEntries(source)), c.keys) << c.name;
    }
}

// Looks at the contents of rows rather than their order: what a choice passes on, which counts and
// marks a row shows, and what its second gesture does.
TEST(LiveRailEntries, RowsCarryWhatTheirSelectPassesAndTheirMoreGesture)
{
    LiveRailSource source = newsAndSports();
    // A selected group is what brings the group rows into the list, so without this line there
    // would be no rail:g:g1 to look at.
    source.selection = groupSelId("g1");
    source.groupCounts = {{"g1", 4}};
    source.favouritesCount = 7;
    const QList<LiveRailEntry> rows = buildLiveRailEntries(source);

    const LiveRailEntry *group = railRow(rows, "rail:g:g1");
    // Stops the test here if the row is missing, since the lines below dereference the pointer.
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->selected);
    EXPECT_TRUE(group->indented);
    EXPECT_EQ(group->count, 4);
    // A group's selection id is its own id behind the prefix __group__, the form groupSelId
    // produced above. The prefix keeps it apart from category ids, which are passed bare.
    EXPECT_EQ(group->selectionId, QStringLiteral("__group__g1"));
    EXPECT_EQ(group->label, QStringLiteral("Kids"));
    EXPECT_EQ(railRow(rows, "rail:favourites")->count, 7);
    // Something else is selected, so the All row must not light up; it does so further down, once
    // the selection is reset.
    EXPECT_FALSE(railRow(rows, "rail:all")->selected);

    const LiveRailEntry *pin = railRow(rows, "rail:pin:q:5");
    EXPECT_EQ(pin->more, LiveRailEntry::More::unpin);
    // The selection id of a pin carries playlist and category, here q and 5, because the category
    // id alone would not say which playlist it belongs to.
    EXPECT_EQ(pin->selectionId, QStringLiteral("pin:q:5"));
    EXPECT_EQ(pin->label, QStringLiteral("World News"));
    EXPECT_EQ(railRow(rows, "rail:c:10")->more, LiveRailEntry::More::categoryMenu);
    // The divider is left out of this list; these are the fixed rows a user can act on, and the
    // second gesture does nothing on them.
    for (const char *fixed : {"rail:guide", "rail:recent", "rail:favourites", "rail:catchup", "rail:all", "rail:showhide"})
        EXPECT_EQ(railRow(rows, fixed)->more, LiveRailEntry::More::none) << fixed;
    EXPECT_EQ(railRow(rows, "rail:guide")->action, LiveRailEntry::Action::guide);
    EXPECT_EQ(railRow(rows, "rail:showhide")->action, LiveRailEntry::Action::showHide);
    // No node at all for show/hide, against a node with the empty id for All in the next line. The
    // optional keeps these two apart, so an empty string must not be treated as "no node".
    EXPECT_FALSE(railRow(rows, "rail:showhide")->nodeId);
    EXPECT_EQ(railRow(rows, "rail:all")->nodeId, QString());
    EXPECT_EQ(railRow(rows, "rail:recent")->label, QStringLiteral("Recently Watched"));

    // No selection counts as All. The guide mark is independent of the selection, which is why two
    // rows end up selected at the same time.
    source.selection.reset();
    source.guideActive = true;
    const QList<LiveRailEntry> all = buildLiveRailEntries(source);
    EXPECT_TRUE(railRow(all, "rail:all")->selected);
    EXPECT_TRUE(railRow(all, "rail:guide")->selected);
}

// Two counts from the same statistics: the total less the hidden categories for All, and the plain
// number of its own for a category row.
TEST(LiveRailCounts, AllAndCategoriesComeFromTheStatistics)
{
    struct Case
    {
        const char *name;
        std::optional<LiveRailStats> stats;
        QSet<QString> hidden;
        std::optional<int> all;
        std::optional<int> news;
    };
    // Third case: 50 less the 5 of hidden category 30 gives 45. Last case: 8 + 7 = 15 is more than
    // the total of 10, so the result stops at 0 instead of going to -5. News is 0 there, not
    // unknown, because statistics exist but have no entry for category 10.
    const QList<Case> cases{
        {"no stats: no counts", std::nullopt, {"10"}, std::nullopt, std::nullopt},
        {"the total", LiveRailStats{50, {{"10", 20}}}, {}, 50, 20},
        {"hidden categories are taken off", LiveRailStats{50, {{"10", 20}, {"30", 5}}}, {"30"}, 45, 20},
        {"a hidden category the stats lack takes nothing", LiveRailStats{50, {{"10", 20}}}, {"99"}, 50, 20},
        {"more hidden than the total shows 0", LiveRailStats{10, {{"30", 8}, {"40", 7}}}, {"30", "40"}, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(liveRailAllCount(c.stats, c.hidden), c.all) << c.name;
        LiveRailSource source = newsAndSports();
        source.stats = c.stats;
        EXPECT_EQ(railRow(buildLiveRailEntries(source), "rail:c:10")->count, c.news) << c.name;
    }
}

// Hiding is kept per playlist, so the same channel or category id can be hidden on one playlist
// and count on another.
TEST(LiveRailCounts, FavouritesLeaveOutWhatTheirOwnPlaylistHides)
{
    const auto favourite = [](QString id, QString playlist, std::optional<QString> category) {
        Favourite f;
        f.contentType = QStringLiteral("channel");
        f.contentId = std::move(id);
        f.playlistId = std::move(playlist);
        f.categoryId = std::move(category);
        return f;
    };
    // With the sets below, 1 on p falls to the hidden channel and 1 on q to the hidden category
    // 10. What counts is 2 on p and 3 on q, the latter having no category that could be hidden: 2
    // in all.
    const QList<Favourite> rows{favourite("1", "p", "10"), favourite("2", "p", "20"), favourite("1", "q", "10"),
                                favourite("3", "q", std::nullopt)};
    HiddenByPlaylist channels;
    channels.byPlaylist.insert("p", {"1"});
    HiddenByPlaylist categories;
    categories.byPlaylist.insert("q", {"10"});
    // Channel 1 is hidden on p only; category 10 only on q.
    EXPECT_EQ(liveRailFavouritesCount(rows, channels, categories), 2);
    // Nothing hidden, so the four rows count in full, including channel 1 twice, as it is a
    // favourite on two playlists.
    EXPECT_EQ(liveRailFavouritesCount(rows, {}, {}), 4);
    // Favourites that are not loaded give an unknown count. A 0 here would claim that there are
    // none.
    EXPECT_EQ(liveRailFavouritesCount(std::nullopt, channels, categories), std::nullopt);
    HiddenByPlaylist fallback;
    // No playlist has a set of its own now, so p and q both use this one: 2 on p and 3 on q drop
    // out, and channel 1 stays on both.
    fallback.fallback = {"2", "3"};
    EXPECT_EQ(liveRailFavouritesCount(rows, fallback, {}), 2) << "a playlist without its own set uses the fallback";
}

// A pin needs a known playlist, must not be hidden there, and must pass the adult setting by its
// name. The pins that remain keep their stored order.
TEST(LiveRailPins, ShownOnlyForKnownPlaylistsAndNotHiddenThere)
{
    const PinnedCategory news{"p", "10", "World News"};
    const PinnedCategory adult{"p", "11", "Adult Movies"};
    // A pin without a name has nothing for the adult check to match, so it stays in the list under
    // either setting.
    const PinnedCategory unnamed{"p", "12", ""};
    const PinnedCategory gone{"x", "13", "Sport"};
    const PinnedCategory hiddenOnQ{"q", "14", "Films"};
    const PinnedCategory noCategory{"q", "", "Everything"};
    const QList<PinnedCategory> pins{news, adult, unnamed, gone, hiddenOnQ, noCategory};
    HiddenByPlaylist hidden;
    // The empty id is put in the hidden set on purpose: the pin without a category is expected in
    // the results nevertheless, so an empty category id must not count as hidden.
    hidden.byPlaylist.insert("q", {"14", ""});
    hidden.fallback = {"10"};

    // `playlists` holds the known playlist ids. The pin on x shows up just in the case that lists
    // x, so a pin whose playlist is absent is skipped rather than given up.
    struct Case
    {
        const char *name;
        QSet<QString> playlists;
        AdultVisibility visibility;
        QList<PinnedCategory> shown;
    };
    // p has no set of its own, so the fallback hides 10 there.
    const QList<Case> cases{
        {"adult hidden", {"p", "q"}, AdultVisibility::hidden, {unnamed, noCategory}},
        {"adult visible", {"p", "q"}, AdultVisibility::visible, {adult, unnamed, noCategory}},
        {"the playlist comes back", {"p", "q", "x"}, AdultVisibility::hidden, {unnamed, gone, noCategory}},
        {"no playlists", {}, AdultVisibility::visible, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pinnedRailRows(pins, c.playlists, c.visibility, hidden), c.shown) << c.name;
}

// Restoring tries the selected row first, then All. If neither is listed it answers -1, which
// stands for the search field.
TEST(LiveRailFocus, RestoreGoesToTheSelectionElseAllElseTheSearchField)
{
    const LiveRailSource base = newsAndSports();
    const QList<LiveRailEntry> rows = buildLiveRailEntries(base);
    // indexOf returns a 64-bit size, while the function under test answers with an int.
    const int all = static_cast<int>(keysOf(rows).indexOf("rail:all"));
    EXPECT_EQ(liveRailRestoreRow(rows, std::nullopt), all);
    EXPECT_EQ(liveRailRestoreRow(rows, QStringLiteral("20")), keysOf(rows).indexOf("rail:c:20"));
    EXPECT_EQ(liveRailRestoreRow(rows, QStringLiteral("pin:q:5")), keysOf(rows).indexOf("rail:pin:q:5"));
    // An id that no row carries any more falls back to All, the same as no selection.
    EXPECT_EQ(liveRailRestoreRow(rows, QStringLiteral("gone")), all);

    LiveRailSource filtered = base;
    // Set directly in the trimmed, lower-case form that liveRailQuery gives for typed text.
    filtered.query = QStringLiteral("sport");
    const QList<LiveRailEntry> few = buildLiveRailEntries(filtered);
    // The query leaves rail:c:20 as the single row, hence row 0. The two checks after it find
    // neither their selection nor All, because a query also removes the fixed rows.
    EXPECT_EQ(liveRailRestoreRow(few, QStringLiteral("20")), 0);
    EXPECT_EQ(liveRailRestoreRow(few, QStringLiteral("10")), -1);
    EXPECT_EQ(liveRailRestoreRow(few, std::nullopt), -1);
}

// The column lies to the rail's right, or to its left in a mirrored layout: only the arrow that
// points at it leaves the rail.
TEST(LiveRailKeys, UpAndTheArrowTowardsTheColumnAtTheRailsEdges)
{
    using A = CategoryRailState::KeyAction;
    constexpr Qt::LayoutDirection ltr = Qt::LeftToRight;
    constexpr Qt::LayoutDirection rtl = Qt::RightToLeft;
    // `search` says the focus is in the search field, `top` that it is on the first row; `repeat`
    // is a key held down.
    struct Case
    {
        int key;
        bool repeat;
        bool search;
        bool top;
        Qt::LayoutDirection direction;
        A action;
    };
    // A held arrow towards the column passes on a row but still leaves from the search field:
    // Right with repeat gives Pass on a row and ToColumn in the field. Up ignores repeat at both
    // edges, and its result is the same in both directions of layout.
    const QList<Case> cases{
        {Qt::Key_Up, false, true, false, ltr, A::UpFromSearch},  {Qt::Key_Up, true, true, false, ltr, A::UpFromSearch},
        {Qt::Key_Up, false, false, true, ltr, A::FocusSearch},   {Qt::Key_Up, true, false, true, ltr, A::FocusSearch},
        {Qt::Key_Up, false, false, false, ltr, A::Pass},         {Qt::Key_Up, false, true, false, rtl, A::UpFromSearch},
        {Qt::Key_Up, false, false, true, rtl, A::FocusSearch},   {Qt::Key_Down, false, false, true, ltr, A::Pass},
        {Qt::Key_Right, false, false, false, ltr, A::ToColumn},  {Qt::Key_Right, true, false, false, ltr, A::Pass},
        {Qt::Key_Right, true, true, false, ltr, A::ToColumn},    {Qt::Key_Right, false, true, false, ltr, A::ToColumn},
        {Qt::Key_Left, false, true, false, ltr, A::Pass},        {Qt::Key_Left, false, false, false, ltr, A::Pass},
        {Qt::Key_Left, false, false, false, rtl, A::ToColumn},   {Qt::Key_Left, true, false, false, rtl, A::Pass},
        {Qt::Key_Left, true, true, false, rtl, A::ToColumn},     {Qt::Key_Left, false, true, false, rtl, A::ToColumn},
        {Qt::Key_Right, false, true, false, rtl, A::Pass},       {Qt::Key_Right, false, false, false, rtl, A::Pass},
    };
    // One rail without a container serves the whole table; the answers depend on the arguments.
    CategoryRailState rail;
    for (const Case &c : cases)
        EXPECT_EQ(rail.keyAction(c.key, c.repeat, c.search, c.top, c.direction), c.action)
            << c.key << " repeat " << c.repeat << " search " << c.search << " top " << c.top << " direction "
            << c.direction;
}

// Rows are matched by key when the list is replaced. Views keep their focus and scroll position on
// rows that survive, which a model reset would throw away.
TEST(LiveRailModel, ARebuildKeepsTheRowsThatStay)
{
    CategoryRailEntries model;
    LiveRailSource source = newsAndSports();
    model.replace(buildLiveRailEntries(source));
    // A persistent index follows its row through inserts and removals but is invalidated by a
    // reset, so it proves how replace() went about the change.
    const QPersistentModelIndex news = model.index(static_cast<int>(keysOf(model.entries()).indexOf("rail:c:10")));
    // The spies start after the first fill, so the signals of that fill are not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    source.query = QStringLiteral("news");
    model.replace(buildLiveRailEntries(source));
    EXPECT_EQ(keysOf(model.entries()), (QStringList{"rail:pin:q:5", "rail:divider:pins", "rail:c:10"}));
    ASSERT_TRUE(news.isValid());
    EXPECT_EQ(news.data(CategoryRailEntries::KeyRole).toString(), QStringLiteral("rail:c:10"));

    // The query is dropped and a selection made in one step, so a single replace has to insert
    // rows around the survivor and also change the survivor's data.
    source.query.clear();
    source.selection = QStringLiteral("10");
    model.replace(buildLiveRailEntries(source));
    EXPECT_EQ(keysOf(model.entries()), keysOf(buildLiveRailEntries(source)));
    EXPECT_TRUE(news.data(CategoryRailEntries::SelectedRole).toBool());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GE(changed.count(), 1);

    // Categories that trade places are rebuilt.
    source.categories = {source.categories[1], source.categories[0]};
    // The count was 0 until here, so the one reset belongs to this call. `news` must not be used
    // after it, because the reset invalidates persistent indexes.
    model.replace(buildLiveRailEntries(source));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.entries(), buildLiveRailEntries(source));
}

// The rail over the real holders: the stand-in panel's categories News and Sports, a second
// playlist q with a pin, favourites and a group in the database.
class CategoryRailOverHolders : public LiveListsTest
{
protected:
    // The panel's answers are in place before addPanel(), so the first load already finds them.
    // The rail is attached last, when the active repository is there and the pins have been
    // adopted.
    void SetUp() override
    {
        LiveListsTest::SetUp();
        m_panel.setAnswer(QStringLiteral("get_live_categories"), {}, categoriesJson({{"10", "News"}, {"20", "Sports"}}));
        m_panel.setAnswer(QStringLiteral("get_live_streams"), {}, streamsJson({{"1", "One", "10"}, {"2", "Two", "20"}}));
        addPanel();
        addRow(QStringLiteral("q"), false, 1);
        waitForActiveRepo();
        // The second pin belongs to a playlist that is not added. The rail has to leave it out
        // while the stored list keeps it.
        c().read(pinnedLiveCategoriesProvider.notifier())
            .adoptStoredPins({PinnedCategory{"q", "5", "World News"}, PinnedCategory{"gone", "6", "Old"}});
        rail.attach(c());
    }

    // Goes through the repository, so the rail has to notice the new favourite by itself; no test
    // tells it to refresh.
    void addFavourite(const QString &id, const QString &playlist, const QString &category)
    {
        FavouriteItem item;
        item.contentType = QStringLiteral("channel");
        item.contentId = id;
        item.playlistId = playlist;
        item.categoryId = OptText(category);
        runTask(c().read(favouritesRepositoryProvider)->add(item));
    }

    // Rows arrive asynchronously, so the full key list is compared again until it fits or the wait
    // gives up with false.
    bool railShows(const QStringList &keys)
    {
        return waitUntil([&] { return keysOf(rail.entryList()) == keys; });
    }
    // Gives -1 for a key that is not listed. Tests wait for a row before they use this number as
    // an index.
    int rowOf(const QString &key) const { return static_cast<int>(keysOf(rail.entryList()).indexOf(key)); }

    CategoryRailState rail;
};

// Follows one rail through favourites, search, a new group and a hidden category; the steps build
// on one another.
TEST_F(CategoryRailOverHolders, ListsPinsAndCategoriesCountsFavouritesAndFilters)
{
    addFavourite("1", "p", "10");
    addFavourite("2", "p", "20");
    // A favourite on an unknown playlist, which must not count: three are added and 2 are
    // expected.
    addFavourite("3", "gone", "10");
    ASSERT_TRUE(railShows(kFixedKeys + QStringList{"rail:pin:q:5", "rail:divider:pins", "rail:c:10", "rail:c:20"}))
        << keysOf(rail.entryList()).join(u' ').toStdString();
    // Waited for separately, as the rows can be listed before their counts are known.
    ASSERT_TRUE(waitUntil([&] { return rail.entryList()[rowOf("rail:favourites")].count == 2; }));
    runTask(c().read(hiddenChannelsProvider.notifier()).hide(QStringLiteral("2")));
    EXPECT_TRUE(waitUntil([&] { return rail.entryList()[rowOf("rail:favourites")].count == 1; }));
    EXPECT_EQ(rail.entryList()[rowOf("rail:all")].count, std::nullopt) << "no statistics yet";
    EXPECT_EQ(rail.entryList()[rowOf("rail:c:10")].count, std::nullopt);

    rail.setSearchText(QStringLiteral("  NEWS"));
    EXPECT_TRUE(railShows({"rail:pin:q:5", "rail:divider:pins", "rail:c:10"}));
    // The search has to be cleared before the next step, because a query hides the fixed rows that
    // the group row is placed among.
    rail.setSearchText(QString());

    const QString group = runTask(c().read(mediaGroupsRepositoryProvider)->createGroup(QStringLiteral("channel"), QStringLiteral("Kids")));
    rail.setSelectedId(QStringLiteral("__favourites__"));
    // Row 3 comes from guide 0, recent 1 and favourites 2, with the group directly below.
    ASSERT_TRUE(waitUntil([&] { return rowOf("rail:g:" + group) == 3; }));
    // An unknown count does not compare equal to 0, so this wait ends once the number has really
    // been read.
    EXPECT_TRUE(waitUntil([&] { return rail.entryList()[3].count == 0; })) << "an empty group counts 0 once known";

    runTask(c().read(hiddenLiveCategoriesProvider.notifier()).hide(QStringLiteral("20")));
    EXPECT_TRUE(waitUntil([&] { return rowOf("rail:c:20") < 0 && rowOf("rail:c:10") > 0; }));
}

// Seven activations and two calls of more() are told apart by what they emit. The guide row has a
// signal of its own, so six selections and one guide request are expected.
TEST_F(CategoryRailOverHolders, RowsReportTheirChoicesAndAPinGoesAtOnce)
{
    ASSERT_TRUE(waitUntil([&] { return rowOf("rail:c:20") > 0; }));
    QSignalSpy selected(&rail, &CategoryRailState::entrySelected);
    QSignalSpy guide(&rail, &CategoryRailState::guideRequested);
    for (const char *key : {"rail:all", "rail:recent", "rail:favourites", "rail:catchup", "rail:pin:q:5", "rail:c:20", "rail:guide"})
        rail.activate(rowOf(key));
    // Recent has no second gesture. If this call emitted a selection, the exact count below would
    // be 7.
    rail.more(rowOf("rail:recent"));
    const QList<std::pair<QString, QString>> expected{{"", "All"},
                                                      {"__recent__", "Recently Watched"},
                                                      {"__favourites__", "My Favourites"},
                                                      {"__catchup__", "Catch-up TV"},
                                                      {"pin:q:5", "World News"},
                                                      {"20", "Sports"}};
    // Must hold before the loop, which uses the same index for `expected`.
    ASSERT_EQ(selected.count(), expected.size());
    for (int i = 0; i < selected.count(); ++i)
        EXPECT_EQ(std::make_pair(selected[i][0].toString(), selected[i][1].toString()), expected[i]);
    EXPECT_EQ(guide.count(), 1);

    // The only pin on show is removed, so its divider has to go with it.
    rail.more(rowOf("rail:pin:q:5"));
    EXPECT_TRUE(waitUntil([&] { return rowOf("rail:pin:q:5") < 0 && rowOf("rail:divider:pins") < 0; }));
    // Unpinning takes out just the chosen pin; the one of the unknown playlist was not on show and
    // stays stored.
    EXPECT_EQ(c().read(pinnedLiveCategoriesProvider), (QList<PinnedCategory>{PinnedCategory{"gone", "6", "Old"}}));
}

// The selection is set from outside, and the rail answers a pulse with the number of the row that
// should get the focus.
TEST_F(CategoryRailOverHolders, ARestorePulseNamesTheSelectedRowAndRecentOrAllScrollToTheTop)
{
    ASSERT_TRUE(waitUntil([&] { return rowOf("rail:c:20") > 0; }));
    QSignalSpy restore(&rail, &CategoryRailState::focusRestoreRequested);
    QSignalSpy top(&rail, &CategoryRailState::scrollToTopRequested);

    rail.setSelectedId(QStringLiteral("20"));
    pulse(c(), liveRestoreCategoryFocusProvider);
    ASSERT_TRUE(waitUntil([&] { return restore.count() == 1; }));
    EXPECT_EQ(restore[0][0].toInt(), rowOf("rail:c:20"));

    rail.setSelectedId(QStringLiteral("10"));
    EXPECT_EQ(top.count(), 0) << "another category keeps the scroll position";
    // From here on: All scrolls up, category 10 does not, recent does. That makes 2, with the step
    // through category 10 showing that leaving All does not scroll.
    rail.setSelectedId(QString());
    rail.setSelectedId(QStringLiteral("10"));
    rail.setSelectedId(QStringLiteral("__recent__"));
    EXPECT_EQ(top.count(), 2);

    rail.setSelectedId(QString());
    pulse(c(), liveRestoreCategoryFocusProvider);
    ASSERT_TRUE(waitUntil([&] { return restore.count() == 2; }));
    EXPECT_EQ(restore[1][0].toInt(), rowOf("rail:all"));
}

// Shared by the strip and picker tests. The letter "s" occurs in all three names, which the
// one-letter query below uses.
const QList<Category> kStripCategories{railCategory("10", "World News"), railCategory("20", "Sports"),
                                       railCategory("30", "Kids")};

// Each row as one word: "[SECTION]", "-", "text*" for a selected row, "text (subtitle)".
QStringList pickerShape(const QList<LivePickerRow> &rows)
{
    QStringList out;
    for (const LivePickerRow &row : rows) {
        switch (row.kind) {
        case LivePickerRow::Kind::section:
            out.append(u'[' + row.text + u']');
            break;
        case LivePickerRow::Kind::divider:
            out.append(QStringLiteral("-"));
            break;
        case LivePickerRow::Kind::item:
            // The star comes before the subtitle, so a selected row "Recordings" with subtitle "3"
            // would read "Recordings* (3)".
            out.append(row.text + (row.selected ? QStringLiteral("*") : QString())
                       + (row.subtitle.isEmpty() ? QString() : QStringLiteral(" (") + row.subtitle + u')'));
            break;
        }
    }
    return out;
}

TEST(LiveStripChips, RecentNeedsRecentsAndSharedCarriesItsBadge)
{
    struct Case
    {
        const char *name;
        std::optional<QString> selection;
        int recents;
        int badge;
        QStringList chips; // label, "*" when selected, "+n" for a badge
    };
    // The recent chip depends on the number of recents, not on the selection, and takes the first
    // place, so the other chips move by one. A badge of 0 is not shown.
    const QList<Case> cases{
        {"no recents: no recent chip", std::nullopt, 0, 0, {"All*", "Favourites", "Shared"}},
        {"recents and a badge of 12", QStringLiteral("__recent__"), 3, 12, {"Recent*", "All", "Favourites", "Shared+12"}},
        {"favourites selected", QStringLiteral("__favourites__"), 1, 0, {"Recent", "All", "Favourites*", "Shared"}},
        {"shared selected", QStringLiteral("__shared_with_me__"), 0, 1, {"All", "Favourites", "Shared*+1"}},
        {"a category selects no chip", QStringLiteral("10"), 0, 0, {"All", "Favourites", "Shared"}},
    };
    for (const Case &c : cases) {
        QStringList shown;
        for (const LiveStripChip &chip : liveStripChips(c.selection, c.recents, c.badge))
            shown.append(chip.label + (chip.selected ? "*" : "") + (chip.badge > 0 ? "+" + QString::number(chip.badge) : ""));
        EXPECT_EQ(shown, c.chips) << c.name;
    }

    // One recent is enough for the fourth chip. The label passed on can be longer than the one on
    // the chip: "Recent" passes "Recently Watched" and "Shared" passes "Shared with me".
    const QList<LiveStripChip> chips = liveStripChips(std::nullopt, 1, 0);
    QList<std::pair<QString, QString>> selects;
    for (const LiveStripChip &chip : chips)
        selects.append({chip.selectionId, chip.selectLabel});
    EXPECT_EQ(selects, (QList<std::pair<QString, QString>>{{"__recent__", "Recently Watched"},
                                                           {"", "All"},
                                                           {"__favourites__", "Favourites"},
                                                           {"__shared_with_me__", "Shared with me"}}));
    // Index 2 is Favourites, because the recent chip is present in this list.
    EXPECT_TRUE(chips[2].iconOnly);
}

TEST(LiveStripDropdownFace, NamesTheSelectedGroupOrCategoryElseThePlainLabel)
{
    const QList<MediaGroup> groups{railGroup("g1", "Kids Shows")};
    struct Case
    {
        std::optional<QString> selection;
        LiveStripDropdown face;
    };
    // A face is its text and whether it is marked. Fixed selections and ids that match no group or
    // category give the plain, unmarked label, so a deleted group leaves no stale name behind.
    const QList<Case> cases{
        {groupSelId("g1"), {"Kids Shows", true}}, {QStringLiteral("20"), {"Sports", true}},
        {QStringLiteral("__recent__"), {"Categories", false}}, {QStringLiteral("99"), {"Categories", false}},
        {groupSelId("gone"), {"Categories", false}}, {std::nullopt, {"Categories", false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(liveStripDropdown(c.selection, kStripCategories, groups), c.face) << c.selection.value_or("none").toStdString();
}

TEST(LivePicker, RowsWithoutAQueryAndWithOne)
{
    const QList<MediaGroup> groups{railGroup("g1", "Kids Shows")};
    // No row is starred here, as this head is used with a group selected. The first case spells
    // its head out because All Channels carries the star there.
    const QStringList fixedHead{"[ALL]", "All Channels", "Recently Watched", "Favourites", "Shared by me", "-"};
    const QStringList categoriesTail{"-", "[ALL]", "World News", "Sports", "Kids"};
    struct Case
    {
        const char *name;
        QList<MediaGroup> groups;
        int recordings;
        std::optional<QString> selection;
        QString query;
        QStringList rows;
    };
    // The query "  S  " is trimmed and lowered to "s", found in all three categories. The group
    // "Kids Shows" contains it too but is not listed, so a query searches categories only. The
    // recordings row needs a number above 0: it is missing with 0 and reads "Recordings (3)" with
    // 3.
    const QList<Case> cases{
        {"no groups: no groups section, still edit groups", {}, 0, std::nullopt, {},
         QStringList{"[ALL]", "All Channels*", "Recently Watched", "Favourites", "Shared by me", "-", "Edit groups",
                     "Show / Hide Categories"}
             + categoriesTail},
        {"groups, recordings and a selected group", groups, 3, groupSelId("g1"), {},
         fixedHead + QStringList{"[MY GROUPS]", "Kids Shows*", "Edit groups", "Show / Hide Categories", "Recordings (3)"}
             + categoriesTail},
        {"a query hides every fixed row", groups, 3, QStringLiteral("20"), QStringLiteral("  S  "),
         {"World News", "Sports*", "Kids"}},
        {"matching anywhere, any case", groups, 0, std::nullopt, QStringLiteral("NEWS "), {"World News"}},
        {"a fixed selection marks only its row", {}, 0, QStringLiteral("__shared_by_me__"), QStringLiteral("kid"), {"Kids"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pickerShape(livePickerRows(kStripCategories, c.groups, c.recordings, c.selection, c.query)), c.rows) << c.name;
}

// choose() takes a row number of the list as it is filtered at that moment, so the same number can
// mean different rows before and after setQuery().
TEST(LivePicker, TheSheetFiltersWhatItCapturedAndKeepsTheChoice)
{
    CategoryPickerSheet sheet(kStripCategories, {railGroup("g1", "Kids Shows")}, 0, std::nullopt);
    EXPECT_FALSE(sheet.choose(0)) << "a section heading does nothing";
    sheet.setQuery(QStringLiteral("sport"));
    ASSERT_EQ(sheet.rowCount(), 1);
    EXPECT_EQ(sheet.data(sheet.index(0), CategoryPickerSheet::TextRole).toString(), QStringLiteral("Sports"));
    ASSERT_TRUE(sheet.choose(0));
    ASSERT_TRUE(sheet.choice());
    EXPECT_EQ(sheet.choice()->selectionId, QStringLiteral("20"));
    EXPECT_EQ(sheet.choice()->selectLabel, QStringLiteral("Sports"));

    // Clearing the query brings the fixed rows back. The choice made earlier does not block a new
    // one; the second choose() replaces it.
    sheet.setQuery(QString());
    const QStringList shape = pickerShape(sheet.rows());
    const int edit = static_cast<int>(shape.indexOf("Edit groups"));
    ASSERT_TRUE(sheet.choose(edit));
    EXPECT_EQ(sheet.choice()->action, LivePickerRow::Action::editGroups);
}

TEST_F(CategoryRailOverHolders, TheChipStripFollowsTheSelectionAndReportsChips)
{
    const QString group = runTask(c().read(mediaGroupsRepositoryProvider)->createGroup(QStringLiteral("channel"), QStringLiteral("Kids")));
    CategoryChipStripState strip;
    // Selection and badge are set before attach(), so the strip must take up what it was given
    // earlier and not just later changes.
    strip.setSelectedId(QStringLiteral("20"));
    strip.setSharedBadge(2);
    strip.attach(c());
    EXPECT_TRUE(waitUntil([&] { return strip.dropdownText() == QStringLiteral("Sports") && strip.dropdownSelected(); }));
    strip.setSelectedId(groupSelId(group));
    EXPECT_TRUE(waitUntil([&] { return strip.dropdownText() == QStringLiteral("Kids") && strip.dropdownSelected(); }));
    // The empty id means All, which has its own chip, so the dropdown loses its mark.
    strip.setSelectedId(QString());
    EXPECT_TRUE(waitUntil([&] { return !strip.dropdownSelected(); }));

    ASSERT_EQ(strip.chipList().size(), 3) << "nothing watched yet: no recent chip";
    EXPECT_EQ(strip.chipList()[2].badge, 2);
    QSignalSpy selected(&strip, &CategoryChipStripState::entrySelected);
    // Chip 2 is Shared and chip 0 is All in this list of three. Index 7 is past the end and must
    // emit nothing, which leaves two signals.
    strip.chooseChip(2);
    strip.chooseChip(0);
    strip.chooseChip(7);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected[0][0].toString(), QStringLiteral("__shared_with_me__"));
    EXPECT_EQ(selected[1][0].toString(), QString());
    EXPECT_EQ(selected[1][1].toString(), QStringLiteral("All"));
}

} // namespace
} // namespace zv::test
