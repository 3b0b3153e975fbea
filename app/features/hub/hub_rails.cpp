#include "features/hub/hub_rails.h"

#include "core/reactive/ref.h"
#include "features/hub/hub_state.h"

namespace zv {

QList<HubItem> pickHubRailItems(const QList<HubCollection> &)
{
    return {};
}

const Family<QString, AsyncProvider<QList<HubItem>>> homeHubRailProvider =
    Family<QString, AsyncProvider<QList<HubItem>>>([](Ref, QString) -> QCoro::Task<QList<HubItem>> {
        co_return QList<HubItem>{};
    }).named("homeHubRailProvider");

} // namespace zv
