/*
 * Runs the shutdown in a fixed order: quit flag up, confirmation, steps, database, hard exit, flag
 * down. The host's channel and exitApp both enter through handleExitRequest, which joins the
 * stored decision or starts one. A decision to exit stays stored, while a cancelled one is dropped
 * so that the next request asks anew. Failures along the way are logged and do not stop the
 * closing. The sequence can be destroyed during a wait, so decide checks the life guard before it
 * touches members again.
 */
#include "core/shell/quit_sequence.h"

#include "core/async/clock.h"
#include "core/async/timeout.h"
#include "core/reactive/observable.h"
#include "core/shell/shell_log.h"

#include <QCoreApplication>
#include <QCoroSignal>

#include <algorithm>

namespace zv {

// One quit decision; every request that arrives while it is made waits for the same answer.
struct QuitSequence::Decision
{
    ObservableBase decided;
    // Empty while the decision is still being made.
    std::optional<Answer> answer;
};

QuitSequence::QuitSequence(Clock &clock)
    : m_clock(clock)
    // Not quit(): that one closes the windows first, and closing the window asks to quit.
    , m_engineExit([] { QCoreApplication::exit(0); })
{
}

QuitSequence::~QuitSequence()
{
    // The handler captures this object, so it must not stay on the channel after destruction.
    if (m_lifecycle)
        m_lifecycle->setMethodCallHandler({});
}

QuitSequence::Remover QuitSequence::addStep(QString name, Action run)
{
    const quint64 id = m_nextId++;
    m_steps.push_back({id, std::move(name), std::move(run)});
    // The id, unlike a name or a position, stays unique when names repeat and earlier steps are
    // erased.
    return [this, id, alive = m_life.check()] {
        if (!alive)
            return;
        std::erase_if(m_steps, [id](const Step &step) { return step.id == id; });
    };
}

QuitSequence::Remover QuitSequence::setDatabase(QuitStep step)
{
    auto held = std::make_shared<const QuitStep>(std::move(step));
    m_database = held;
    return [this, weak = std::weak_ptr<const QuitStep>(held), alive = m_life.check()] {
        // Compares identity, not content. If a second step has replaced the first, the first
        // remover's pointer no longer matches and the second stays. The weak pointer also keeps a
        // replaced step from living on in its remover.
        if (alive && m_database && m_database == weak.lock())
            m_database.reset();
    };
}

QuitSequence::Remover QuitSequence::setConfirm(Confirm confirm)
{
    auto held = std::make_shared<const Confirm>(std::move(confirm));
    m_confirm = held;
    return [this, weak = std::weak_ptr<const Confirm>(held), alive = m_life.check()] {
        if (alive && m_confirm && m_confirm == weak.lock())
            m_confirm.reset();
    };
}

void QuitSequence::setBusy(BusyHook busy)
{
    m_busy = std::move(busy);
}

void QuitSequence::setHardExit(HardExitHook hardExit)
{
    m_hardExit = std::move(hardExit);
}

void QuitSequence::setEngineExit(std::function<void()> engineExit)
{
    m_engineExit = std::move(engineExit);
}

QCoro::Task<QuitSequence::Answer> QuitSequence::handleExitRequest()
{
    // The local copy keeps the decision alive for this waiter, because a cancel resets m_decision
    // before the answer is announced.
    if (const auto running = m_decision) {
        if (!running->answer) {
            auto decided = qCoro(&running->decided, &ObservableBase::changed);
            co_await std::move(decided);
        }
        co_return *running->answer;
    }
    const auto decision = std::make_shared<Decision>();
    // Stored before any work starts, so that a request arriving during the first wait finds it and
    // joins.
    m_decision = decision;
    auto work = decideAndClose(decision);
    co_await std::move(work);
    co_return *decision->answer;
}

QCoro::Task<void> QuitSequence::decideAndClose(std::shared_ptr<Decision> decision)
{
    auto work = decide();
    const Answer answer = co_await std::move(work);
    // Must be set before the signal: the waiters read the answer without a check as soon as they
    // resume.
    decision->answer = answer;
    Q_EMIT decision->decided.changed();
}

QCoro::Task<QuitSequence::Answer> QuitSequence::decide()
{
    const auto alive = m_life.check();
    auto busy = tell(true);
    co_await std::move(busy);
    if (!alive)
        co_return Answer::Exit;

    if (const auto confirm = m_confirm) {
        // Stays true when the confirmation throws, so a broken prompt cannot keep the program
        // open.
        bool close = true;
        try {
            auto asked = (*confirm)();
            close = co_await std::move(asked);
        } catch (...) {
            qCDebug(lcShell, "DesktopExit: confirm failed (%s); closing", qUtf8Printable(currentErrorTypeName()));
        }
        if (!alive)
            co_return Answer::Exit;
        if (!close) {
            // Forgotten before the flag is cleared, so a request arriving meanwhile asks again.
            m_decision.reset();
            auto idle = tell(false);
            co_await std::move(idle);
            co_return Answer::Cancel;
        }
    }

    // A copy: a step removed while the others run still runs.
    const std::vector<Step> steps = m_steps;
    std::vector<QCoro::Task<void>> running;
    running.reserve(steps.size());
    // Tasks start when they are created, so this loop sets all steps going and the next one only
    // collects them. Three steps that all hang cost about 12 s together, not 36 s. guarded catches
    // their exceptions, so one failing step does not end the collecting.
    for (const Step &step : steps)
        running.push_back(guarded(step.name, step.run, kStepTimeout));
    for (auto &step : running)
        co_await std::move(step);
    if (!alive)
        co_return Answer::Exit;

    // Taken out of the member before it runs, so the close is started once, and the local pointer
    // keeps the step alive until it ends.
    if (const auto database = std::exchange(m_database, {})) {
        auto closing = guarded(database->name, database->run, database->limit);
        co_await std::move(closing);
        if (!alive)
            co_return Answer::Exit;
    }

    // Getting past this block means that the process is still running, whether the hook returned
    // or threw. The Exit answer then leaves the ending to whoever asked.
    if (const HardExitHook hardExit = m_hardExit) {
        try {
            auto exiting = hardExit();
            co_await std::move(exiting);
        } catch (...) {
            qCDebug(lcShell, "DesktopExit: hard exit failed (%s); leaving it to the engine",
                    qUtf8Printable(currentErrorTypeName()));
        }
        if (!alive)
            co_return Answer::Exit;
    }

    auto idle = tell(false);
    co_await std::move(idle);
    co_return Answer::Exit;
}

QCoro::Task<void> QuitSequence::tell(bool quitting)
{
    // The copy keeps the callable and its captures alive during the wait, even if setBusy replaces
    // the member.
    const BusyHook busy = m_busy;
    if (!busy)
        co_return;
    try {
        auto told = busy(quitting);
        co_await std::move(told);
    } catch (...) {
        qCDebug(lcShell, "DesktopExit: setBusy(%s) failed (%s)", quitting ? "true" : "false",
                qUtf8Printable(currentErrorTypeName()));
    }
}

QCoro::Task<void> QuitSequence::guarded(QString name, Action run, std::chrono::milliseconds limit)
{
    try {
        if (!run)
            co_return;
        // run is a by-value parameter and so lives in this coroutine's frame. That matters when it
        // is a coroutine lambda, whose captures stay in the callable and not in the task.
        auto work = run();
        auto bounded = withTimeout(std::move(work), limit, m_clock);
        co_await std::move(bounded);
    } catch (const TimeoutError &) {
        qCDebug(lcShell, "DesktopExit: %s did not finish in %lld ms; closing anyway", qUtf8Printable(name),
                static_cast<long long>(limit.count()));
    } catch (...) {
        qCDebug(lcShell, "DesktopExit: %s failed (%s); closing anyway", qUtf8Printable(name),
                qUtf8Printable(currentErrorTypeName()));
    }
}

void QuitSequence::exitApp()
{
    // Runs on by itself: it handles every outcome and checks that this sequence still exists.
    auto run = exitAppRun();
    Q_UNUSED(run);
}

QCoro::Task<void> QuitSequence::exitAppRun()
{
    const auto alive = m_life.check();
    auto decision = handleExitRequest();
    const Answer answer = co_await std::move(decision);
    // alive is tested first, since m_engineExit is gone if the sequence was destroyed during the
    // wait.
    if (alive && answer == Answer::Exit && m_engineExit)
        m_engineExit();
}

void QuitSequence::serveLifecycle()
{
    // The channel is created once; a repeated call only sets the handler again.
    if (!m_lifecycle)
        m_lifecycle.emplace(kLifecycleChannel, MethodChannel::End::App);
    m_lifecycle->setMethodCallHandler([this, alive = m_life.check()](const QString &method, const QVariant &) {
        if (!alive || method != kRequestAppExit)
            throw MethodChannelError::notImplemented(kLifecycleChannel, method);
        // self is passed as a parameter because parameters are copied into the coroutine frame. A
        // capture would be lost with this temporary lambda at the first suspension.
        return [](QuitSequence *self) -> QCoro::Task<QVariant> {
            auto decision = self->handleExitRequest();
            const Answer answer = co_await std::move(decision);
            QString reply = QStringLiteral("cancel");
            if (answer == Answer::Exit)
                reply = QStringLiteral("exit");
            co_return QVariant(reply);
        }(this);
    });
}

bool QuitSequence::isServingLifecycle() const
{
    return m_lifecycle && MethodChannel::isServed(kLifecycleChannel, MethodChannel::End::App);
}

} // namespace zv
