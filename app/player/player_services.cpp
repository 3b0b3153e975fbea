/*
 * Supplies the player's replaceable services, a clock, an engine maker and a delivery probe, as
 * named providers with their real defaults, and keeps the flag that tells whether a player page is
 * open.
 */
#include "player/player_services.h"

#include "core/async/clock.h"
#include "core/reactive/ref.h"

namespace zv {

namespace {
// A plain flag and not a count: one call with false clears it however many calls set it.
bool g_fullPlayerOpen = false;
} // namespace

const Provider<Clock *> playerClockProvider =
    Provider<Clock *>([](Ref) -> Clock * { return &systemClock(); }).named("playerClockProvider");

const Provider<PlayerEngineFactory> playerEngineFactoryProvider =
    Provider<PlayerEngineFactory>([](Ref) -> PlayerEngineFactory {
        return [](const MpvPlayerEngine::Config &config) -> std::unique_ptr<LiveSupervisable> {
            return std::make_unique<MpvPlayerEngine>(config);
        };
    }).named("playerEngineFactoryProvider");

const Provider<DeliveryProbeCall> playerDeliveryProbeProvider =
    Provider<DeliveryProbeCall>([](Ref) -> DeliveryProbeCall {
        return [](QString url) { return DeliveryProbe::shared().probeDelivery(std::move(url)); };
    }).named("playerDeliveryProbeProvider");

bool fullPlayerOpen()
{
    return g_fullPlayerOpen;
}

void setFullPlayerOpen(bool open)
{
    g_fullPlayerOpen = open;
}

} // namespace zv
