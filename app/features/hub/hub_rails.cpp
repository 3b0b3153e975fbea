/*
 * Fills a category's home rail by taking videos in turn from its collections, so that one long
 * collection does not crowd out the others.
 */
#include "features/hub/hub_rails.h"

#include "core/reactive/ref.h"
#include "features/hub/hub_state.h"

#include <QSet>

namespace zv {

namespace {

constexpr int kHubRailMax = 10;
constexpr int kHubRailPasses = 4;

} // namespace

QList<HubItem> pickHubRailItems(const QList<HubCollection> &collections)
{
    QList<HubItem> taken;
    QSet<QString> ids;
    for (int pass = 0; pass < kHubRailPasses; ++pass) {
        bool tookAny = false;
        for (const HubCollection &collection : collections) {
            if (taken.size() >= kHubRailMax)
                return taken;
            if (collection.items.size() <= pass)
                continue;
            // The pass number is also the index into each collection, so a skipped item uses up
            // that collection's turn. With A = a, b and B = a, c the first pass takes only a, the
            // second b and c.
            const HubItem &item = collection.items.at(pass);
            if (item.id.isEmpty() || ids.contains(item.id))
                continue;
            ids.insert(item.id);
            taken.append(item);
            tookAny = true;
        }
        if (!tookAny || taken.size() >= kHubRailMax)
            break;
    }
    return taken;
}

const Family<QString, AsyncProvider<QList<HubItem>>> homeHubRailProvider =
    Family<QString, AsyncProvider<QList<HubItem>>>([](Ref ref, QString slug) -> QCoro::Task<QList<HubItem>> {
        co_return pickHubRailItems(co_await ref.watch(hubCategoryProvider(slug).future()));
    }).named("homeHubRailProvider");

} // namespace zv
