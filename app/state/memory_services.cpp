/*
 * Binds three providers to process-wide objects. They hand out raw pointers that the container
 * does not own, so an override has to outlive whoever still holds its pointer.
 */
#include "state/memory_services.h"

#include "core/async/clock.h"
#include "data/pending_deletions.h"
#include "data/sync_signal.h"

namespace zv {

const Provider<Clock *> memoryClockProvider = Provider<Clock *>([](Ref &) { return &systemClock(); }).named("memoryClockProvider");

const Provider<SyncSignal *> syncSignalProvider =
    Provider<SyncSignal *>([](Ref &) { return &SyncSignal::instance(); }).named("syncSignalProvider");

const Provider<PendingDeletions *> pendingDeletionsProvider =
    Provider<PendingDeletions *>([](Ref &) { return &PendingDeletions::instance(); }).named("pendingDeletionsProvider");

} // namespace zv
