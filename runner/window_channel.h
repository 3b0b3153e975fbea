#pragma once

#include "core/async/life_guard.h"
#include "core/channels/method_channel.h"

#include <QString>
#include <QVariant>

namespace zv::host {

class FullscreenQueue;
class KeepAwake;
class QuitControl;

// The host end of "zelvoview/window". The app calls setFullscreen (answered by the fullscreen
// queue), isFullscreen, setKeepSystemAwake, setQuitInProgress and exitNow; the host calls
// fullscreenChanged on the app with the state map of every transition the user made, without
// waiting for an answer. Other methods are not implemented; a Boolean method given anything
// but a Bool fails with "bad-args". The channel is served from construction to destruction.
class WindowChannel
{
public:
    static inline const QString kName = QStringLiteral("zelvoview/window");

    WindowChannel(FullscreenQueue &fullscreen, KeepAwake &keepAwake, QuitControl &quit);
    ~WindowChannel();
    WindowChannel(const WindowChannel &) = delete;
    WindowChannel &operator=(const WindowChannel &) = delete;

private:
    QCoro::Task<QVariant> handle(QString method, QVariant arguments);

    FullscreenQueue &m_fullscreen;
    KeepAwake &m_keepAwake;
    QuitControl &m_quit;
    MethodChannel m_channel;
    LifeGuard m_life;
};

} // namespace zv::host
