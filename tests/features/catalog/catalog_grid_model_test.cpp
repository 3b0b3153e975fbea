/*
 * Drives the catalogue grid model the way its owner does: items and parameters go in through
 * show(), user actions through direct calls, and results come back from the model's getters or the
 * lists that the callbacks fill. m_params lasts through a test, so a step usually changes one
 * field and shows again. The search delay runs on a fake clock, but a report put off until after
 * the frame needs spin(). Playlist and scope state comes from a provider container. The count
 * helpers and the category picker's rows are plain functions, tested without the fixture.
 */
#include "features/catalog/catalog_grid_model.h"

#include "core/reactive/provider_container.h"
#include "data/repositories/provider_health.h"
#include "features/catalog/catalog_category_picker.h"
#include "state/catalog/catalogue_state.h"
#include "state/live/media_groups_state.h"
#include "state/memory_scope_fixture.h"
#include "state/playlist_health.h"
#include "state/preference_switches.h"

#include <QLocale>
#include <QSignalSpy>

namespace zv::test {
namespace {

// The fixture makes vodPlaylistWithoutVodProvider watch this one, so setting it in a test makes
// everything that depends on that provider compute again.
inline const SettableProvider<std::optional<Playlist>> gridTestPlainM3u =
    SettableProvider<std::optional<Playlist>>(std::nullopt).named("gridTestPlainM3u");

// Title and id both carry the position in the list, so a test can tell from an index which item
// was meant, and a search for "Film 11" has known matches.
QList<CatalogGridItem> gridItems(int count, const QString &playlistId = QStringLiteral("p1"))
{
    QList<CatalogGridItem> items;
    for (int i = 0; i < count; ++i) {
        CatalogGridItem item;
        item.title = QStringLiteral("Film %1").arg(i);
        item.playlistId = playlistId;
        item.id = QString::number(i);
        items.append(item);
    }
    return items;
}

Category gridCategory(const QString &id, const QString &name)
{
    CategoryFields fields;
    fields.categoryId = id;
    fields.categoryName = name;
    return Category(fields);
}

MediaGroup gridGroup(const QString &id, const QString &name)
{
    MediaGroup group;
    group.id = id;
    group.name = name;
    return group;
}

// Complete once counted reaches categories, so gridStats(10, 3, …) is still counting and
// gridStats(0, 0, …) is complete from the start. Counts by category are left empty for a test to
// add.
CatalogueStats gridStats(int categories, int counted, qint64 total)
{
    CatalogueStats stats;
    for (int i = 0; i < categories; ++i)
        stats.categories.append(gridCategory(QString::number(i), QStringLiteral("C%1").arg(i)));
    stats.counted = counted;
    stats.total = total;
    stats.complete = counted >= categories;
    return stats;
}

// A grid model on a fake clock in a scope of two playlists (p1 active), with what the owner
// was told recorded.
class CatalogGridModelTest : public MemoryScopeTest
{
protected:
    void SetUp() override
    {
        MemoryScopeTest::SetUp();
        Playlist p1 = playlist("p1", true);
        p1.name = QStringLiteral("Main line");
        Playlist p2 = playlist("p2");
        p2.name = QStringLiteral("Second");
        // The overrides put the model's delays on the fake clock, keep the playlist usable, and
        // let gridTestPlainM3u decide whether it lacks films. The cast gives the clock override
        // the base pointer type.
        m_container = &scope({p1, p2}, {
                                           catalogGridClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
                                           playlistUnusableProvider.overrideWithValue(false),
                                           vodPlaylistWithoutVodProvider.overrideWith(
                                               [](Ref &ref) { return ref.watch(gridTestPlainM3u); }),
                                       });
        m_model.attach(*m_container);
        CatalogGridCallbacks callbacks;
        callbacks.onQueryChanged = [this](const QString &q) { m_queries.append(q); };
        callbacks.onSelectCategory = [this](const std::optional<QString> &s) { m_selections.append(s); };
        callbacks.onSortChanged = [this](CatalogSort s) { m_sorts.append(s); };
        callbacks.onOpen = [this](int index) { m_opened.append(index); };
        m_model.setCallbacks(std::move(callbacks));
        // The page counts in the tests, 50, 100 and 120 of 120, follow from this size.
        m_params.pageSize = 50;
        m_params.emptyIcon = QStringLiteral("movie");
        m_params.emptyText = QStringLiteral("No movies");
    }
    void TearDown() override
    {
        // Health marks are set through static calls and would outlast the test, so p2 is marked up
        // here, even after a test that stopped early.
        ProviderHealth::markUp(QStringLiteral("p2"));
        MemoryScopeTest::TearDown();
    }

