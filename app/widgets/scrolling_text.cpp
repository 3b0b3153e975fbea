/*
 * Runs the marquee as a chain of timed steps on one clock timer. Component completion or a text
 * change goes through startAfterFrame to maybeStart, which ends the old chain and schedules
 * scrollOut; holdAtEnd, scrollBack and waitAtStart then lead round to scrollOut again. Each step
 * carries the generation it was scheduled under and does nothing once stop has raised the counter.
 * moveTo only publishes a target and a duration, and the view does the moving.
 */
#include "widgets/scrolling_text.h"

#include "core/async/clock.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zv {

ScrollingTextState::ScrollingTextState(QObject *parent)
    : QObject(parent)
    , m_clock(&systemClock())
    , m_timer(std::make_unique<ClockTimer>(*m_clock))
{
}

ScrollingTextState::~ScrollingTextState()
{
    // With the flag down first, a slot that calls setText on the phaseChanged stop may emit starts
    // no new cycle.
    m_mounted = false;
    disconnect(m_frameWait);
    stop();
}

int ScrollingTextState::scrollOutMs(qreal pixels)
{
    // std::lround rounds halves away from zero.
    const long ms = std::lround(pixels * kMsPerPixel);
    // 100 px takes 6000 ms; 20 px would take 1200 and is raised to 3500; 1000 px would take 60000
    // and is cut to 30000.
    return int(std::clamp<long>(ms, kShortestScrollMs, kLongestScrollMs));
}

void ScrollingTextState::setClock(Clock *clock)
{
    m_timer->cancel();
    m_clock = clock ? clock : &systemClock();
    m_timer = std::make_unique<ClockTimer>(*m_clock);
}

void ScrollingTextState::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    if (!m_mounted)
        return;
    stop();
    if (m_attached)
        moveTo(0, 0, false);
    startAfterFrame();
}

void ScrollingTextState::setOverflow(qreal overflow)
{
    overflow = std::max<qreal>(0, overflow);
    // qFuzzyCompare is relative and hardly ever matches against 0, hence the + 1 on both sides.
    // Nothing is started here: a running cycle reads the new value at its next scrollOut.
    if (qFuzzyCompare(m_overflow + 1, overflow + 1))
        return;
    m_overflow = overflow;
    Q_EMIT overflowChanged();
}

void ScrollingTextState::setAttached(bool attached)
{
    if (m_attached == attached)
        return;
    m_attached = attached;
    Q_EMIT attachedChanged();
}

QQuickItem *ScrollingTextState::view() const
{
    return m_view;
}

void ScrollingTextState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    Q_EMIT viewChanged();
}

void ScrollingTextState::componentComplete()
{
    m_mounted = true;
    startAfterFrame();
}

void ScrollingTextState::startAfterFrame()
{
    disconnect(m_frameWait);
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (window && window->isExposed()) {
        // Queued: the threaded render loop swaps on its own thread.
        m_frameWait = connect(window, &QQuickWindow::frameSwapped, this, [this] {
            disconnect(m_frameWait);
            maybeStart();
        }, Qt::QueuedConnection);
        // Asks for a frame, since an idle window might not swap one and the wait would not end.
        window->update();
        return;
    }
    QTimer::singleShot(0, this, [this] { maybeStart(); });
}

void ScrollingTextState::maybeStart()
{
    if (!m_mounted)
        return;
    // Quick text changes can queue several zero timers; stopping here leaves only the last one's
    // chain alive.
    stop();
    if (!m_attached)
        return;
    if (m_overflow > 0)
        after(m_generation, kStartDelayMs, Phase::Waiting, &ScrollingTextState::scrollOut);
}

void ScrollingTextState::after(int generation, int delayMs, Phase waiting, Step step)
{
    if (!isCurrent(generation))
        return;
    // Started before phaseChanged goes out, because timerPending is announced by that same signal.
    m_timer->start(std::chrono::milliseconds(delayMs), [this, generation, step] { (this->*step)(generation); });
    m_phase = waiting;
    // Also when the phase stays: the pending timer is part of what it shows.
    Q_EMIT phaseChanged();
}

void ScrollingTextState::scrollOut(int generation)
{
    if (!isCurrent(generation))
        return;
    const qreal extent = m_attached ? m_overflow : 0;
    if (extent <= 0) {
        // The text fits for now; look again for as long as this cycle lives.
        after(generation, kStartDelayMs, Phase::Waiting, &ScrollingTextState::scrollOut);
        return;
    }
    const int ms = scrollOutMs(extent);
    // moveTo emits signals. If a slot changes the text meanwhile, the generation rises and the
    // call to after below schedules nothing.
    moveTo(extent, ms, false);
    // The move's time on the clock, not the view's animation, ends it: an animation that was
    // cut short or never ran continues the cycle all the same.
    after(generation, ms, Phase::ScrollingOut, &ScrollingTextState::holdAtEnd);
}

void ScrollingTextState::holdAtEnd(int generation)
{
    after(generation, kHoldMs, Phase::Holding, &ScrollingTextState::scrollBack);
}

void ScrollingTextState::scrollBack(int generation)
{
    if (!isCurrent(generation))
        return;
    if (!m_attached) {
        waitAtStart(generation);
        return;
    }
    moveTo(0, kBackMs, true);
    after(generation, kBackMs, Phase::ScrollingBack, &ScrollingTextState::waitAtStart);
}

void ScrollingTextState::waitAtStart(int generation)
{
    after(generation, kStartDelayMs, Phase::Waiting, &ScrollingTextState::scrollOut);
}

void ScrollingTextState::stop()
{
    ++m_generation;
    m_timer->cancel();
    setPhase(Phase::Idle);
}

void ScrollingTextState::moveTo(qreal offset, int ms, bool easeOut)
{
    if (m_moveMs != ms || m_easeOut != easeOut) {
        m_moveMs = ms;
        m_easeOut = easeOut;
        Q_EMIT moveChanged();
    }
    if (!qFuzzyCompare(m_offset + 1, offset + 1)) {
        m_offset = offset;
        Q_EMIT offsetChanged();
    }
}

void ScrollingTextState::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

} // namespace zv
