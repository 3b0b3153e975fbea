/*
 * Counts open players in one process-wide state and turns the first and last of them into window
 * requests. Entering adds a hold and asks for fullscreen; leaving removes one and, at zero, asks
 * for the mode remembered from before the first. Requests are started and not awaited, so the
 * count is already right when a call returns.
 */
#include "player/player_fullscreen.h"

#include <QLoggingCategory>

#include <deque>

Q_LOGGING_CATEGORY(lcFullscreen, "zv.player.fullscreen")

namespace zv {

namespace {

struct Holds
{
    FullscreenWindow *window = nullptr;
    std::deque<std::shared_ptr<const PlayerFullscreen::Hold>> holds;
    bool remembered = false;
};

Holds &state()
{
    static Holds s;
    return s;
}

QString wording(bool fullscreen)
{
    return fullscreen ? QStringLiteral("fullscreen") : QStringLiteral("windowed");
}

// The window service queues requests and never fails; the holds do not wait for them.
QCoro::Task<void> ask(FullscreenWindow *window, bool fullscreen, QString reason)
{
    try {
        co_await window->setFullscreen(fullscreen, std::move(reason));
    } catch (const std::exception &e) {
        qCWarning(lcFullscreen, "window request failed: %s", e.what());
    }
}

} // namespace

void PlayerFullscreen::setWindow(FullscreenWindow *window)
{
    state().window = window;
}

std::shared_ptr<const PlayerFullscreen::Hold> PlayerFullscreen::enter()
{
    auto &s = state();
    // Read only for the first hold: a later read would see the player's own request. Windowed,
    // enter, enter, leave, leave thus ends with one request for windowed.
    if (s.holds.empty() && s.window)
        s.remembered = s.window->wantsFullscreen();
    auto hold = std::make_shared<const Hold>();
    s.holds.push_back(hold);
    if (s.window)
        ask(s.window, true,
            QStringLiteral("player open, holds=%1, gives back %2").arg(s.holds.size()).arg(wording(s.remembered)));
    return hold;
}

void PlayerFullscreen::leave()
{
    auto &s = state();
    // An extra leave, such as one after releaseStale, does nothing.
    if (s.holds.empty())
        return;
    s.holds.pop_front();
    if (s.holds.empty() && s.window)
        ask(s.window, s.remembered, QStringLiteral("last player closed, giving back %1").arg(wording(s.remembered)));
}

int PlayerFullscreen::releaseStale(const QString &reason)
{
    auto &s = state();
    const int dropped = static_cast<int>(s.holds.size());
    if (dropped > 0)
        qCInfo(lcFullscreen, "dropped %d stale hold(s): %s", dropped, qPrintable(reason));
    // With the holds gone, the next enter reads the window's wish afresh.
    s.holds.clear();
    return dropped;
}

int PlayerFullscreen::holdCount()
{
    return static_cast<int>(state().holds.size());
}

} // namespace zv
