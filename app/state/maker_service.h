#pragma once

#include "core/async/clock.h"
#include "core/reactive/provider.h"
#include "data/repositories/content_source.h"
#include "data/repositories/zelvonet_repository.h"
#include "data/sources/zelvonet_api.h"

#include <memory>

namespace zv {

// The waits of the service's questions (line checks, the presence poll); tests put a FakeClock
// here.
extern const Provider<Clock *> makerServiceClockProvider;
// The one client of the maker's service of the process.
extern const Provider<std::shared_ptr<ZelvonetApi>> zelvonetApiProvider;
// The one service repository, over the client, the device repository and the secure store.
extern const Provider<std::shared_ptr<ZelvonetRepository>> zelvonetRepositoryProvider;
// This device's identity pair; registers the device when no key is held.
extern const AsyncProvider<LinkInfo> linkInfoProvider;
// The maker's pooled-guide call that repositories top short guides up from.
extern const Provider<PooledEpgFetch> pooledEpgFetchProvider;

} // namespace zv
