#pragma once

namespace zv {

// Connects the quit sequence and the desktop window at start-up, once: the host's exit requests
// go to the quit sequence, the recorder is its first step, its busy and hard-exit hooks talk to
// the host through DesktopWindow, every playback engine registers its "player" step, and the
// player's fullscreen holds ask the window through DesktopWindow.
class ShellServices
{
public:
    ShellServices() = delete;

    // Later calls do nothing.
    static void install();
};

} // namespace zv
