#pragma once

#include "core/async/life_guard.h"
#include "core/channels/method_channel.h"

#include <QObject>
#include <QString>

#include <functional>

namespace zv::host {

// The host's part of quitting. Every request to end the program (the close button, SIGTERM,
// SIGINT, SIGHUP, a quit from the interface) is handed to the app's quit sequence, which
// answers "exit" or "cancel". While the app's quit sequence runs it keeps the quit flag set
// and every further request is ignored; the sequence then ends the process with exitNow.
//
// The app is asked through the channel "zelvoview/lifecycle", method "requestAppExit"
// (no argument; the answer is the text "exit" or "cancel"). When nobody serves it, or the
// call fails, the request is not stuck: the program quits at once. UI thread only.
class QuitControl : public QObject
{
    Q_OBJECT
public:
    static inline const QString kLifecycleChannel = QStringLiteral("zelvoview/lifecycle");
    static inline const QString kRequestAppExit = QStringLiteral("requestAppExit");

    explicit QuitControl(QObject *parent = nullptr);
    ~QuitControl() override;

    bool quitInProgress() const { return m_quitInProgress; }
    void setQuitInProgress(bool on);

    // `cause` only names the request in the log.
    void requestTermination(const QString &cause);

    // Runs the clean-up before a hard exit (release the inhibitor, write the settings), flushes
    // the C output streams and ends the process at once with `status`, without exit handlers.
    void exitNow(int status = 0);

    // How the application quits once the app answered exit (QCoreApplication::exit(0) by default).
    void setQuitApplication(std::function<void()> quit);
    void setBeforeExit(std::function<void()> cleanUp);
    // How the process ends (::_exit by default); tests end something else.
    void setEndProcess(std::function<void(int status)> end);

private:
    QCoro::Task<void> askApp(QString cause);

    MethodChannel m_lifecycle;
    bool m_quitInProgress = false;
    std::function<void()> m_quitApplication;
    std::function<void()> m_beforeExit;
    std::function<void(int)> m_endProcess;
    LifeGuard m_life;
};

} // namespace zv::host
