#pragma once

#include "core/async/timeout.h"

#include <QCoroTask>
#include <QEventLoop>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace zv::test {

// Runs a task to completion on a nested event loop and returns its result (or rethrows).
// A task that has not finished after `limit` fails with TimeoutError instead of hanging ctest.
// (QCoro::waitFor cannot be used: it never returns when the task throws.)
template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};

    auto drive = [](QCoro::Task<T> t, QEventLoop &l, bool &d, std::exception_ptr &e, auto &r) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(t);
            else
                r.emplace(co_await std::move(t));
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
        l.quit();
    };
    auto driver = drive(withTimeout(std::move(task), limit), loop, done, error, result);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Spins the event loop until `done` answers true or `limit` passes; returns the last answer.
bool waitUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Runs the event loop for `ms` milliseconds.
void spin(int ms);

} // namespace zv::test
