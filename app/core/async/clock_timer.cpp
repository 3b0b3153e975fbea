/*
 * Builds timers from clock sleeps that cannot be called off: start, cancel and each periodic round
 * raise a generation number, and a wake-up carrying an older number does nothing. The callback
 * lives in a shared State that a pending sleep holds weakly, so the sleep finds nothing once the
 * timer is gone. The clock is held by reference and must outlive the timer.
 */
#include "core/async/clock_timer.h"

#include "core/async/clock.h"

#include <QCoroTask>

namespace zv {

struct ClockTimer::State
{
    unsigned long long generation = 0;
    bool active = false;
    bool periodic = false;
    std::chrono::microseconds period{0};
    std::function<void()> fire;
};

namespace {

// Sleeps, then hands the wake-up to `wake`; the state is held weakly, so a destroyed timer
// leaves only the sleep behind.
QCoro::Task<void> sleepThen(Clock &clock, std::chrono::microseconds delay, std::function<void()> wake)
{
    auto sleeping = clock.sleep(delay);
    co_await sleeping;
    wake();
}

} // namespace

ClockTimer::ClockTimer(Clock &clock) : m_clock(clock), m_state(std::make_shared<State>()) {}

ClockTimer::~ClockTimer()
{
    cancel();
}

void ClockTimer::start(std::chrono::microseconds delay, std::function<void()> fire)
{
    m_state->periodic = false;
    m_state->fire = std::move(fire);
    arm(delay);
}

void ClockTimer::startPeriodic(std::chrono::microseconds period, std::function<void()> fire)
{
    m_state->periodic = true;
    m_state->period = period;
    m_state->fire = std::move(fire);
    arm(period);
}

void ClockTimer::cancel()
{
    ++m_state->generation;
    m_state->active = false;
    m_state->fire = nullptr;
}

bool ClockTimer::isActive() const
{
    return m_state->active;
}

void ClockTimer::arm(std::chrono::microseconds delay)
{
    m_state->active = true;
    // After two starts in a row on a new timer the generation is 2, so the first sleep wakes with
    // 1 and returns.
    run(m_clock, m_state, delay, ++m_state->generation);
}

void ClockTimer::run(Clock &clock, std::weak_ptr<State> weak, std::chrono::microseconds delay,
                     unsigned long long generation)
{
    auto task = sleepThen(clock, delay, [&clock, weak, generation] {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || !state->active || state->generation != generation)
            return;
        // Copied: the callback may restart, cancel or destroy the timer.
        const std::function<void()> fire = state->fire;
        // The next round is armed before the callback runs, so a cancel() or start() inside the
        // callback outdates it.
        if (state->periodic)
            run(clock, weak, state->period, ++state->generation);
        else
            state->active = false;
        if (fire)
            fire();
    });
    Q_UNUSED(task)
}

} // namespace zv
