#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

namespace zv {

// The time source behind every timing rule. Production code uses systemClock(); tests hand
// a FakeClock in and move time on by hand, so waits of minutes run in microseconds.
class Clock
{
public:
    virtual ~Clock() = default;

    // Monotonic microseconds since an arbitrary origin; never goes back.
    virtual std::int64_t monotonicMicros() const = 0;
    // Wall time as epoch milliseconds.
    virtual std::int64_t nowMs() const = 0;
    // Completes once at least `delay` has passed on this clock. Negative delays complete at once.
    virtual QCoro::Task<void> sleep(std::chrono::microseconds delay) = 0;

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs()); }
    QCoro::Task<void> sleepMs(std::int64_t ms) { return sleep(std::chrono::milliseconds(ms)); }
};

// The process clock: steady_clock for monotonic time, the system clock for wall time and a
// precise QTimer for sleeps.
Clock &systemClock();

// Waits on a real precise timer: at least one turn of the event loop, even for no delay.
QCoro::Task<void> timerWait(std::chrono::milliseconds delay);

// A manual clock for tests. Sleeps complete only when advance() passes their deadline; they
// complete in deadline order, each on the event loop, so code woken by one sleep can start the
// next before a later deadline fires.
class FakeClock final : public QObject, public Clock
{
    Q_OBJECT
public:
    explicit FakeClock(std::int64_t startWallMs = 1'700'000'000'000, QObject *parent = nullptr);
    ~FakeClock() override;

    std::int64_t monotonicMicros() const override { return m_mono; }
    std::int64_t nowMs() const override { return m_wallStart + m_mono / 1000; }
    QCoro::Task<void> sleep(std::chrono::microseconds delay) override;

    // Moves time on by `by`, waking every sleeper whose deadline is reached on the way,
    // and lets the event loop run the woken code before moving further.
    void advance(std::chrono::microseconds by);
    void advanceMs(std::int64_t ms) { advance(std::chrono::milliseconds(ms)); }
    // Number of sleeps still waiting.
    int pendingSleeps() const { return static_cast<int>(m_sleepers.size()); }
    // Deadline of the earliest pending sleep, or -1.
    std::int64_t nextDeadlineMicros() const;

Q_SIGNALS:
    void woke(quint64 id);

private:
    std::int64_t m_mono = 0;
    std::int64_t m_wallStart;
    quint64 m_nextId = 1;
    std::multimap<std::int64_t, quint64> m_sleepers;
};

} // namespace zv
