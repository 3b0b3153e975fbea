#pragma once

namespace zv::host {

// The window as the fullscreen queue sees it, so the queue runs without a real window in
// tests. Neither X11 nor Wayland announces a transition before it happens: the window only
// reports, afterwards, that its state changed (FullscreenQueue::windowStateChanged).
class FullscreenWindow
{
public:
    virtual ~FullscreenWindow() = default;

    virtual bool isFullscreen() const = 0;
    virtual bool isMinimized() const = 0;
    virtual void restoreFromMinimized() = 0;
    // Asks the window system for the state; the window reports the outcome, if any, later.
    virtual void requestFullscreen(bool on) = 0;
};

} // namespace zv::host
