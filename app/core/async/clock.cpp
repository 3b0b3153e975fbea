/*
 * Supplies time from two sources behind one interface: the real clocks with a QTimer for waits,
 * and a manual clock that stands still until advance() is called. In the manual one, sleep() files
 * a deadline and an id, and advance() takes the deadlines in order, emits woke() with the id and
 * runs the event loop, so the matching coroutine resumes before time moves on.
 */
#include "core/async/clock.h"

#include "core/async/kept_at_exit.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QEventLoop>
#include <QTimer>

namespace zv {

namespace {

class SystemClock final : public Clock
{
public:
    std::int64_t monotonicMicros() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }

    std::int64_t nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }

    QCoro::Task<void> sleep(std::chrono::microseconds delay) override
    {
        // A delay of 1 to 1000 microseconds waits 1 ms below, and 1001 waits 2 ms.
        if (delay.count() <= 0)
            co_return;
        // QTimer has millisecond resolution; round up so a sleep never ends early.
        auto waiting = timerWait(std::chrono::milliseconds((delay.count() + 999) / 1000));
        co_await std::move(waiting);
    }
};

} // namespace

Clock &systemClock()
{
    static SystemClock clock;
    return clock;
}

QCoro::Task<void> timerWait(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(delay);
    keptAtExit(&timer);
    co_await timer;
}

FakeClock::FakeClock(std::int64_t startWallMs, QObject *parent)
    : QObject(parent)
    , m_wallStart(startWallMs)
{
}

FakeClock::~FakeClock() = default;

QCoro::Task<void> FakeClock::sleep(std::chrono::microseconds delay)
{
    if (delay.count() <= 0)
        co_return;
    const quint64 id = m_nextId++;
    m_sleepers.emplace(m_mono + delay.count(), id);
    keptAtExit(&id);
    // Wait for our own id; other wake-ups pass by.
    while (true) {
        const quint64 woken = co_await qCoro(this, &FakeClock::woke);
        if (woken == id)
            co_return;
    }
}

std::int64_t FakeClock::nextDeadlineMicros() const
{
    return m_sleepers.empty() ? -1 : m_sleepers.begin()->first;
}

// From 0 with a sleeper due at 5000, advancing by 6000 stops at 5000 first; a sleep of 500 begun
// by the woken code is due at 5500 and still fires in this call, before time reaches 6000.
void FakeClock::advance(std::chrono::microseconds by)
{
    const std::int64_t target = m_mono + by.count();
    while (!m_sleepers.empty() && m_sleepers.begin()->first <= target) {
        const auto it = m_sleepers.begin();
        m_mono = std::max(m_mono, it->first);
        const quint64 id = it->second;
        // Removed before the signal, since code it wakes may add sleepers to the map.
        m_sleepers.erase(it);
        Q_EMIT woke(id);
        // Let the woken coroutine and what it queued run before time moves on.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    m_mono = target;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace zv
