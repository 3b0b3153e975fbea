#pragma once

#include <QCoroTask>

#include <coroutine>
#include <deque>

namespace zv {

// The program-wide limit of Xtream requests in flight, whatever the host: a counter of free
// slots and a first-in first-out line of callers waiting for one.
//
// UI thread only. A slot given back goes straight to the longest waiter, which resumes on a
// later turn of the event loop, so release() never runs a waiter's code inside the caller.
class XtreamRequestGate
{
public:
    explicit XtreamRequestGate(int slotCount) : m_free(slotCount) {}
    XtreamRequestGate(const XtreamRequestGate &) = delete;
    XtreamRequestGate &operator=(const XtreamRequestGate &) = delete;

    // The gate of every Xtream client, made on first use.
    static XtreamRequestGate &shared();

    QCoro::Task<void> acquire();
    void release();

    int freeSlots() const { return m_free; }
    int waiting() const { return static_cast<int>(m_waiters.size()); }

private:
    struct Awaiter;

    int m_free;
    std::deque<std::coroutine_handle<>> m_waiters;
};

} // namespace zv
