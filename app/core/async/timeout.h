#pragma once

#include "core/async/clock.h"
#include "core/async/kept_at_exit.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace zv {

class TimeoutError : public std::runtime_error
{
public:
    explicit TimeoutError(const char *what = "timed out") : std::runtime_error(what) {}
};

namespace detail {

// Fires once when a race is decided. Kept out of the template so moc sees it. What holds it is
// waited on, so it counts as in use while it lives.
class RaceSignal : public QObject
{
    Q_OBJECT
public:
    RaceSignal() { keptAtExit(this); }
Q_SIGNALS:
    void decided();
};

template<typename T>
struct RaceState
{
    RaceSignal signal;
    bool decided = false;
    bool timedOut = false;
    std::exception_ptr error;
    std::optional<T> value;

    void decide() { decided = true; Q_EMIT signal.decided(); }
};

template<>
struct RaceState<void>
{
    RaceSignal signal;
    bool decided = false;
    bool timedOut = false;
    std::exception_ptr error;

    void decide() { decided = true; Q_EMIT signal.decided(); }
};

} // namespace detail

// Races `work` against `limit` on `clock` and throws TimeoutError when the limit comes first.
// The work is not stopped by a time-out (coroutines cannot be cancelled from outside): give it
// a CancelToken or abort its reply when it must stop, and drop its late result here.
template<typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> work, std::chrono::milliseconds limit, Clock &clock = systemClock())
{
    auto state = std::make_shared<detail::RaceState<T>>();

    [](QCoro::Task<T> w, std::shared_ptr<detail::RaceState<T>> st) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(w);
            else
                st->value.emplace(co_await std::move(w));
        } catch (...) {
            st->error = std::current_exception();
        }
        if (!st->decided)
            st->decide();
    }(std::move(work), state);

    if (!state->decided) {
        [](Clock &c, std::chrono::milliseconds l, std::weak_ptr<detail::RaceState<T>> weak) -> QCoro::Task<void> {
            co_await c.sleep(l);
            if (auto st = weak.lock(); st && !st->decided) {
                st->timedOut = true;
                st->decide();
            }
        }(clock, limit, state);
    }

    if (!state->decided)
        co_await qCoro(&state->signal, &detail::RaceSignal::decided);

    if (state->timedOut)
        throw TimeoutError();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        co_return std::move(*state->value);
}

} // namespace zv
