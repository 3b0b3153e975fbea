#include "runner/quit_control.h"

#include "runner/host_log.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace zv::host {

QuitControl::QuitControl(QObject *parent)
    : QObject(parent)
    , m_lifecycle(kLifecycleChannel, MethodChannel::End::Host)
    // Not quit(): that one closes the windows first, and closing the window is itself a
    // request to quit.
    , m_quitApplication([] { QCoreApplication::exit(0); })
    , m_endProcess([](int status) { ::_exit(status); })
{
}

QuitControl::~QuitControl() = default;

void QuitControl::setQuitInProgress(bool on)
{
    m_quitInProgress = on;
}

void QuitControl::requestTermination(const QString &cause)
{
    if (m_quitInProgress) {
        qCInfo(zvHost, "quit: %s ignored, the quit sequence is running", qUtf8Printable(cause));
        return;
    }
    qCInfo(zvHost, "quit: %s", qUtf8Printable(cause));
    // askApp handles every failure itself.
    askApp(cause);
}

QCoro::Task<void> QuitControl::askApp(QString cause)
{
    const auto alive = m_life.check();
    bool quit = true;
    try {
        const QVariant answer = co_await m_lifecycle.invokeMethod(kRequestAppExit);
        quit = answer.toString() != QLatin1String("cancel");
    } catch (const MethodChannelError &e) {
        // Nobody to ask, or the app failed to decide: a request to close must still close.
        if (e.kind() != MethodChannelError::Kind::NotImplemented)
            qCWarning(zvHost, "quit: the app could not decide (%s); quitting", e.what());
    }
    if (!alive)
        co_return;
    if (!quit) {
        qCInfo(zvHost, "quit: %s cancelled by the app", qUtf8Printable(cause));
        co_return;
    }
    m_quitApplication();
}

void QuitControl::exitNow(int status)
{
    qCInfo(zvHost, "quit: exit now with status %d", status);
    if (m_beforeExit)
        m_beforeExit();
    std::fflush(nullptr);
    m_endProcess(status);
}

void QuitControl::setQuitApplication(std::function<void()> quit)
{
    m_quitApplication = std::move(quit);
}

void QuitControl::setBeforeExit(std::function<void()> cleanUp)
{
    m_beforeExit = std::move(cleanUp);
}

void QuitControl::setEndProcess(std::function<void(int)> end)
{
    m_endProcess = std::move(end);
}

} // namespace zv::host
