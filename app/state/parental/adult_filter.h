#pragma once

#include "core/async/clock.h"
#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/models/category.h"
#include "data/models/live_channel.h"
#include "data/models/movie.h"
#include "data/models/series.h"
#include "state/state_spine.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace zv {

class ProviderContainer;

// What counts as adult content, and whether this run may show it: name tests, per-playlist
// category-id sets, the session's unlock, and the list filters that combine them.

enum class AdultVisibility { visible, hidden };

// Name tests.
bool isAdultItemTitle(const QString &title);
bool isAdultTitleStrict(const QString &title);
bool isAdultCategoryName(const QString &name);
bool isAdultRow(const QSet<QString> &adultCategoryIds, const std::optional<QString> &categoryId, bool storedAdult,
                const std::optional<QString> &title);

// List filters: the list itself when nothing is hidden (or a film or series list falls open),
// else a new list in the input order.
QList<LiveChannel> filterAdultChannels(const QList<LiveChannel> &channels, AdultVisibility visibility,
                                       const QSet<QString> &adultCategoryIds, bool strict);
QList<Category> filterAdultCategories(const QList<Category> &categories, AdultVisibility visibility);
enum class FallOpen { allowed, never };
// A kid profile's films and series never fall open, like its strict channel lists.
FallOpen fallOpenFor(bool strict, FallOpen wanted = FallOpen::allowed);
QList<Movie> filterAdultMovies(const QList<Movie> &movies, AdultVisibility visibility,
                               const QSet<QString> &adultCategoryIds, FallOpen fallOpen = FallOpen::allowed);
QList<Series> filterAdultSeries(const QList<Series> &series, AdultVisibility visibility,
                                const QSet<QString> &adultCategoryIds, FallOpen fallOpen = FallOpen::allowed);

// The time source of the unlock and of the retries of failed category lists.
inline const Provider<Clock *> &adultClockProvider = parentalClockProvider;

// The session's unlock: when the PIN was last entered in this run, none while locked. It
// belongs to the profile that was current then: switching profiles locks again.
extern const SettableProvider<std::optional<QDateTime>> adultUnlockedAtProvider;
QDateTime markAdultUnlocked(ProviderContainer &ref);
void lockAdult(ProviderContainer &ref);
extern const Provider<AdultVisibility> adultVisibilityProvider;
// True for a kid profile.
extern const Provider<bool> adultStrictProvider;

// Adult category ids (live, film and series together).
extern const AsyncProvider<QSet<QString>> adultCategoryIdsProvider;
extern const Family<QString, AsyncProvider<std::optional<QSet<QString>>>> adultCategoryIdsForPlaylistProvider;
extern const Family<QString, AsyncProvider<std::optional<QSet<QString>>>> adultVodCategoryIdsForPlaylistProvider;
extern const AsyncProvider<QSet<QString>> highResCategoryIdsProvider;

} // namespace zv
