#pragma once

#include <QCoroTask>
#include <QString>

class QQmlEngine;

namespace zv {

class ProviderContainer;

// The version reported to the maker's service and in crash reports, and the build number
// (0 when the build gives none that is a number).
QString appVersion();
int appBuild();
// A decimal build number, 0 for anything else.
int parseBuildNumber(const QString &text);

// Prepares what the first frame needs, one step after the other, then builds the state
// container and attaches it to `engine`. Runs once per process; the host loads the root view
// when it has finished. A failing step keeps its defaults and never stops the sequence.
QCoro::Task<void> startApp(QQmlEngine &engine);

// The container startApp built (or the latest soft restart made); null before.
ProviderContainer *appContainer();

// Soft restart of the state: disposes the container attached to `engine` and attaches a new
// one with the same overrides (the start-up VOD scope among them). Call it only once the views
// over the old container are gone. It waits, at most 8 s, for the old database to close, so
// the new one never shares the file with it; the database holder of the new container then
// hands its own close to the quit sequence. A container that is not the app's own (a test's)
// is disposed, deleted when it has an object parent, and replaced by one the engine owns.
QCoro::Task<void> restartAppContainer(QQmlEngine &engine);

} // namespace zv
