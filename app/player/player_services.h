#pragma once

#include "core/reactive/provider.h"
#include "data/sources/delivery_probe.h"
#include "player/mpv_player_engine.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace zv {

class Clock;

// The clock of every timer of the player entry and the player page; tests put a FakeClock here.
extern const Provider<Clock *> playerClockProvider;

// Makes the player page's engine. libmpv cannot run on a fake clock, so tests that drive the
// page's timers put a fake engine here.
using PlayerEngineFactory = std::function<std::unique_ptr<LiveSupervisable>(const MpvPlayerEngine::Config &)>;
extern const Provider<PlayerEngineFactory> playerEngineFactoryProvider;

// Whether a stream's host delivers at all, asked when the error card shows; tests answer it.
using DeliveryProbeCall = std::function<QCoro::Task<DeliveryVerdict>(QString url)>;
extern const Provider<DeliveryProbeCall> playerDeliveryProbeProvider;

// True from the moment a player page starts until it is disposed; while it is set the
// recorder's poster lookup answers empty. Process-wide, UI thread only.
bool fullPlayerOpen();
void setFullPlayerOpen(bool open);

} // namespace zv
