#pragma once

#include "core/reactive/provider_container.h"

#include <QCoroTask>

#include <vector>

class QQmlEngine;

namespace zv {

// The app's one state container, made at start-up and attached to the engine; null before.
ProviderContainer *appContainer();

// Makes the app's container with `overrides`, replacing any earlier one; the caller attaches it
// to the engine once its start-up reads are done.
ProviderContainer &makeAppContainer(std::vector<Override> overrides);

// Soft restart of the state: disposes the container attached to `engine` and attaches a new
// one with the same overrides (the start-up VOD scope among them). Call it only once the views
// over the old container are gone. It waits, at most 8 s, for the old database to close, so
// the new one never shares the file with it; the database holder of the new container then
// hands its own close to the quit sequence. A container that is not the app's own (a test's)
// is disposed, deleted when it has an object parent, and replaced by one the engine owns.
QCoro::Task<void> restartAppContainer(QQmlEngine &engine);

} // namespace zv
