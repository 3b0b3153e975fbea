#pragma once

#include "core/async/life_guard.h"
#include "core/reactive/holder_engine.h"

#include <QCoroTask>

#include <memory>

namespace zv {

// Base of the objects a NotifierProvider holds. The object lives as long as its holder's value:
// it is destroyed when the holder is rebuilt or disposed. Asynchronous steps started from it
// (an initial load, a save) take a lifeCheck() before they await and return early once it is
// false; readers see the initial state meanwhile.
//
//     HiddenSetNotifier(Prefs &prefs) : Notifier({}) { start(load(prefs)); }
//     QCoro::Task<void> load(Prefs &prefs)
//     {
//         const auto alive = lifeCheck();
//         auto stored = co_await prefs.readList(key);
//         if (!alive)
//             co_return;
//         setState(toSet(stored));
//     }
class NotifierBase : public detail::NotifierLink
{
public:
    NotifierBase(const NotifierBase &) = delete;
    NotifierBase &operator=(const NotifierBase &) = delete;

protected:
    NotifierBase() = default;

    LifeCheck lifeCheck() const { return m_life.check(); }
    // Runs `task` without awaiting it; what it throws is logged with `what`.
    void start(QCoro::Task<void> task, const char *what = "notifier task");

    // Replaces the state and tells watchers. Refused (std::logic_error) while a holder computes.
    void publishState(detail::ValuePtr state);
    const detail::ValuePtr &erasedState() const { return m_state; }

private:
    LifeGuard m_life;
};

template<typename S>
class Notifier : public NotifierBase
{
public:
    using State = S;

    const S &state() const { return *static_cast<const S *>(erasedState().get()); }

protected:
    explicit Notifier(S initial) { m_state = std::make_shared<const S>(std::move(initial)); }

    void setState(S next) { publishState(std::make_shared<const S>(std::move(next))); }
};

} // namespace zv
