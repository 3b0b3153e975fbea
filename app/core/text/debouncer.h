#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zv {

class Clock;
class ClockTimer;

// Runs the last action it was given once input has been quiet for `delay`; earlier actions never
// run. Belongs to the view state that made it and is disposed with it. UI thread only; the
// timer runs on the given clock.
class Debouncer
{
public:
    static constexpr std::chrono::milliseconds kDefaultDelay{300};

    explicit Debouncer(Clock &clock, std::chrono::milliseconds delay = kDefaultDelay);
    ~Debouncer();
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    // Replaces what was pending and waits `delay` again.
    void run(std::function<void()> action);
    // Drops what is pending; the debouncer stays usable.
    void cancel();
    // Drops what is pending and the timer itself: later runs do nothing.
    void dispose();

    bool isPending() const;
    std::chrono::milliseconds delay() const { return m_delay; }

private:
    std::chrono::milliseconds m_delay;
    std::unique_ptr<ClockTimer> m_timer;
};

} // namespace zv
