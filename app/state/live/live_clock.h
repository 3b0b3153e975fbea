#pragma once

#include "core/reactive/provider.h"

namespace zv {

class Clock;

// "Now" and the waits of the Live tab's data and screens; tests put a FakeClock here.
extern const Provider<Clock *> liveClockProvider;

} // namespace zv
