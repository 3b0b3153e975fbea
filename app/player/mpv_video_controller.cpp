/*
 * Counts the render contexts of one core on the UI thread and lets loads and disposal wait on that
 * count. Render threads report through the link, whose mutex guards the controller pointer, and
 * the reports arrive as queued calls. Release marks the link first, then wakes waiting loads,
 * drops the core hold and asks surfaces to free.
 */
#include "player/mpv_video_controller.h"

#include "core/async/clock.h"

#include <QDeadlineTimer>

namespace zv {

void MpvVideoController::Link::noteContextCreated()
{
    std::lock_guard lock(m_mutex);
    if (m_controller)
        QMetaObject::invokeMethod(m_controller, &MpvVideoController::contextCreated, Qt::QueuedConnection);
}

void MpvVideoController::Link::noteContextFreed()
{
    std::lock_guard lock(m_mutex);
    if (m_controller)
        QMetaObject::invokeMethod(m_controller, &MpvVideoController::contextFreed, Qt::QueuedConnection);
}

MpvVideoController::MpvVideoController(MpvCore &core, QObject *parent)
    : QObject(parent), m_hold(core.hold()), m_link(std::make_shared<Link>())
{
    m_link->m_controller = this;
}

MpvVideoController::~MpvVideoController()
{
    std::lock_guard lock(m_link->m_mutex);
    m_link->m_controller = nullptr;
    m_link->m_released = true;
    m_ready.open();
    m_allFreed.open();
}

void MpvVideoController::contextCreated()
{
    ++m_contexts;
    m_ready.open();
}

void MpvVideoController::contextFreed()
{
    if (m_contexts > 0)
        --m_contexts;
    if (m_contexts == 0) {
        // An opened latch stays open, so a fresh one makes later loads wait for the next context.
        m_ready = ReadyLatch();
        if (m_releaseRequested)
            m_allFreed.open();
    }
    Q_EMIT renderContextFreed();
}

QCoro::Task<void> MpvVideoController::waitForRenderContext()
{
    // The latch is replaced when the last context goes, so wait on the one in force now.
    ReadyLatch ready = m_ready;
    if (!hasRenderContext() && !m_releaseRequested)
        co_await ready.wait();
}

QCoro::Task<void> MpvVideoController::release(std::chrono::milliseconds limit)
{
    if (!m_releaseRequested) {
        m_releaseRequested = true;
        m_link->m_released = true;
        m_ready.open(); // wakes loads that wait; they see the release and give up
        m_hold.reset();
        if (m_contexts == 0)
            m_allFreed.open();
        Q_EMIT releaseAsked();
    }
    ReadyLatch freed = m_allFreed;
    QDeadlineTimer deadline(limit);
    // The loop touches only locals, so the controller may go during a wait. With a limit of 25 ms
    // it looks about every 10 ms and returns after expiry even if a context remains.
    while (!freed.isOpen() && !deadline.hasExpired())
        co_await timerWait(std::chrono::milliseconds(10));
}

} // namespace zv
