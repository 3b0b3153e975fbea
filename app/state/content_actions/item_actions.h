#pragma once

#include "core/async/clock.h"
#include "core/reactive/family.h"
#include "core/reactive/provider.h"
#include "data/database/db_rows.h"
#include "state/content_actions/content_action_hooks.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace zv {

class ProviderContainer;

// True when the id is among the active playlist's adult category ids as known right now;
// false for none, while they load, and on any failure.
bool isAdultCategory(ProviderContainer &container, const std::optional<QString> &categoryId);

// The clock of the adult-id wait below; tests put a FakeClock here.
extern const Provider<Clock *> itemActionsClockProvider;
inline constexpr std::chrono::milliseconds kAdultIdsWriteWait{10'000};

// Whether a stored item (favourite, My List, group member) must carry the adult flag for its
// category. Unlike isAdultCategory it waits, up to kAdultIdsWriteWait, for the adult ids that are
// still loading, and counts the category as adult when they stay unknown: a row written unflagged
// would show an adult title while adult content is hidden. No category id: false at once.
QCoro::Task<bool> isAdultCategoryForWrite(ProviderContainer &container, std::optional<QString> categoryId);

// Whether the current profile has the item as a favourite; refreshed by toggleFavourite.
extern const Family<FavouriteRef, AsyncProvider<bool>> isFavouriteProvider;
// The film's watch-history row of the current profile, or none.
extern const Family<ResumeKey, AsyncProvider<std::optional<WatchHistoryData>>> resumeProgressProvider;

struct FavouriteToggle
{
    QString categoryId;
    QString contentId;
    QString contentType;
    QString imageUrl;
    QString playlistId;
    QString title;
    std::optional<QString> containerExt{};
    bool isAdult = false;
    std::optional<QString> year{};
};

// Adds the favourite or removes it; true when it is a favourite now. The adult flag follows
// isAdultCategoryForWrite.
QCoro::Task<bool> toggleFavourite(ProviderContainer &container, FavouriteToggle item);

} // namespace zv
