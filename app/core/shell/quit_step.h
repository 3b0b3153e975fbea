#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace zv {

// A step of the quit sequence that must run after all the others, such as closing the
// database, under `name` and within `limit`.
struct QuitStep
{
    QString name;
    std::chrono::milliseconds limit{0};
    std::function<QCoro::Task<void>()> run;
};

} // namespace zv
