/*
 * Helpers for testing ordered asynchronous steps: coroutines that finish, take time, hang or fail,
 * and write what they do into a Timeline stamped from a Clock. The steps keep the pointers they
 * are given, so the timeline, clock and gate must outlive them.
 */
#pragma once

#include "core/async/clock.h"
#include "core/reactive/observable.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QStringList>

#include <stdexcept>

namespace zv::test {

// Opens once; whatever waits on it goes on then. Tests open their gates before they end, so no
// coroutine is left waiting.
class Gate
{
public:
    void open()
    {
        // Set before the signal, so a waiter that resumes during the emit already finds the gate
        // open.
        m_open = true;
        Q_EMIT m_signal.changed();
    }
    bool isOpen() const { return m_open; }

    QCoro::Task<void> wait()
    {
        // Without this check a wait begun after open() would never end, since the signal has
        // already passed.
        if (!m_open) {
            auto opened = qCoro(&m_signal, &ObservableBase::changed);
            co_await std::move(opened);
        }
    }

private:
    ObservableBase m_signal;
    bool m_open = false;
};

// What happened when, in fake milliseconds: "start player@0", "exitNow@12000".
class Timeline
{
public:
    explicit Timeline(const Clock &clock) : m_clock(clock) {}

    // Whole-number division drops part milliseconds: 12000999 microseconds are noted as 12000.
    void note(const QString &what) { events << QStringLiteral("%1@%2").arg(what).arg(m_clock.monotonicMicros() / 1000); }

    QStringList events;

private:
    const Clock &m_clock;
};

inline QCoro::Task<void> finished()
{
    co_return;
}

inline QCoro::Task<void> noteThenFinish(Timeline *timeline, QString what)
{
    timeline->note(what);
    co_return;
}

inline QCoro::Task<void> timedStep(Timeline *timeline, Clock *clock, QString name, int ms)
{
    timeline->note(QStringLiteral("start ") + name);
    auto sleeping = clock->sleepMs(ms);
    co_await std::move(sleeping);
    timeline->note(QStringLiteral("end ") + name);
}

inline QCoro::Task<void> hangingStep(Timeline *timeline, Gate *gate, QString name)
{
    timeline->note(QStringLiteral("start ") + name);
    auto waiting = gate->wait();
    co_await std::move(waiting);
    timeline->note(QStringLiteral("late end ") + name);
}

inline QCoro::Task<void> failingStep(Timeline *timeline, Clock *clock, QString name)
{
    timeline->note(QStringLiteral("start ") + name);
    auto sleeping = clock->sleepMs(100);
    co_await std::move(sleeping);
    // Thrown after 100 ms of clock time, so the timeline has a start but no end for this step.
    throw std::runtime_error("step broke");
}

} // namespace zv::test
