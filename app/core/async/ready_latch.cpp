#include "core/async/ready_latch.h"

#include "core/async/kept_at_exit.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zv {

struct ReadyLatch::State
{
    bool open = false;
    std::vector<std::coroutine_handle<>> waiters;
};

ReadyLatch::ReadyLatch() : m_state(std::make_shared<State>()) {}

bool ReadyLatch::isOpen() const
{
    return m_state->open;
}

void ReadyLatch::open()
{
    if (m_state->open)
        return;
    m_state->open = true;
    auto waiters = std::move(m_state->waiters);
    for (auto h : waiters)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<void> ReadyLatch::wait() const
{
    // The state is held by the frame, so the latch object itself may go away meanwhile.
    struct Awaiter
    {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->open; }
        void await_suspend(std::coroutine_handle<> h) const
        {
            state->waiters.push_back(h);
            keptAtExit(h.address());
        }
        void await_resume() const noexcept {}
    };
    // A named awaiter: GCC 12 destroys a braced temporary awaiter twice.
    Awaiter awaiter{m_state};
    co_await awaiter;
}

} // namespace zv
