#pragma once

#include "core/reactive/observable.h"

#include <QCoroTask>
#include <QString>

namespace zv {

class FullscreenWindow;

// The app's end of "zelvoview/window". Fullscreen requests and state queries go through one
// queue, so the host never gets a transition while another is running and answers come in the
// order asked; keep-awake, the quit flag and the hard exit are sent at once. `fullscreen` is
// the window state as last reported by the host (replies, its own notifications) and changes
// only then. Process-wide, UI thread only.
class DesktopWindow
{
public:
    static inline const QString kChannel = QStringLiteral("zelvoview/window");

    DesktopWindow() = delete;

    // Serves the host's calls ("fullscreenChanged"). Every queued request calls it first;
    // the desktop input shell calls it at start so host notifications arrive before a request.
    static void listen();

    static Observable<bool> &fullscreen();
    // While requests are pending, the state last asked for; otherwise `fullscreen`.
    static bool wantsFullscreen();

    // Completes once the request has been handled, whatever came of it; never throws. The
    // reason only names the request in the log.
    static QCoro::Task<void> setFullscreen(bool on, QString reason);
    // Asks the host for its real state when its turn comes and requests the opposite.
    static QCoro::Task<void> toggleFullscreen(QString why = QStringLiteral("toggle"));
    // Queued behind every earlier request; answers `fullscreen` after taking in the host's answer.
    static QCoro::Task<bool> isFullscreen();

    // Failures are swallowed: a host that cannot hold the system awake is no fault of the caller.
    static QCoro::Task<void> setKeepSystemAwake(bool on);
    // Failures reach the caller (the quit sequence logs them).
    static QCoro::Task<void> setQuitInProgress(bool on);
    static QCoro::Task<void> exitNow();

    // This service as the player's fullscreen holds use it.
    static FullscreenWindow &fullscreenWindow();

    // Requests accepted and not yet finished.
    static int pendingRequests();
};

} // namespace zv
