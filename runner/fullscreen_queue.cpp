#include "runner/fullscreen_queue.h"

#include "runner/fullscreen_window.h"
#include "runner/host_log.h"

#include <utility>

namespace zv::host {

namespace {

QString stateWord(bool fullscreen)
{
    return fullscreen ? QStringLiteral("fullscreen") : QStringLiteral("windowed");
}

QString operationWord(bool on)
{
    return on ? QStringLiteral("enter") : QStringLiteral("exit");
}

void log(const QString &text)
{
    qCInfo(zvHost, "ZelvoView fullscreen %s", qUtf8Printable(text));
}

} // namespace

FullscreenQueue::FullscreenQueue(FullscreenWindow &window, Clock &clock)
    : m_window(window)
    , m_clock(clock)
    , m_lastKnownState(window.isFullscreen())
{
}

FullscreenQueue::~FullscreenQueue() = default;

void FullscreenQueue::setNotifier(Reply notifier)
{
    m_notifier = std::move(notifier);
}

void FullscreenQueue::request(bool on, Reply reply)
{
    m_requests.push_back({on, std::move(reply)});
    serveNextRequest();
}

bool FullscreenQueue::isFullscreen() const
{
    return m_transitionTarget.value_or(m_window.isFullscreen());
}

void FullscreenQueue::windowStateChanged()
{
    const bool now = m_window.isFullscreen();
    if (now == m_lastKnownState)
        return;
    m_lastKnownState = now;
    transitionEnded(now ? QStringLiteral("entered fullscreen") : QStringLiteral("left fullscreen"));
}

void FullscreenQueue::cancelTimeout()
{
    ++m_timeoutGeneration;
}

void FullscreenQueue::serveNextRequest()
{
    const auto alive = m_life.check();
    // A reply may queue a request of its own and start its transition; then this loop stops.
    while (alive && !m_transitionTarget && !m_requests.empty()) {
        const bool on = m_requests.front().on;
        if (on != m_window.isFullscreen()) {
            if (on && m_window.isMinimized())
                m_window.restoreFromMinimized();
            m_toggling = true;
            m_transitionTarget = on;
            log(operationWord(on) + QStringLiteral(": toggling from ") + stateWord(!on));
            // The limit starts before the window is asked, so a window that reports its new
            // state while it is being asked finds it in place to cancel.
            scheduleTimeout();
            m_window.requestFullscreen(on);
            return;
        }
        answerHead(operationWord(on) + QStringLiteral(": already ") + stateWord(on));
    }
}

void FullscreenQueue::transitionEnded(const QString &text)
{
    cancelTimeout();
    m_transitionTarget.reset();
    const auto alive = m_life.check();
    if (m_toggling && !m_requests.empty()) {
        m_toggling = false;
        answerHead(operationWord(m_requests.front().on) + QStringLiteral(": ") + text);
    } else {
        m_toggling = false;
        notify(QStringLiteral("user: ") + text);
    }
    if (alive)
        serveNextRequest();
}

void FullscreenQueue::transitionTimedOut()
{
    // Only a request starts the limit: with no notice before a transition, a change the user
    // makes is known only once it is done.
    m_transitionTarget.reset();
    const auto alive = m_life.check();
    if (m_toggling && !m_requests.empty()) {
        m_toggling = false;
        answerHead(operationWord(m_requests.front().on) + QStringLiteral(": no transition after 4 s - window is ")
                   + stateWord(m_window.isFullscreen()));
    }
    if (alive)
        serveNextRequest();
}

void FullscreenQueue::scheduleTimeout()
{
    // The wait ends by itself; a newer generation makes it do nothing when it wakes.
    waitForTimeout(++m_timeoutGeneration);
}

QCoro::Task<void> FullscreenQueue::waitForTimeout(quint64 generation)
{
    const auto alive = m_life.check();
    co_await m_clock.sleep(kTransitionLimit);
    if (alive && generation == m_timeoutGeneration)
        transitionTimedOut();
}

void FullscreenQueue::answerHead(const QString &detail)
{
    Request head = std::move(m_requests.front());
    m_requests.pop_front();
    log(detail);
    head.reply(stateMap(detail));
}

void FullscreenQueue::notify(const QString &detail)
{
    log(detail);
    if (m_notifier)
        m_notifier(stateMap(detail));
}

QVariantMap FullscreenQueue::stateMap(const QString &detail) const
{
    return {{QStringLiteral("fullscreen"), m_window.isFullscreen()}, {QStringLiteral("detail"), detail}};
}

} // namespace zv::host
