#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zv {

class Clock;

// A one-shot or periodic timer on a Clock, so timing rules run on a FakeClock in tests. Each
// owner keeps its own: starting again or cancelling drops the pending wake-up, and nothing
// fires after the timer is destroyed. The sleep under a dropped wake-up still runs out on the
// clock; it just finds nothing to call. UI thread only.
class ClockTimer
{
public:
    explicit ClockTimer(Clock &clock);
    ~ClockTimer();
    ClockTimer(const ClockTimer &) = delete;
    ClockTimer &operator=(const ClockTimer &) = delete;

    // Fires `fire` once, `delay` from now, replacing what was pending.
    void start(std::chrono::microseconds delay, std::function<void()> fire);
    // Fires `fire` every `period` from now until cancelled.
    void startPeriodic(std::chrono::microseconds period, std::function<void()> fire);
    void cancel();
    bool isActive() const;

    Clock &clock() const { return m_clock; }

private:
    struct State;
    void arm(std::chrono::microseconds delay);
    static void run(Clock &clock, std::weak_ptr<State> weak, std::chrono::microseconds delay, unsigned long long generation);

    Clock &m_clock;
    std::shared_ptr<State> m_state;
};

} // namespace zv
