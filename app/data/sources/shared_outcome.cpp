#include "data/sources/shared_outcome.h"

#include "core/async/kept_at_exit.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <utility>
#include <vector>

namespace zv {

struct SharedOutcome::State
{
    bool settled = false;
    std::any value;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void wakeAll()
    {
        for (const auto handle : std::exchange(waiters, {}))
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
};

struct SharedOutcome::Awaiter
{
    std::shared_ptr<SharedOutcome::State> state;

    bool await_ready() const noexcept { return state->settled; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->waiters.push_back(handle);
        keptAtExit(handle.address());
    }
    void await_resume() const noexcept {}
};

SharedOutcome::SharedOutcome() : m_state(std::make_shared<State>()) {}

bool SharedOutcome::isSettled() const { return m_state->settled; }

bool SharedOutcome::succeed(std::any value)
{
    if (m_state->settled)
        return false;
    m_state->settled = true;
    m_state->value = std::move(value);
    m_state->wakeAll();
    return true;
}

bool SharedOutcome::fail(std::exception_ptr error)
{
    if (m_state->settled)
        return false;
    m_state->settled = true;
    m_state->error = std::move(error);
    m_state->wakeAll();
    return true;
}

QCoro::Task<std::any> SharedOutcome::wait() const
{
    const auto state = m_state;
    Awaiter awaiter{state};
    co_await awaiter;
    if (state->error)
        std::rethrow_exception(state->error);
    std::any value = state->value;
    co_return value;
}

} // namespace zv
