/*
 * Defines searchIndexReadyProvider with a check that answers false for every playlist without
 * touching the database it is given.
 */
#include "state/search_index_placeholder.h"

#include "core/reactive/ref.h"

namespace zv {

const Provider<SearchIndexReadyCheck> searchIndexReadyProvider =
    Provider<SearchIndexReadyCheck>([](Ref &) -> SearchIndexReadyCheck {
        return [](std::shared_ptr<AppDatabase>, QString) -> QCoro::Task<bool> { co_return false; };
    }).named("searchIndexReadyProvider");

} // namespace zv
