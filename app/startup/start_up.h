#pragma once

#include "core/reactive/provider.h"

#include <QCoroTask>
#include <QString>

class QQmlEngine;

namespace zv {

// The version reported to the maker's service and in crash reports, and the build number
// (0 when the build gives none that is a number).
QString appVersion();
int appBuild();
// A decimal build number, 0 for anything else.
int parseBuildNumber(const QString &text);

// Prepares what the first frame needs, one step after the other, then builds the state
// container (appContainer()) and attaches it to `engine`. Runs once per process; the host loads
// the root view when it has finished. A failing step keeps its defaults and never stops the
// sequence.
QCoro::Task<void> startApp(QQmlEngine &engine);

// Holders a test host puts in place of the program's own (its answers to dialogs, say); they
// join the container that startApp builds. Call before startApp.
void addStartUpOverride(Override override);

} // namespace zv
