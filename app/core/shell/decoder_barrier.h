#pragma once

#include <QCoroTask>

namespace zv {

class Clock;

// A pause between releasing one hardware decoder and creating the next on low-RAM devices,
// where the two would otherwise overlap. On this desktop the device is never low-RAM, so the
// wait returns at once. UI thread only.
class DecoderBarrier
{
public:
    DecoderBarrier() = delete;

    static constexpr int kSettleMs = 1500;

    static void markDecoderDisposed(Clock &clock);
    static void markDecoderDisposed();
    static QCoro::Task<void> awaitDecoderRelease(Clock &clock);
    static QCoro::Task<void> awaitDecoderRelease();
};

} // namespace zv
