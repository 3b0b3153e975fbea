#pragma once

#include "core/reactive/async_value.h"

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace zv::test {

// A task running on the test's event loop while the test drives a fake clock or a stand-in;
// the test waits on `done` (waitUntil), never on time.
template<typename T>
struct Pending
{
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};

    // The error's text, empty when it ended well or has not ended.
    QString errorText() const { return describeError(error); }
};

namespace detail {
template<typename T>
QCoro::Task<void> drivePending(QCoro::Task<T> task, std::shared_ptr<Pending<T>> out)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            out->value = true;
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}
} // namespace detail

template<typename T>
std::shared_ptr<Pending<T>> startPending(QCoro::Task<T> task)
{
    auto out = std::make_shared<Pending<T>>();
    detail::drivePending(std::move(task), out);
    return out;
}

} // namespace zv::test
