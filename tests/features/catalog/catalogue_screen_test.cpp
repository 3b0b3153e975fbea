/*
 * Checks how the catalogue page words and orders its counts, at two levels. The free helper
 * functions get hand-built statistics and are compared with exact text. The section state is
 * attached to a provider scope, once with no playlist at all and once with the films' statistics
 * replaced by a provider the test sets. In that last case each value put into the container has to
 * pass through the overridden provider before the section's status, summary and rows change, so
 * the test waits for it.
 */
#include "features/catalog/catalogue_screen.h"

#include "state/app_scope_fixture.h"

#include "state/catalog/catalogue_statistics.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// Ids are the running numbers as text, "0" upwards, so a test can give a category its count in
// byCategory by index. byCategory stays empty here, and `total` is taken as given, not added up
// from anything.
CatalogueStats screenStats(qint64 total, int categories, bool complete)
{
    CatalogueStats stats;
    stats.total = total;
    stats.complete = complete;
    for (int i = 0; i < categories; ++i) {
        CategoryFields fields;
        fields.categoryId = QString::number(i);
        fields.categoryName = QStringLiteral("Category %1").arg(i);
        stats.categories.append(Category(std::move(fields)));
    }
    return stats;
}

TEST(CatalogueScreen, SummaryLinesGroupDigitsAndMarkAnUnfinishedCount)
{
    struct Case
    {
        qint64 total;
        int categories;
        bool complete;
        QString unit;
        QString line;
    };
    // The ≈ depends on `complete` alone, while digit grouping applies to both numbers: 1203
    // categories read "1,203". 999 and 1000 lie on the two sides of the first separator.
    const Case cases[] = {
        {12345, 87, false, QStringLiteral("movies"), QStringLiteral("≈ 12,345 movies · 87 categories")},
        {1234567, 1203, true, QStringLiteral("movies"), QStringLiteral("1,234,567 movies · 1,203 categories")},
        {999, 0, true, QStringLiteral("series"), QStringLiteral("999 series · 0 categories")},
        {1000, 2, true, QStringLiteral("channels"), QStringLiteral("1,000 channels · 2 categories")},
    };
    for (const Case &test : cases)
        EXPECT_EQ(catalogueSummaryText(screenStats(test.total, test.categories, test.complete), test.unit,
                                       QStringLiteral("categories")),
                  test.line);
    EXPECT_EQ(formatCatalogCount(0), QStringLiteral("0"));
    EXPECT_EQ(formatCatalogCount(100000), QStringLiteral("100,000"));
}

TEST(CatalogueScreen, CategoriesAreListedLargestFirstAndUncountedOnesReadZero)
{
    CatalogueStats stats = screenStats(60, 4, true);
    // Category 2 has no entry, so its row must still be listed, with 0 and in last place. The
    // order is by number: compared as text, "5" would come ahead of "40" and "1,200".
    stats.byCategory = {{QStringLiteral("0"), 5}, {QStringLiteral("1"), 1200}, {QStringLiteral("3"), 40}};
    QStringList rows;
    for (const QVariant &row : catalogueCategoryRows(stats))
        rows.append(row.toMap().value(QStringLiteral("name")).toString() + u'=' + row.toMap().value(QStringLiteral("count")).toString());
    EXPECT_EQ(rows, QStringList({"Category 1=1,200", "Category 3=40", "Category 0=5", "Category 2=0"}));
}

// The page's sections over a real scope: no playlist at all.
class CatalogueSectionTest : public AppScopeTest
{
};

TEST_F(CatalogueSectionTest, WithoutAVodPlaylistTheFilmAndSeriesSectionsKeepCounting)
{
    CatalogueSectionState movies;
    movies.setKind(CatalogueSectionState::Kind::Movies);
    movies.attach(c());
    CatalogueSectionState series;
    series.setKind(CatalogueSectionState::Kind::Series);
    series.attach(c());
    // A check made at once would also pass if the sections left Loading a moment later, so late
    // results get time to arrive first.
    spin(200);
    for (const CatalogueSectionState *section : {&movies, &series}) {
        EXPECT_EQ(section->status(), CatalogueSectionState::Status::Loading);
        EXPECT_EQ(section->countingText(), QStringLiteral("Counting…"));
        EXPECT_TRUE(section->rows().isEmpty());
    }
    EXPECT_EQ(movies.title(), QStringLiteral("Movies"));
    EXPECT_EQ(series.title(), QStringLiteral("Series & Shows"));
}

// Starts as loading, so a freshly attached section has no figures until the test sets some.
const SettableProvider<AsyncValue<CatalogueStats>> catalogueScreenTestStats =
    SettableProvider<AsyncValue<CatalogueStats>>(AsyncValue<CatalogueStats>::loading()).named("catalogueScreenTestStats");

// The films' statistics in the test's hands.
class CatalogueSectionTextsTest : public AppScopeTest
{
protected:
    std::vector<Override> extraOverrides() override
    {
        // Watched, not read once: the films' provider has to run again for each value the test
        // sets, or the section would stay on the first.
        return {movieCatalogueStatsProvider.overrideWith([](Ref &ref) { return ref.watch(catalogueScreenTestStats); })};
    }
};

TEST_F(CatalogueSectionTextsTest, TheSummaryFollowsTheStatisticsAsTheyCount)
{
    CatalogueSectionState section;
    section.setKind(CatalogueSectionState::Kind::Movies);
    section.attach(c());
    EXPECT_EQ(section.status(), CatalogueSectionState::Status::Loading);

    struct Case
    {
        AsyncValue<CatalogueStats> stats;
        CatalogueSectionState::Status status;
        QString summary;
        qsizetype rows;
    };
    // The steps run in this order on one section, so each also shows that the result before it is
    // replaced. The failure removes the "40 movies" line, and the final loading value removes the
    // error text and leaves the summary empty.
    const Case cases[] = {
        {AsyncValue<CatalogueStats>::data(screenStats(12345, 87, false)), CatalogueSectionState::Status::Data,
         QStringLiteral("≈ 12,345 movies · 87 categories"), 87},
        {AsyncValue<CatalogueStats>::data(screenStats(1234567, 1203, true)), CatalogueSectionState::Status::Data,
         QStringLiteral("1,234,567 movies · 1,203 categories"), 1203},
        {AsyncValue<CatalogueStats>::data(screenStats(40, 0, true)), CatalogueSectionState::Status::Data,
         QStringLiteral("40 movies · 0 categories"), 0},
        {AsyncValue<CatalogueStats>::failure(std::make_exception_ptr(std::runtime_error("no answer"))),
         CatalogueSectionState::Status::Error, QStringLiteral("Couldn’t load counts"), 0},
        {AsyncValue<CatalogueStats>::loading(), CatalogueSectionState::Status::Loading, QString(), 0},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.summary.toStdString());
        c().set(catalogueScreenTestStats, test.stats);
        // The status alone is no sign of a new value, as the first three steps all read Data; the
        // summary tells them apart.
        ASSERT_TRUE(waitUntil([&] { return section.status() == test.status && section.summary() == test.summary; }));
        EXPECT_EQ(section.rows().size(), test.rows);
    }
    // Whether the section is open is independent of the statistics: five changes leave it closed,
    // and toggle() opens it.
    EXPECT_FALSE(section.expanded());
    section.toggle();
    EXPECT_TRUE(section.expanded());
}

} // namespace
} // namespace zv::test
