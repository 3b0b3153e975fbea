/*
 * Pins down the order in which films and series are listed for each sort, and the number of grid
 * columns for a width. Films are written as small records with only the fields a case cares about,
 * turned into Movie objects, sorted and compared by id. The helpers for years and titles are also
 * checked directly, since the edge cases are easier to see there.
 */
#include "features/catalog/catalog_sort.h"

#include <gtest/gtest.h>

#include <limits>

namespace zv::test {
namespace {

// A field that is left out stays absent, which the sorts treat differently from a real value; the
// shared default name keeps titles equal.
struct SortFilm
{
    QString id;
    QString name = QStringLiteral("Film");
    std::optional<QString> year;
    std::optional<double> rating;
    std::optional<qint64> added;
};

Movie sortFilm(const SortFilm &f)
{
    MovieFields fields;
    fields.streamId = f.id;
    fields.name = f.name;
    fields.year = f.year;
    fields.rating = f.rating;
    fields.added = f.added;
    return Movie(fields);
}

// Also checks on each call that sortMovies leaves its input alone, so every case in the table
// covers that as well.
QStringList sortedIds(const QList<SortFilm> &films, CatalogSort sort, bool reverse)
{
    QList<Movie> movies;
    for (const SortFilm &f : films)
        movies.append(sortFilm(f));
    const QList<Movie> given = movies;
    const QList<Movie> sorted = sortMovies(movies, sort, reverse);
    EXPECT_EQ(movies, given) << "the given list changed";
    QStringList ids;
    for (const Movie &m : sorted)
        ids.append(m.streamId());
    return ids;
}

TEST(CatalogSort, OrdersFilmsByEachSortAndReversesTheWholeList)
{
    // A typed empty value for the year column of the table.
    const std::optional<QString> none;
    const struct
    {
        const char *what;
        QList<SortFilm> films;
        CatalogSort sort;
        bool reverse;
        QStringList expected;
    } cases[] = {
        {"equal added: larger id first, a non-numeric id as 0",
         {{"95", "a", none, {}, 10}, {"abc", "b", none, {}, 10}, {"120", "c", none, {}, 10}},
         CatalogSort::recentlyAdded, false, {"120", "95", "abc"}},
        {"newest first, absent as 0", {{"1", "a", none, {}, std::nullopt}, {"2", "b", none, {}, 50}, {"3", "c", none, {}, 70}},
         CatalogSort::recentlyAdded, false, {"3", "2", "1"}},
        {"reversed: oldest first, equal ones by ascending id",
         {{"120", "a", none, {}, 10}, {"95", "b", none, {}, 10}, {"7", "c", none, {}, 99}},
         CatalogSort::recentlyAdded, true, {"95", "120", "7"}},
        {"lower-cased by character code", {{"1", "Zebra"}, {"2", "apple"}, {"3", "Mango"}}, CatalogSort::titleAZ, false,
         {"2", "3", "1"}},
        {"year text cut to four characters, no year last",
         {{"1", "a", none}, {"2", "b", QStringLiteral("2019-05-01")}, {"3", "c", QStringLiteral("2021")}},
         CatalogSort::year, false, {"3", "2", "1"}},
        {"no year first when reversed", {{"1", "a", QStringLiteral("1999")}, {"2", "b", none}}, CatalogSort::year, true, {"2", "1"}},
        {"no rating after 0.5", {{"1", "a", none, std::nullopt}, {"2", "b", none, 0.5}, {"3", "c", none, 8.1}}, CatalogSort::rating,
         false, {"3", "2", "1"}},
        {"empty", {}, CatalogSort::rating, true, {}},
    };
    // Reversing turns the finished list around, ties included. Unreversed, the third case would
    // give 7, 120, 95, so reversed it is 95, 120, 7.
    for (const auto &c : cases) {
        EXPECT_EQ(sortedIds(c.films, c.sort, c.reverse), c.expected) << c.what;
    }
}

TEST(CatalogSort, SeriesUseLastModifiedAndTheSeriesId)
{
    const auto series = [](const QString &id, std::optional<qint64> modified) {
        SeriesFields fields;
        fields.seriesId = id;
        fields.lastModified = modified;
        return Series(fields);
    };
    // 7 was modified last and leads. The other two tie at 5 and go by id as a number, 120 before
    // 95; compared as text, 95 would win.
    const QList<Series> sorted = sortSeries({series("95", 5), series("7", 9), series("120", 5)}, CatalogSort::recentlyAdded);
    QStringList ids;
    for (const Series &s : sorted)
        ids.append(s.seriesId());
    EXPECT_EQ(ids, (QStringList{"7", "120", "95"}));
}

TEST(CatalogSort, ComparisonHelpersAndLabels)
{
    EXPECT_EQ(detail::catalogYearInt(QStringLiteral("2019-05-01")), 2019);
    // Fewer than four characters are read as they are, while absent or unreadable text becomes 0
    // and so sorts after every real year.
    EXPECT_EQ(detail::catalogYearInt(QStringLiteral("19")), 19);
    EXPECT_EQ(detail::catalogYearInt(std::nullopt), 0);
    EXPECT_EQ(detail::catalogYearInt(QStringLiteral("n/a")), 0);
    // Neither spelling comes before the other, so titles that differ only in case count as equal.
    EXPECT_FALSE(detail::catalogTitleBefore(QStringLiteral("apple"), QStringLiteral("Apple")));
    EXPECT_FALSE(detail::catalogTitleBefore(QStringLiteral("Apple"), QStringLiteral("apple")));
    QStringList keys;
    // Walks the list of sorts itself, so the check fixes their order along with their labels.
    for (const CatalogSort sort : kCatalogSorts)
        keys.append(catalogSortLabelKey(sort));
    EXPECT_EQ(keys, (QStringList{"sort_recently_added", "sort_title_az", "sort_year", "sort_rating"}));
}

TEST(CatalogColumnsForWidth, FollowsFullSizeTilesWithinTwoToTwelve)
{
    const struct
    {
        double width;
        int columns;
    } cases[] = {{100, 2}, {464, 2}, {465, 3}, {1000, 5}, {2700, 12}, {3000, 12}, {std::numeric_limits<double>::quiet_NaN(), 2}};
    // The third column appears between 464 and 465. Narrow widths stop at 2 and wide ones at 12,
    // and a width that is not a number also gives 2.
    for (const auto &c : cases)
        EXPECT_EQ(catalogColumnsForWidth(c.width), c.columns) << c.width;
}

} // namespace
} // namespace zv::test
