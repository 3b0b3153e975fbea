#pragma once

#include "core/async/clock.h"
#include "core/async/life_guard.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

namespace zv::host {

class FullscreenWindow;

// Serialises fullscreen requests so that one transition at most is in flight. Each request is
// answered with the state map {"fullscreen": current state, "detail": what happened}: at once
// when the window is in the wanted state already, otherwise when its transition ends or after
// 4 s. A state change nobody requested is the user's and is reported through the notifier.
// UI thread only.
class FullscreenQueue
{
public:
    using Reply = std::function<void(const QVariantMap &state)>;
    static constexpr std::chrono::seconds kTransitionLimit{4};

    explicit FullscreenQueue(FullscreenWindow &window, Clock &clock = systemClock());
    ~FullscreenQueue();

    // Receives the state map of every transition the user made, and of one that never ended.
    void setNotifier(Reply notifier);

    void request(bool on, Reply reply);
    // The state a transition in flight is heading for, otherwise the current state.
    bool isFullscreen() const;
    // Called by the window after any change of its state; one that leaves the fullscreen
    // flag as it was is ignored.
    void windowStateChanged();
    // The window is closing or the program ends: no transition is waited for any more.
    void cancelTimeout();

    int queuedRequests() const { return static_cast<int>(m_requests.size()); }

private:
    struct Request
    {
        bool on;
        Reply reply;
    };

    void serveNextRequest();
    void transitionEnded(const QString &text);
    void transitionTimedOut();
    void scheduleTimeout();
    QCoro::Task<void> waitForTimeout(quint64 generation);
    void answerHead(const QString &detail);
    void notify(const QString &detail);
    QVariantMap stateMap(const QString &detail) const;

    FullscreenWindow &m_window;
    Clock &m_clock;
    Reply m_notifier;
    std::deque<Request> m_requests;
    bool m_toggling = false;
    std::optional<bool> m_transitionTarget;
    bool m_lastKnownState;
    quint64 m_timeoutGeneration = 0;
    LifeGuard m_life;
};

} // namespace zv::host
