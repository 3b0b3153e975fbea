#pragma once

#include "core/reactive/provider.h"

namespace zv {

class Clock;
class PendingDeletions;
class SyncSignal;

// What the preference-backed memories of the state layer (stream health, hidden sets, pins,
// category order, catalogue freshness) reach besides the preferences store. Each defaults to
// the process-wide object; tests put their own here.

// "Now" and the timers of these memories.
extern const Provider<Clock *> memoryClockProvider;
extern const Provider<SyncSignal *> syncSignalProvider;
extern const Provider<PendingDeletions *> pendingDeletionsProvider;

} // namespace zv
