#include "startup/shell_services.h"

#include "core/shell/desktop_exit.h"
#include "core/shell/desktop_window.h"
#include "core/shell/recording_presence.h"
#include "player/mpv_player_engine.h"
#include "player/player_fullscreen.h"

namespace zv {

void ShellServices::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;

    DesktopExit::install();
    // The recorder that is current when the quit runs, so the real one can take over later.
    DesktopExit::addStep(QStringLiteral("recorder"), [] { return RecordingPresence::current().dispose(); });
    DesktopExit::setBusy(&DesktopWindow::setQuitInProgress);
    DesktopExit::setHardExit(&DesktopWindow::exitNow);
    MpvPlayerEngine::setQuitStepRegistrar(&DesktopExit::addStep);
    PlayerFullscreen::setWindow(&DesktopWindow::fullscreenWindow());
    DesktopWindow::listen();
}

} // namespace zv
