/*
 * Remembers the monotonic time of the latest decoder release and makes a later caller sleep for
 * the rest of the settling period. The two times are subtracted, so mark and wait must use the
 * same clock.
 */
#include "core/shell/decoder_barrier.h"

#include "core/async/clock.h"
#include "core/shell/device_tier.h"

#include <optional>

namespace zv {

namespace {

std::optional<std::int64_t> &lastReleaseMicros()
{
    static std::optional<std::int64_t> last;
    return last;
}

} // namespace

void DecoderBarrier::markDecoderDisposed(Clock &clock)
{
    lastReleaseMicros() = clock.monotonicMicros();
}

void DecoderBarrier::markDecoderDisposed()
{
    markDecoderDisposed(systemClock());
}

QCoro::Task<void> DecoderBarrier::awaitDecoderRelease(Clock &clock)
{
    const std::optional<std::int64_t> last = lastReleaseMicros();
    if (!DeviceTier::isLowRam() || !last)
        co_return;
    // In microseconds: 400 ms after a release, 1,500,000 - 400,000 leaves 1,100,000 to sleep; from
    // 1500 ms on nothing is left.
    const std::int64_t remaining = *last + std::int64_t(kSettleMs) * 1000 - clock.monotonicMicros();
    if (remaining > 0) {
        auto settle = clock.sleep(std::chrono::microseconds(remaining));
        co_await std::move(settle);
    }
}

QCoro::Task<void> DecoderBarrier::awaitDecoderRelease()
{
    return awaitDecoderRelease(systemClock());
}

} // namespace zv
