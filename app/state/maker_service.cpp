/*
 * Wires the service client, the repository built over it and two users of that repository into the
 * provider graph. The device identity and the pooled guide both watch the one repository provider,
 * so they work on the same client, device repository and secure store.
 */
#include "state/maker_service.h"

#include "core/reactive/ref.h"
#include "state/state_spine.h"

namespace zv {

const Provider<Clock *> makerServiceClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("makerServiceClockProvider");

const Provider<std::shared_ptr<ZelvonetApi>> zelvonetApiProvider =
    Provider<std::shared_ptr<ZelvonetApi>>([](Ref &) { return std::make_shared<ZelvonetApi>(); }).named("zelvonetApiProvider");

// The heartbeat asks for the repository before the root gate opens the database, so the
// database is read only when an account playlist operation first needs it.
const Provider<std::shared_ptr<ZelvonetRepository>> zelvonetRepositoryProvider =
    Provider<std::shared_ptr<ZelvonetRepository>>([](Ref &ref) {
        auto service = std::make_shared<ZelvonetRepository>(ref.watch(zelvonetApiProvider), ref.watch(deviceRepositoryProvider),
                                                            nullptr, ref.watch(secureStorageProvider),
                                                            *ref.watch(makerServiceClockProvider));
        // Uses read, not watch, so a change of the database provider does not rebuild the
        // repository.
        service->setDatabaseSource([ref] { return ref.read(appDatabaseProvider); });
        return service;
    }).named("zelvonetRepositoryProvider");

const AsyncProvider<LinkInfo> linkInfoProvider =
    AsyncProvider<LinkInfo>([](Ref ref) -> QCoro::Task<LinkInfo> {
        // This local pointer keeps the repository alive while the registration is awaited.
        const std::shared_ptr<ZelvonetRepository> service = ref.watch(zelvonetRepositoryProvider);
        auto registering = service->ensureRegistered();
        co_return co_await std::move(registering);
    }).named("linkInfoProvider");

const Provider<PooledEpgFetch> pooledEpgFetchProvider =
    Provider<PooledEpgFetch>([](Ref &ref) -> PooledEpgFetch {
        std::shared_ptr<ZelvonetRepository> service = ref.watch(zelvonetRepositoryProvider);
        // The returned function shares ownership of the repository. After a rebuild, watchers get
        // a new function, while a copy held elsewhere goes on calling the earlier repository.
        return [service](QString deviceId, QString deviceKey, QJsonArray channels, int hours) {
            return service->pooledEpg(std::move(deviceId), std::move(deviceKey), std::move(channels), hours);
        };
    }).named("pooledEpgFetchProvider");

} // namespace zv
