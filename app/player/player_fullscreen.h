#pragma once

#include "core/shell/fullscreen_window.h"

#include <QString>

#include <memory>

namespace zv {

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
