/*
 * Hands the Live code the system clock through a replaceable provider.
 */
#include "state/live/live_clock.h"

#include "core/async/clock.h"

namespace zv {

const Provider<Clock *> liveClockProvider =
    Provider<Clock *>([](Ref &) { return &systemClock(); }).named("liveClockProvider");

} // namespace zv
