#pragma once

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

namespace zv::test {

// Where a task started with observe() ended; tests step a FakeClock and look at it.
template<typename T>
struct TaskOutcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<void> recordOutcome(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> out)
{
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}

// Starts `task` without waiting for it; the returned outcome fills in when it ends.
template<typename T>
std::shared_ptr<TaskOutcome<T>> observe(QCoro::Task<T> task)
{
    auto out = std::make_shared<TaskOutcome<T>>();
    auto running = recordOutcome(std::move(task), out);
    Q_UNUSED(running); // runs on by itself and records everything it throws
    return out;
}

} // namespace zv::test
