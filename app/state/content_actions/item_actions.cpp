/*
 * Answers whether a category is adult, serves the favourite and resume state of single items, and
 * toggles favourites. Views read the two provider families; toggleFavourite settles the adult flag
 * first, then writes through the repository and invalidates the matching favourite entry so that
 * views read it again. Reading and writing treat unknown adult ids in opposite ways: a read
 * answers false, a write waits and then answers true.
 */
#include "state/content_actions/item_actions.h"

#include "core/async/timeout.h"
#include "core/reactive/holder_engine.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/ref.h"
#include "data/repositories/favourites_repository.h"
#include "data/repositories/history_repository.h"
#include "state/state_spine.h"

#include <QPointer>

namespace zv {

bool isAdultCategory(ProviderContainer &container, const std::optional<QString> &categoryId)
{
    if (!categoryId)
        return false;
    // A hook that throws counts as ids not known, so drawing a view never fails here.
    try {
        const std::optional<QSet<QString>> ids = contentActionHooks().adultCategoryIds(container);
        return ids && ids->contains(*categoryId);
    } catch (...) {
        return false;
    }
}

const Provider<Clock *> itemActionsClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("itemActionsClockProvider");

QCoro::Task<bool> isAdultCategoryForWrite(ProviderContainer &container, std::optional<QString> categoryId)
{
    if (!categoryId || categoryId->isEmpty())
        co_return false;
    std::optional<QSet<QString>> ids;
    try {
        ids = contentActionHooks().adultCategoryIds(container);
    } catch (...) {
        // A failed quick read is handled like ids still loading and goes on to the wait below.
        ids.reset();
    }
    if (!ids) {
        const QPointer<ProviderContainer> alive(&container);
        Clock *clock = container.read(itemActionsClockProvider);
        try {
            auto settling = withTimeout(contentActionHooks().settledAdultCategoryIds(container), kAdultIdsWriteWait, *clock);
            ids = co_await std::move(settling);
        } catch (...) {
            // A timeout or a failure leaves the ids unknown, which the last line counts as adult.
            ids.reset();
        }
        // Throws instead of answering, because callers such as toggleFavourite go on to read from
        // the container. It stands outside the try block so that nothing here swallows it.
        if (!alive || alive->isDisposed())
            throw HolderDisposedError("the scope went while the adult ids were awaited");
    }
    // With ids {"12"}, category "12" gives true and "7" gives false; with no ids both give true.
    co_return !ids || ids->contains(*categoryId);
}

const Family<FavouriteRef, AsyncProvider<bool>> isFavouriteProvider =
    Family<FavouriteRef, AsyncProvider<bool>>([](Ref ref, FavouriteRef key) -> QCoro::Task<bool> {
        const auto repo = ref.watch(favouritesRepositoryProvider);
        auto asking = repo->isFavourite(key.contentType, key.contentId, key.playlistId);
        const bool favourite = co_await std::move(asking);
        co_return favourite;
    }).named("isFavouriteProvider");

const Family<ResumeKey, AsyncProvider<std::optional<WatchHistoryData>>> resumeProgressProvider =
    Family<ResumeKey, AsyncProvider<std::optional<WatchHistoryData>>>(
        [](Ref ref, ResumeKey key) -> QCoro::Task<std::optional<WatchHistoryData>> {
            const auto repo = ref.watch(historyRepositoryProvider);
            auto reading = repo->progressFor(key.contentId, QStringLiteral("movie"), key.playlistId);
            std::optional<WatchHistoryData> row = co_await std::move(reading);
            co_return row;
        })
        .named("resumeProgressProvider");

namespace {

// Keeps empty strings out of the stored row, and lets an empty category id skip the adult wait.
OptText orNone(const QString &text)
{
    return text.isEmpty() ? OptText() : OptText(text);
}

} // namespace

QCoro::Task<bool> toggleFavourite(ProviderContainer &container, FavouriteToggle item)
{
    FavouriteItem row;
    row.contentType = item.contentType;
    row.contentId = item.contentId;
    row.playlistId = item.playlistId;
    bool adult = item.isAdult;
    if (!adult) {
        auto judging = isAdultCategoryForWrite(container, orNone(item.categoryId));
        adult = co_await std::move(judging);
    }
    row.isAdult = adult;
    row.title = orNone(item.title);
    row.imageUrl = orNone(item.imageUrl);
    row.year = item.year;
    row.containerExt = item.containerExt;
    row.categoryId = orNone(item.categoryId);
    const auto repo = container.read(favouritesRepositoryProvider);
    auto toggling = repo->toggle(row);
    const bool now = co_await std::move(toggling);
    // Must follow the finished write, or a view could read the old answer again. The key has to
    // equal the one views use, field by field.
    container.invalidate(isFavouriteProvider(FavouriteRef{item.contentType, item.contentId, item.playlistId}));
    co_return now;
}

} // namespace zv
