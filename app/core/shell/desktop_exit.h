#pragma once

#include "core/shell/quit_sequence.h"

namespace zv {

// The process's quit sequence (see QuitSequence), on the system clock. Owners of long-lived
// resources register a step ("recorder", "player") and remove it when they are disposed
// normally; the database holder registers its close; the navigation shell sets the
// confirmation while it exists. UI thread only.
class DesktopExit
{
public:
    using Answer = QuitSequence::Answer;
    using Action = QuitSequence::Action;
    using Remover = QuitSequence::Remover;
    using Confirm = QuitSequence::Confirm;

    DesktopExit() = delete;

    // Serves the host's exit requests ("zelvoview/lifecycle"); later calls do nothing.
    static void install();
    static QCoro::Task<Answer> handleExitRequest();

    static Remover addStep(QString name, Action run);
    static Remover setDatabase(QuitStep step);
    static Remover setConfirm(Confirm confirm);
    static void setBusy(QuitSequence::BusyHook busy);
    static void setHardExit(QuitSequence::HardExitHook hardExit);

    static QuitSequence &sequence();
};

// Asks for a cancellable quit: the whole quit sequence runs, confirmation included.
void exitApp();

} // namespace zv
