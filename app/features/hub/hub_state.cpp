#include "features/hub/hub_state.h"

#include "core/reactive/ref.h"

#include <algorithm>

namespace zv {

// Stand-in until the hub's service lands: the built-ins, no collections, no featured list and
// pages that never load.

struct HubCollectionNotifier::Impl
{
};

HubCollectionNotifier::HubCollectionNotifier(Ref &, qint64 collectionId)
    : Notifier<HubCollectionPage>({}), m_id(collectionId), m_impl(std::make_unique<Impl>())
{
}

HubCollectionNotifier::~HubCollectionNotifier() = default;

QCoro::Task<void> HubCollectionNotifier::loadMore()
{
    co_return;
}

std::chrono::seconds hubRetryDelay(int failures)
{
    const int n = std::max(failures, 1);
    return std::min(std::chrono::seconds(30) * (1 << std::min(n - 1, 5)), std::chrono::seconds(600));
}

const Provider<Clock *> hubClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("hubClockProvider");

const AsyncProvider<QList<HubCat>> hubCategoriesProvider =
    AsyncProvider<QList<HubCat>>([](Ref) -> QCoro::Task<QList<HubCat>> { co_return hubBuiltInCats(); })
        .named("hubCategoriesProvider");

const Family<QString, AsyncProvider<QList<HubCollection>>> hubCategoryProvider =
    Family<QString, AsyncProvider<QList<HubCollection>>>([](Ref, QString) -> QCoro::Task<QList<HubCollection>> {
        co_return QList<HubCollection>{};
    }).named("hubCategoryProvider");

const AsyncProvider<QList<HubFeatured>> hubFeaturedProvider =
    AsyncProvider<QList<HubFeatured>>([](Ref) -> QCoro::Task<QList<HubFeatured>> { co_return QList<HubFeatured>{}; })
        .named("hubFeaturedProvider");

const Family<qint64, NotifierProvider<HubCollectionNotifier>> hubCollectionProvider =
    Family<qint64, NotifierProvider<HubCollectionNotifier>>([](Ref &ref, qint64 id) {
        return std::make_unique<HubCollectionNotifier>(ref, id);
    }).named("hubCollectionProvider");

} // namespace zv