    // Passes the current m_params along with the items, so a changed field has no effect on the
    // model until the next show().
    void show(const QList<CatalogGridItem> &items) { m_model.setParams(items, m_params); }
    // Scrolls to the end of a view whose end lies `maxOffset` down.
    void scrollToEnd(double maxOffset = 4000) { m_model.maybeLoadMore(maxOffset - 600, maxOffset); }

    ProviderContainer *m_container = nullptr;
    CatalogGridModel m_model;
    CatalogGridParams m_params;
    QStringList m_queries;
    // An entry without a value stands for the choice of all categories.
    QList<std::optional<QString>> m_selections;
    QList<CatalogSort> m_sorts;
    QList<int> m_opened;
};

TEST_F(CatalogGridModelTest, ShowsOnePageAtATimeWithARowOfPlaceholders)
{
    // The placeholders fill one row, so five columns turn 50 shown tiles into 55 rows of the
    // model, with the first placeholder at index 50.
    m_model.setColumns(5);
    show(gridItems(120));
    EXPECT_EQ(m_model.body(), CatalogGridModel::Body::Tiles);
    EXPECT_EQ(m_model.shownCount(), 50);
    EXPECT_EQ(m_model.rowCount(), 55);
    EXPECT_FALSE(m_model.tile(49).value(QStringLiteral("placeholder")).toBool());
    EXPECT_TRUE(m_model.tile(50).value(QStringLiteral("placeholder")).toBool());

    // Farther than 600 px from the end nothing more is shown.
    m_model.maybeLoadMore(3399, 4000);
    // 4000 − 3399 leaves 601 px, one too many. scrollToEnd passes 3400, which leaves exactly 600
    // and does load a page.
    EXPECT_EQ(m_model.shownCount(), 50);

    scrollToEnd();
    EXPECT_EQ(m_model.shownCount(), 100);
    EXPECT_EQ(m_model.rowCount(), 105);
    scrollToEnd();
    // A third full page would reach 150; the count stops at the 120 items, and with nothing left
    // to load the placeholder row goes too.
    EXPECT_EQ(m_model.shownCount(), 120);
    EXPECT_EQ(m_model.rowCount(), 120);
    EXPECT_FALSE(m_model.tile(119).value(QStringLiteral("placeholder")).toBool());

    // A tile opens by its index into the items handed over, also behind a search.
    m_model.setQuery(QStringLiteral("Film 11"));
    ASSERT_EQ(m_model.filteredCount(), 11); // 11, 110 … 119
    // Position 1 among the matches is item 110, and the owner must be given 110 since it only
    // knows its own unfiltered list.
    m_model.open(1);
    EXPECT_EQ(m_opened, QList<int>{110});
}

TEST_F(CatalogGridModelTest, DebouncesTheSearchAndReportsClearingAtOnce)
{
    show(gridItems(10));
    m_model.setQuery(QStringLiteral("f"));
    m_clock.advanceMs(100);
    m_model.setQuery(QStringLiteral("fi"));
    m_clock.advanceMs(100);
    m_model.setQuery(QStringLiteral("fil"));
    // Each keystroke starts the 300 ms wait afresh. The last one came at 200 ms, so nothing is due
    // until 500 ms, and then only the latest text is reported.
    m_clock.advanceMs(299);
    EXPECT_TRUE(m_queries.isEmpty());
    m_clock.advanceMs(1);
    EXPECT_EQ(m_queries, QStringList{QStringLiteral("fil")});

    // Typing then clearing: the empty text at once, the pending text never.
    m_model.setQuery(QStringLiteral("film 1"));
    m_clock.advanceMs(100);
    m_model.setQuery(QString());
    EXPECT_EQ(m_queries, (QStringList{QStringLiteral("fil"), QString()}));
    // Long past the time when "film 1" would have been due, so clearing has cancelled the wait and
    // not merely overtaken it.
    m_clock.advanceMs(1000);
    EXPECT_EQ(m_queries.size(), 2);
}

TEST_F(CatalogGridModelTest, ANewSelectionEmptiesTheSearchAndReportsItAfterTheFrame)
{
    m_model.setColumns(4);
    show(gridItems(120));
    m_model.setQuery(QStringLiteral("film"));
    m_clock.advanceMs(300);
    ASSERT_EQ(m_queries, QStringList{QStringLiteral("film")});
    // Shows 100 tiles first, so that the fall back to 50 after the new selection can be seen.
    scrollToEnd();

    m_params.selectedCategoryId = QStringLiteral("c1");
    show(gridItems(120));
    EXPECT_EQ(m_model.searchText(), QString());
    EXPECT_EQ(m_model.shownCount(), 50);
    // The search is already empty in the model, yet the owner has not been told: setParams does
    // not call back into it. The report arrives once the event loop turns.
    EXPECT_EQ(m_queries.size(), 1);
    spin(5);
    EXPECT_EQ(m_queries, (QStringList{QStringLiteral("film"), QString()}));

    // A reset token clears the search without telling the owner.
    m_model.setQuery(QStringLiteral("x"));
    m_params.searchResetToken = 1;
    show(gridItems(120));
    EXPECT_EQ(m_model.searchText(), QString());
    // Lets the delay of "x" run out as well. Neither the dropped text nor the clearing may reach
    // the owner, so the list stays as it was.
    m_clock.advanceMs(1000);
    spin(5);
    EXPECT_EQ(m_queries, (QStringList{QStringLiteral("film"), QString()}));
}

TEST_F(CatalogGridModelTest, ReverseAloneKeepsThePageAndANewSortResetsIt)
{
    m_model.setColumns(5);
    show(gridItems(120));
    scrollToEnd();
    ASSERT_EQ(m_model.shownCount(), 100);
    QSignalSpy toTop(&m_model, &CatalogGridModel::scrollToTopRequested);

    // Only the direction changes, so the viewer keeps both loaded pages and the scroll position.
    m_params.reverse = true;
    show(gridItems(120));
    EXPECT_EQ(m_model.shownCount(), 100);
    EXPECT_EQ(toTop.count(), 0);

    m_params.sort = CatalogSort::titleAZ;
    show(gridItems(120));
    EXPECT_EQ(m_model.shownCount(), 50);
    EXPECT_EQ(toTop.count(), 1);

    // The menu reports every choice, the current sort included.
    m_model.pickSort(1);
    // The numbers are positions in the sort menu: 1 is the title sort, already current and still
    // reported, and 3 is the rating.
    m_model.pickSort(3);
    EXPECT_EQ(m_sorts, (QList<CatalogSort>{CatalogSort::titleAZ, CatalogSort::rating}));
}

TEST_F(CatalogGridModelTest, PlaylistMarksFollowTheMixOfPlaylists)
{
    QList<CatalogGridItem> items = gridItems(5);
    items[2].playlistId = QStringLiteral("  "); // blank ids do not count
    show(items);
    EXPECT_FALSE(m_model.showPlaylistMarks());

    // The flag alone turns the marks on, although the items name just one real playlist.
    m_params.manyPlaylists = true;
    show(items);
    EXPECT_TRUE(m_model.showPlaylistMarks());

    m_params.manyPlaylists = false;
    // With the flag off again, the second playlist id among the items is enough.
    items[4].playlistId = QStringLiteral("p2");
    show(items);
    EXPECT_TRUE(m_model.showPlaylistMarks());
    // Filtered down to one playlist, the marks go.
    m_model.setQuery(QStringLiteral("film 1"));
    // Only item 1 matches, and it belongs to p1. The marks follow the filtered items at once,
    // without waiting for the search delay.
    EXPECT_FALSE(m_model.showPlaylistMarks());
}

TEST_F(CatalogGridModelTest, PicksOfTheSelectorRowMoveTheScope)
{
    show(gridItems(3));
    m_container->set(vodScopeProvider, std::optional<QString>(allPlaylistsScope));

    // All categories keeps the all-playlists scope.
    m_model.pickCategory(QVariant());
    EXPECT_EQ(m_container->read(vodScopeProvider), allPlaylistsScope);

    // A category belongs to one playlist: the scope narrows to the active one, unsaved.
    m_model.pickCategory(QStringLiteral("c7"));
    EXPECT_EQ(m_container->read(vodScopeProvider), QStringLiteral("p1"));
    // The narrowing holds for the container alone; a stored scope is written when the user picks a
    // playlist, as below.
    EXPECT_FALSE(m_prefs->getString(QStringLiteral("vod_scope_playlist")).has_value());

    // The playlist picker has set the scope: it is stored and the selection goes back to all.
    m_container->set(vodScopeProvider, std::optional<QString>(QStringLiteral("p2")));
    // The scope has to be set before this call, which stores the value it finds there.
    m_model.playlistPicked();
    EXPECT_EQ(m_prefs->getString(QStringLiteral("vod_scope_playlist")), QStringLiteral("p2"));
    // One entry for each pick, in order: all categories, c7, and the return to all that came with
    // the playlist.
    EXPECT_EQ(m_selections, (QList<std::optional<QString>>{std::nullopt, QStringLiteral("c7"), std::nullopt}));
}

TEST_F(CatalogGridModelTest, BadgeCountsMatchesAndTheStatistics)
{
    m_params.categories = {gridCategory(QStringLiteral("c1"), QStringLiteral("Drama"))};
    show(gridItems(4));
    EXPECT_EQ(m_model.countText(), QString()); // nothing to count from

    m_model.setQuery(QStringLiteral("xyz"));
    // With a search text the badge counts matches, and zero is shown as a number; without one, an
    // unknown count leaves the badge empty.
    EXPECT_EQ(m_model.countText(), QStringLiteral("0"));
    EXPECT_EQ(m_model.body(), CatalogGridModel::Body::Empty);
    EXPECT_EQ(m_model.emptyTitle(), QStringLiteral("No matches for \"xyz\""));
    // No category is selected, so the advice is to pick one. With c1 selected below, the same
    // search only suggests other words.
    EXPECT_EQ(m_model.emptyMessage(), QStringLiteral("Search scans the loaded titles — pick a category to search it fully."));
    m_params.selectedCategoryId = QStringLiteral("c1"); // a new selection clears the search
    show(gridItems(4));
    // The blanks around the text are dropped for the title, so it reads the same as before.
    m_model.setQuery(QStringLiteral("  xyz "));
    EXPECT_EQ(m_model.emptyTitle(), QStringLiteral("No matches for \"xyz\""));
    EXPECT_EQ(m_model.emptyMessage(), QStringLiteral("Try a different search."));
    m_model.setQuery(QString());

    m_params.selectedCategoryId.reset();
    m_params.scopeTotal = 1'000'000;
    show(gridItems(4));
    EXPECT_EQ(m_model.countText(), QStringLiteral("1,000,000"));

    // scopeTotal is still a million here, so the 12,345 below shows that the statistics go before
    // it. Three of ten categories counted make 30 percent.
    CatalogueStats stats = gridStats(10, 3, 12'345);
    stats.byCategory.insert(QStringLiteral("c1"), 7);
    m_params.stats = stats;
    show(gridItems(4));
    EXPECT_EQ(m_model.countText(), QStringLiteral("12,345"));
    EXPECT_EQ(m_model.percentText(), QStringLiteral("30"));
    m_params.selectedCategoryId = QStringLiteral("c1");
    show(gridItems(4));
    // A selected category takes its own number from byCategory, not the total of the statistics.
    EXPECT_EQ(m_model.countText(), QStringLiteral("7"));
    m_params.selectedCategoryId = QStringLiteral("c-none"); // counted as 0: no count
    show(gridItems(4));
    EXPECT_EQ(m_model.countText(), QString());
    // A group is not a category of the statistics, so no count is shown for it.
    m_params.selectedCategoryId = groupSelPrefix + QStringLiteral("g1");
    show(gridItems(4));
    EXPECT_EQ(m_model.countText(), QString());

    // All ten categories are counted, so the statistics offer no percentage and scopePercent fills
    // in; without that too, the text is empty.
    m_params.stats = gridStats(10, 10, 50);
    m_params.scopePercent = 40;
    show(gridItems(4));
    EXPECT_EQ(m_model.percentText(), QStringLiteral("40")); // the statistics give none
    m_params.scopePercent.reset();
    show(gridItems(4));
    EXPECT_EQ(m_model.percentText(), QString());
}

TEST(CatalogGridTexts, CountsAreGroupedWithCommasInAnyLocale)
{
    // The default locale belongs to the whole process, so it is kept and put back. German groups
    // digits with dots, so a formatter that followed the default would give 1.000 and fail. The
    // checks in between use EXPECT, which lets the test reach the restoring line.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    const QList<std::pair<qint64, QString>> cases{
        {0, QStringLiteral("0")},       {999, QStringLiteral("999")},         {1000, QStringLiteral("1,000")},
        {12345, QStringLiteral("12,345")}, {1'000'000, QStringLiteral("1,000,000")}, {123'456'789, QStringLiteral("123,456,789")},
    };
    for (const auto &[count, text] : cases)
        EXPECT_EQ(formatCatalogCount(count), text) << count;
    QLocale::setDefault(before);

    EXPECT_EQ(countingPercent(gridStats(10, 3, 5)), 30);
    // 100 / 3 is 33.3…, cut to 33.
    EXPECT_EQ(countingPercent(gridStats(3, 1, 5)), 33);
    EXPECT_EQ(countingPercent(gridStats(10, 10, 5)), std::nullopt);
    EXPECT_EQ(countingPercent(gridStats(10, 0, 5)), std::nullopt);
    // With no categories there is nothing to divide by, and the result is no value instead of a
    // number.
    EXPECT_EQ(countingPercent(gridStats(0, 0, 5)), std::nullopt);
    EXPECT_EQ(countingPercent(gridStats(1000, 1, 5)), std::nullopt); // rounds down to 0
}

TEST_F(CatalogGridModelTest, EmptyStatesExplainWhyAndNameThePlaylist)
{
    show({});
    EXPECT_EQ(m_model.emptyIcon(), QStringLiteral("movie"));
    EXPECT_EQ(m_model.emptyTitle(), QStringLiteral("No movies"));
    EXPECT_EQ(m_model.emptyMessage(), QStringLiteral("Try a different genre."));

    Playlist plain = playlist("p1", true);
    // The name itself contains text in braces. It must come out unchanged, so an inserted name is
    // not searched for fields to fill in.
    plain.name = QStringLiteral("Old {playlist} list");
    m_container->set(gridTestPlainM3u, std::optional<Playlist>(plain));
    // No show() was needed: the model follows the provider, and only the message changes while the
    // title stays.
    EXPECT_EQ(m_model.emptyTitle(), QStringLiteral("No movies"));
    EXPECT_EQ(m_model.emptyMessage(),
              QStringLiteral("“Old {playlist} list” is a plain M3U playlist — it carries live channels only, with no films or "
                             "shows. Use the playlist button above to pick one that has them."));

    // A provider that is down explains first. The down mark is read as the holder computes.
    ProviderHealth::markDown(QStringLiteral("p2"));
    m_container->set(vodScopeProvider, std::optional<QString>(QStringLiteral("p2")));
    // The plain playlist set above is still in place, so this also shows that a provider being
    // down takes precedence over it.
    EXPECT_EQ(m_model.emptyIcon(), QStringLiteral("cloud_off"));
    EXPECT_EQ(m_model.emptyTitle(), QStringLiteral("Your provider isn't responding"));
    EXPECT_TRUE(m_model.emptyMessage().startsWith(QStringLiteral("“Second” cannot be reached right now")))
        << m_model.emptyMessage().toStdString();

    // While loading, an empty list means not known yet, so a skeleton is shown and not the empty
    // state.
    m_params.loading = true;
    show({});
    EXPECT_EQ(m_model.body(), CatalogGridModel::Body::Skeleton);
}

TEST(CatalogPickerRows, RowsFollowTheSearchAndTheSelection)
{
    CatalogPickerInput input;
    input.categories = {gridCategory(QStringLiteral("1"), QStringLiteral("Action")),
                        gridCategory(QStringLiteral("2"), QStringLiteral("Comedy")),
                        gridCategory(QStringLiteral("3"), QStringLiteral("Documentary"))};
    input.groups = {gridGroup(QStringLiteral("g1"), QStringLiteral("Weekend"))};
    input.offerCinema = true;
    input.hasManageGroups = true;

    using Kind = CatalogPickerRow::Kind;
    const auto kinds = [](const QList<CatalogPickerRow> &rows) {
        QList<Kind> out;
        for (const CatalogPickerRow &row : rows)
            out.append(row.kind);
        return out;
    };
    // Without a search the fixed rows and the groups come before the categories, which puts group
    // g1 at index 2 in the checks below.
    const QList<Kind> full{Kind::all, Kind::cinema, Kind::group, Kind::manageGroups, Kind::category, Kind::category, Kind::category};
    struct Case
    {
        const char *query;
        QList<Kind> rows;
    };
    // The text is trimmed and compared without regard to case, so " Y " finds Comedy and
    // Documentary. None of the searches keeps the cinema, group or manage row.
    const QList<Case> cases{
        {"", full},
        // "all categories" contains "cat": All stays though no category name holds it.
        {"cat", {Kind::all}},
        {" Y ", {Kind::category, Kind::category}}, // Comedy, Documentary
        {"Week", {Kind::noMatch}},                   // groups are not searched
        {"zzz", {Kind::noMatch}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kinds(catalogPickerRows(input, QString::fromUtf8(c.query))), c.rows) << c.query;

    const QList<CatalogPickerRow> miss = catalogPickerRows(input, QStringLiteral("zzz"));
    EXPECT_EQ(miss.first().label, QStringLiteral("No matching categories"));

    // Selected rows, and the label of the selector.
    input.selection = groupSelPrefix + QStringLiteral("g1");
    QList<CatalogPickerRow> rows = catalogPickerRows(input, QString());
    EXPECT_TRUE(rows[2].selected);
    EXPECT_EQ(rows[2].id, groupSelPrefix + QStringLiteral("g1"));
    EXPECT_EQ(catalogSelectorLabel(input), QStringLiteral("Weekend"));
    // The flag decides the result: with true it is the index of the selected row, with false it is
    // -1 even though row 2 is selected.
    EXPECT_EQ(catalogPickerFocusRow(rows, true), 2);
    EXPECT_EQ(catalogPickerFocusRow(rows, false), -1);

    // A deleted group: All categories on the selector, no row selected.
    input.groups.clear();
    rows = catalogPickerRows(input, QString());
    // The selection still names g1, so both the label and the rows have to cope with an id that
    // nothing matches.
    EXPECT_EQ(catalogSelectorLabel(input), QStringLiteral("All categories"));
    for (const CatalogPickerRow &row : rows)
        EXPECT_FALSE(row.selected) << row.label.toStdString();

    input.selection = cinemaCategoryId;
    EXPECT_EQ(catalogSelectorLabel(input), QStringLiteral("What's On at the Movies"));
    // The cinema selection has a label only while that row is offered; otherwise it falls back
    // like the deleted group.
    input.offerCinema = false;
    EXPECT_EQ(catalogSelectorLabel(input), QStringLiteral("All categories"));
    input.selection = QStringLiteral("2");
    EXPECT_EQ(catalogSelectorLabel(input), QStringLiteral("Comedy"));
    input.selection.reset();
    input.hasManageGroups = false;
    rows = catalogPickerRows(input, QString());
    // No selection means all categories, so the first row counts as selected.
    EXPECT_TRUE(rows.first().selected);
    EXPECT_EQ(kinds(rows), (QList<Kind>{Kind::all, Kind::category, Kind::category, Kind::category}));
}

} // namespace
} // namespace zv::test
