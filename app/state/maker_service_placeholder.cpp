/*
 * Forces a new pull by dropping the provider's value, then waits on its future within the limit.
 */
#include "state/maker_service_placeholder.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/provider_container.h"
#include "state/cross_device_placeholder.h"

namespace zv {

QCoro::Task<void> refreshCrossDeviceHistoryNow(ProviderContainer &ref, Clock &clock, std::chrono::milliseconds limit)
{
    // Must come before the read, which could otherwise answer with the earlier result.
    ref.invalidate(crossDeviceHistoryProvider);
    try {
        auto pulling = ref.read(crossDeviceHistoryProvider.future(), limit, clock);
        co_await std::move(pulling);
    } catch (...) {
    }
}

} // namespace zv
