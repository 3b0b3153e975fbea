#pragma once

#include <QCoroTask>
#include <QString>

namespace zv {

// What the player's fullscreen holds need of the desktop window service: its wanted state and
// a queued request. The service answers when the transition ends and never fails.
class FullscreenWindow
{
public:
    virtual ~FullscreenWindow() = default;
    // While requests are queued or running the state last requested, else the window's state.
    virtual bool wantsFullscreen() const = 0;
    virtual QCoro::Task<void> setFullscreen(bool fullscreen, QString reason) = 0;
};

} // namespace zv
