#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace zv {

// What the fullscreen holds need of the desktop window service: its wanted state and a queued
// request. The service answers when the transition ends and never fails.
class FullscreenWindow
{
public:
    virtual ~FullscreenWindow() = default;
    // While requests are queued or running the state last requested, else the window's state.
    virtual bool wantsFullscreen() const = 0;
    virtual QCoro::Task<void> setFullscreen(bool fullscreen, QString reason) = 0;
};

// The full-screen player makes the main window fullscreen while it is open and gives it back
// as the user had it, even when players open on top of each other. One hold per open player;
// the window is asked at every enter and given back when the last hold goes.
// Process-wide, UI thread only.
class PlayerFullscreen
{
public:
    // A hold carries nothing; each enter makes a new one.
    struct Hold
    {
    };

    // The window service the holds talk to; the app shell installs it at start-up. With none
    // installed the holds are kept but no window is asked.
    static void setWindow(FullscreenWindow *window);

    static std::shared_ptr<const Hold> enter();
    // Drops the oldest hold; the last one gives the window back.
    static void leave();
    // Drops every hold without touching the window; answers how many there were.
    static int releaseStale(const QString &reason);

    static int holdCount();
};

} // namespace zv
