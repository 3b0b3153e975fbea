/*
 * Delays an action by restarting a single timer, whose absence marks the debouncer as disposed.
 */
#include "core/text/debouncer.h"

#include "core/async/clock_timer.h"

namespace zv {

Debouncer::Debouncer(Clock &clock, std::chrono::milliseconds delay)
    : m_delay(delay)
    , m_timer(std::make_unique<ClockTimer>(clock))
{
}

// Defined here because the header only forward-declares ClockTimer, and unique_ptr needs the
// complete type to delete it.
Debouncer::~Debouncer() = default;

void Debouncer::run(std::function<void()> action)
{
    if (!m_timer)
        return;
    m_timer->start(m_delay, std::move(action));
}

void Debouncer::cancel()
{
    if (m_timer)
        m_timer->cancel();
}

void Debouncer::dispose()
{
    m_timer.reset();
}

bool Debouncer::isPending() const
{
    return m_timer && m_timer->isActive();
}

} // namespace zv
