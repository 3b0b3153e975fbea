/*
 * Answers the parental questions with fixed results: the title and category name checks say no,
 * the filters hand back the list they were given, and the category id providers complete with
 * empty sets. The one piece of state is the unlock time, which markAdultUnlocked sets and
 * lockAdult clears in the container passed to them.
 */
#include "features/parental/adult_filter.h"

#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"

namespace zv {

// Stand-ins until the adult rules are filled in: nothing is judged adult, nothing is hidden.

bool isAdultItemTitle(const QString &)
{
    return false;
}

bool isAdultTitleStrict(const QString &)
{
    return false;
}

bool isAdultCategoryName(const QString &)
{
    return false;
}

bool isAdultRow(const QSet<QString> &, const std::optional<QString> &, bool storedAdult, const std::optional<QString> &)
{
    // The row's stored flag decides alone; the other three arguments take no part.
    return storedAdult;
}

QList<LiveChannel> filterAdultChannels(const QList<LiveChannel> &channels, AdultVisibility, const QSet<QString> &, bool)
{
    // QList shares its data implicitly, so handing the list back copies no rows.
    return channels;
}

QList<Category> filterAdultCategories(const QList<Category> &categories, AdultVisibility)
{
    return categories;
}

QList<Movie> filterAdultMovies(const QList<Movie> &movies, AdultVisibility, const QSet<QString> &, FallOpen)
{
    return movies;
}

QList<Series> filterAdultSeries(const QList<Series> &series, AdultVisibility, const QSet<QString> &, FallOpen)
{
    return series;
}

// An empty optional means that no unlock is in force; lockAdult returns to this same value.
const SettableProvider<std::optional<QDateTime>> adultUnlockedAtProvider =
    SettableProvider<std::optional<QDateTime>>(std::optional<QDateTime>()).named("adultUnlockedAtProvider");

QDateTime markAdultUnlocked(ProviderContainer &ref)
{
    // One reading of the clock serves both the provider and the caller, so the two times are
    // equal.
    const QDateTime now = QDateTime::currentDateTime();
    ref.set(adultUnlockedAtProvider, std::optional<QDateTime>(now));
    return now;
}

void lockAdult(ProviderContainer &ref)
{
    ref.set(adultUnlockedAtProvider, std::optional<QDateTime>());
}

const Provider<AdultVisibility> adultVisibilityProvider =
    Provider<AdultVisibility>([](Ref &) { return AdultVisibility::hidden; }).named("adultVisibilityProvider");
const Provider<bool> adultStrictProvider = Provider<bool>([](Ref &) { return false; }).named("adultStrictProvider");

namespace {
QCoro::Task<QSet<QString>> noIds()
{
    co_return QSet<QString>{};
}
// Gives an optional that does hold a set, an empty one, so a reader sees "known, and none" rather
// than nullopt.
QCoro::Task<std::optional<QSet<QString>>> noIdsYet()
{
    co_return QSet<QString>{};
}
} // namespace

const AsyncProvider<QSet<QString>> adultCategoryIdsProvider =
    AsyncProvider<QSet<QString>>([](Ref) { return noIds(); }).named("adultCategoryIdsProvider");
// The key is ignored: every playlist gets the same empty set.
const Family<QString, AsyncProvider<std::optional<QSet<QString>>>> adultCategoryIdsForPlaylistProvider =
    Family<QString, AsyncProvider<std::optional<QSet<QString>>>>([](Ref, QString) { return noIdsYet(); })
        .named("adultCategoryIdsForPlaylistProvider");
const Family<QString, AsyncProvider<std::optional<QSet<QString>>>> adultVodCategoryIdsForPlaylistProvider =
    Family<QString, AsyncProvider<std::optional<QSet<QString>>>>([](Ref, QString) { return noIdsYet(); })
        .named("adultVodCategoryIdsForPlaylistProvider");
const AsyncProvider<QSet<QString>> highResCategoryIdsProvider =
    AsyncProvider<QSet<QString>>([](Ref) { return noIds(); }).named("highResCategoryIdsProvider");

} // namespace zv
