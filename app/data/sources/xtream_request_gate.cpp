#include "data/sources/xtream_request_gate.h"

#include "core/async/kept_at_exit.h"
#include "data/sources/xtream_api.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace zv {

struct XtreamRequestGate::Awaiter
{
    XtreamRequestGate &gate;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        if (gate.m_free > 0) {
            --gate.m_free;
            return false;
        }
        gate.m_waiters.push_back(handle);
        keptAtExit(handle.address());
        return true;
    }
    void await_resume() const noexcept {}
};

XtreamRequestGate &XtreamRequestGate::shared()
{
    static XtreamRequestGate gate(XtreamApi::gateSlots);
    return gate;
}

QCoro::Task<void> XtreamRequestGate::acquire()
{
    // A named awaiter: GCC 12 destroys an aggregate temporary of a co_await twice.
    Awaiter awaiter{*this};
    co_await awaiter;
}

void XtreamRequestGate::release()
{
    if (m_waiters.empty()) {
        ++m_free;
        return;
    }
    // The slot passes to the waiter as it stands; the count never shows it as free.
    const std::coroutine_handle<> next = m_waiters.front();
    m_waiters.pop_front();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace zv
