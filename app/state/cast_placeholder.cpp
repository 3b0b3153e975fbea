/*
 * Starts with no connected receiver and answers every hand-over request with false, ignoring the
 * request's contents.
 */
#include "state/cast_placeholder.h"

namespace zv {

const SettableProvider<std::optional<CastDevice>> castConnectedDeviceProvider =
    SettableProvider<std::optional<CastDevice>>(std::optional<CastDevice>()).named("castConnectedDeviceProvider");

QCoro::Task<bool> castMedia(ProviderContainer &, CastMediaRequest)
{
    co_return false;
}

} // namespace zv
