#pragma once

#include <QCoroTask>

#include <any>
#include <exception>
#include <memory>

namespace zv {

// A result that any number of coroutines can wait for, settled once: a value or an error.
// UI thread only. Waiters resume from the event loop, never inside succeed() or fail(), so
// whoever settles it finishes its own step first (and can, say, drop its bookkeeping before
// the waiters look at it again). Copies share one outcome.
class SharedOutcome
{
public:
    SharedOutcome();

    bool isSettled() const;
    // Both do nothing and answer false when the outcome is settled already.
    bool succeed(std::any value = {});
    bool fail(std::exception_ptr error);

    // Completes once settled, at once when it is: gives the value or rethrows the error.
    QCoro::Task<std::any> wait() const;

private:
    struct State;
    struct Awaiter;
    std::shared_ptr<State> m_state;
};

} // namespace zv
