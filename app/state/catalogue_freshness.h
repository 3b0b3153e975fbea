#pragma once

#include "core/reactive/provider.h"

#include <QList>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

namespace zv {

inline constexpr int kMaxFreshCategories = 8;
// On a device tier with little memory, which this desktop never reports.
inline constexpr int kMaxFreshCategoriesLowMemory = 4;

// How many fresh categories views that combine many categories load first.
int maxFreshCategories();

// Whether a category name reads as new, recently added, latest or sports: one of those words,
// in any case, as a whole word anywhere in the name.
bool isFreshCategoryName(const QString &name);

// The fresh items (at most `limit`, the first ones found) and the rest, both in input order.
template<typename T, typename NameOf>
std::pair<QList<T>, QList<T>> splitFreshCategories(const QList<T> &items, NameOf nameOf, int limit = maxFreshCategories())
{
    std::pair<QList<T>, QList<T>> split;
    for (const T &item : items) {
        if (split.first.size() < limit && isFreshCategoryName(nameOf(item)))
            split.first.append(item);
        else
            split.second.append(item);
    }
    return split;
}

// The delay before the next refresh bump after a revalidation: 2 s after a quiet minute,
// otherwise the rest of the minute since the last bump, never less than 2 s. Times are
// milliseconds on one monotonic clock.
std::chrono::milliseconds revalidationWait(std::optional<std::int64_t> lastBumpMs, std::int64_t nowMs);

// Views of catalogue data reload when this changes; any part may add 1 to it.
extern const SettableProvider<int> catalogueRefreshTickProvider;
// While alive, turns background revalidations of cached catalogue lists into at most one
// refresh bump a minute. The application root keeps it alive.
extern const Provider<std::monostate> catalogueRevalidationBridgeProvider;

} // namespace zv
