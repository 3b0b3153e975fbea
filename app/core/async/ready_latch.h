#pragma once

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <vector>

namespace zv {

// A one-way flag that coroutines can wait for. UI thread only. Waiters are resumed from the
// event loop, never from inside open(), so whoever opens the latch finishes its own step first.
// A latch that is never opened keeps its waiters suspended, so every owner opens its latches
// at its teardown at the latest; waiters then check why they woke.
class ReadyLatch
{
public:
    ReadyLatch();

    bool isOpen() const;
    // Opens the latch and wakes every waiter. Later calls do nothing.
    void open();
    // Completes once the latch is open (at once when it already is).
    QCoro::Task<void> wait() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace zv
