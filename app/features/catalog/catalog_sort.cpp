/*
 * Sorts copies of film and series lists in four orders and works out how many poster columns fit a
 * width. Both public sort functions go through one template, which reads either model through the
 * overloads of SortFields, so the two catalogues follow the same rules. A missing time, year or
 * rating counts as 0, which puts it behind positive values until the list is reversed. The column
 * count comes from the poster grid's own layout and is then clamped.
 */
#include "features/catalog/catalog_sort.h"

#include "widgets/poster_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {

namespace detail {

bool catalogTitleBefore(const QString &a, const QString &b)
{
    // QString's operator< compares UTF-16 code units, which is the order wanted here.
    return a.toLower() < b.toLower();
}

bool catalogIdDescBefore(const QString &a, const QString &b)
{
    // Comparing numbers puts "10" before "9", where a descending text comparison would put "9"
    // first.
    const qint64 left = a.toLongLong();
    const qint64 right = b.toLongLong();
    return right < left;
}

int catalogYearInt(const std::optional<QString> &year)
{
    if (!year)
        return 0;
    bool ok = false;
    // "2021-05-01" is cut to "2021" and gives 2021; "n/a" fails to parse and gives 0, just like a
    // missing year.
    const int value = year->left(4).toInt(&ok);
    return ok ? value : 0;
}

} // namespace detail

namespace {

// What the four orders read of a film or a series.
struct SortFields
{
    static const QString &name(const Movie &m) { return m.name(); }
    static const QString &name(const Series &s) { return s.name(); }
    static const QString &id(const Movie &m) { return m.streamId(); }
    static const QString &id(const Series &s) { return s.seriesId(); }
    static qint64 recency(const Movie &m) { return m.added().value_or(0); }
    static qint64 recency(const Series &s) { return s.lastModified().value_or(0); }
    static const std::optional<QString> &year(const Movie &m) { return m.year(); }
    static const std::optional<QString> &year(const Series &s) { return s.year(); }
    static double rating(const Movie &m) { return m.rating().value_or(0); }
    static double rating(const Series &s) { return s.rating().value_or(0); }
};

template<typename T>
QList<T> sortedCatalogue(const QList<T> &items, CatalogSort sort, bool reverse)
{
    // Shares its data with the caller's list until the first non-const access detaches it, so the
    // sorting below does not reach that list.
    QList<T> out = items;
    switch (sort) {
    case CatalogSort::recentlyAdded:
        std::sort(out.begin(), out.end(), [](const T &a, const T &b) {
            const qint64 ra = SortFields::recency(a);
            const qint64 rb = SortFields::recency(b);
            if (ra != rb)
                return rb < ra;
            // Equal times, including two missing ones, fall back to the higher id first: times 50,
            // 70, 50 with ids 3, 1, 12 come out as ids 1, 12, 3.
            return detail::catalogIdDescBefore(SortFields::id(a), SortFields::id(b));
        });
        break;
    case CatalogSort::titleAZ: {
        // Folded once per title, not once per comparison.
        QList<std::pair<QString, T>> keyed;
        keyed.reserve(out.size());
        for (const T &item : out)
            keyed.append({SortFields::name(item).toLower(), item});
        // Gives the same order as catalogTitleBefore(), since both compare lower-cased names by
        // code unit.
        std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (qsizetype i = 0; i < keyed.size(); ++i)
            out[i] = keyed[i].second;
        break;
    }
    case CatalogSort::year:
        std::sort(out.begin(), out.end(), [](const T &a, const T &b) {
            return detail::catalogYearInt(SortFields::year(b)) < detail::catalogYearInt(SortFields::year(a));
        });
        break;
    case CatalogSort::rating:
        std::sort(out.begin(), out.end(), [](const T &a, const T &b) { return SortFields::rating(b) < SortFields::rating(a); });
        break;
    }
    // Ties are turned round too: with recentlyAdded, equal times now run from the lower id up, and
    // in the year order titles without a year come first.
    if (reverse)
        std::reverse(out.begin(), out.end());
    return out;
}

constexpr int kMinCatalogColumns = 2;
constexpr int kMaxCatalogColumns = 12;
constexpr double kCatalogGridInset = 16;
constexpr double kCatalogGridSpacing = 16;

} // namespace

QString catalogSortLabelKey(CatalogSort sort)
{
    switch (sort) {
    case CatalogSort::recentlyAdded:
        return QStringLiteral("sort_recently_added");
    case CatalogSort::titleAZ:
        return QStringLiteral("sort_title_az");
    case CatalogSort::year:
        return QStringLiteral("sort_year");
    case CatalogSort::rating:
        break;
    }
    return QStringLiteral("sort_rating");
}

QList<Movie> sortMovies(const QList<Movie> &movies, CatalogSort sort, bool reverse)
{
    return sortedCatalogue(movies, sort, reverse);
}

QList<Series> sortSeries(const QList<Series> &series, CatalogSort sort, bool reverse)
{
    return sortedCatalogue(series, sort, reverse);
}

int catalogColumnsForWidth(double width)
{
    // The grid's own layout with full-size tiles (an unbounded height) is ceil((width - 32) / 216).
    const PosterGridLayout layout =
        PosterGridLayout::compute(width, std::numeric_limits<double>::infinity(), kCatalogGridInset, kCatalogGridSpacing);
    // Width 1000 gives ceil(968 / 216) = 5 columns; width 200 gives 1, raised to 2; width 3000
    // gives 14, cut to 12.
    return std::clamp(layout.columns, kMinCatalogColumns, kMaxCatalogColumns);
}

} // namespace zv
