#pragma once

#include "core/async/life_guard.h"
#include "core/channels/method_channel.h"
#include "core/shell/quit_step.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class Clock;

// The one way the program ends. It sets the host's quit flag, lets the navigation shell confirm
// (the shell asks only while recordings run), runs every registered shutdown step at the same
// time with 12 s each, closes the database last within its own limit and then asks the host to
// end the process. One decision runs at a time: a request that comes while one is being made
// gets that decision's answer, and once the program is closing every later request answers
// exit without starting anything.
//
// DesktopExit is the process-wide instance; tests make their own on a FakeClock.
// UI thread only.
class QuitSequence
{
public:
    enum class Answer { Exit, Cancel };

    using Action = std::function<QCoro::Task<void>()>;
    using Remover = std::function<void()>;
    // true: close, false: stay.
    using Confirm = std::function<QCoro::Task<bool>()>;
    using BusyHook = std::function<QCoro::Task<void>(bool quitting)>;
    using HardExitHook = std::function<QCoro::Task<void>()>;

    static constexpr std::chrono::milliseconds kStepTimeout{12'000};

    static inline const QString kLifecycleChannel = QStringLiteral("zelvoview/lifecycle");
    static inline const QString kRequestAppExit = QStringLiteral("requestAppExit");

    explicit QuitSequence(Clock &clock);
    ~QuitSequence();
    QuitSequence(const QuitSequence &) = delete;
    QuitSequence &operator=(const QuitSequence &) = delete;

    // Several steps may share a name. The remover takes out exactly this step; calling it
    // again does nothing, and a step removed while the sequence runs still runs.
    Remover addStep(QString name, Action run);
    // The database close runs after every step, under the step's own name and limit. The
    // remover clears it only while it is still this one.
    Remover setDatabase(QuitStep step);
    // The shell's confirmation; its remover clears it only while it is still this one.
    Remover setConfirm(Confirm confirm);
    void setBusy(BusyHook busy);
    void setHardExit(HardExitHook hardExit);
    // How the program ends when an exit this side asked for is decided and the hard exit did not
    // end the process (QCoreApplication::exit(0) unless replaced).
    void setEngineExit(std::function<void()> engineExit);

    QCoro::Task<Answer> handleExitRequest();
    // A cancellable quit started by the app itself: the shell's exit, a remote close, the end of
    // a diagnostics run. Runs the whole sequence; returns at once.
    void exitApp();

    // Answers the host's "requestAppExit" on the lifecycle channel with "exit" or "cancel", so the
    // close button and the termination signals take the same path. Served until destruction.
    void serveLifecycle();
    bool isServingLifecycle() const;

    int stepCount() const { return static_cast<int>(m_steps.size()); }
    bool hasDatabase() const { return m_database != nullptr; }

private:
    struct Step
    {
        quint64 id;
        QString name;
        Action run;
    };
    struct Decision;

    QCoro::Task<void> decideAndClose(std::shared_ptr<Decision> decision);
    QCoro::Task<Answer> decide();
    QCoro::Task<void> tell(bool quitting);
    QCoro::Task<void> guarded(QString name, Action run, std::chrono::milliseconds limit);
    QCoro::Task<void> exitAppRun();

    Clock &m_clock;
    quint64 m_nextId = 1;
    std::vector<Step> m_steps;
    std::shared_ptr<const QuitStep> m_database;
    std::shared_ptr<const Confirm> m_confirm;
    BusyHook m_busy;
    HardExitHook m_hardExit;
    std::function<void()> m_engineExit;
    std::shared_ptr<Decision> m_decision;
    std::optional<MethodChannel> m_lifecycle;
    LifeGuard m_life;
};

} // namespace zv
