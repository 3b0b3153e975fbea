/*
 * Counts running jobs and gives each busy spell its own latch, which opens when the count falls
 * back to zero.
 */
#include "core/async/settle_count.h"

namespace zv {

void SettleCount::add()
{
    if (m_count++ == 0)
        m_idle = std::make_shared<ReadyLatch>();
}

void SettleCount::done()
{
    if (m_count > 0 && --m_count == 0)
        m_idle->open();
}

QCoro::Task<void> SettleCount::settled() const
{
    if (m_count == 0)
        co_return;
    const std::shared_ptr<ReadyLatch> idle = m_idle;
    auto waiting = idle->wait();
    co_await waiting;
}

} // namespace zv
