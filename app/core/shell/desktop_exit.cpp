#include "core/shell/desktop_exit.h"

#include "core/async/clock.h"

namespace zv {

QuitSequence &DesktopExit::sequence()
{
    // Never destroyed: it serves a channel until the process ends, and the channel registry may
    // be gone before a static would be.
    static auto *sequence = new QuitSequence(systemClock());
    return *sequence;
}

void DesktopExit::install()
{
    // A check of the registry rather than a flag: a host end that went away and came back
    // (as in tests) finds the handler again.
    if (!sequence().isServingLifecycle())
        sequence().serveLifecycle();
}

QCoro::Task<DesktopExit::Answer> DesktopExit::handleExitRequest()
{
    return sequence().handleExitRequest();
}

DesktopExit::Remover DesktopExit::addStep(QString name, Action run)
{
    return sequence().addStep(std::move(name), std::move(run));
}

DesktopExit::Remover DesktopExit::setDatabase(QuitStep step)
{
    return sequence().setDatabase(std::move(step));
}

DesktopExit::Remover DesktopExit::setConfirm(Confirm confirm)
{
    return sequence().setConfirm(std::move(confirm));
}

void DesktopExit::setBusy(QuitSequence::BusyHook busy)
{
    sequence().setBusy(std::move(busy));
}

void DesktopExit::setHardExit(QuitSequence::HardExitHook hardExit)
{
    sequence().setHardExit(std::move(hardExit));
}

void exitApp()
{
    DesktopExit::sequence().exitApp();
}

} // namespace zv
