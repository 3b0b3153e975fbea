#pragma once

#include <functional>

class QQuickView;

namespace zv::host {

// The whole host program: the application, the main window, the inhibitor and the quit flag,
// the window channel, then the app's start-up and root view. `started`, when given, runs once
// the root view is shown (test hosts add to the program there).
int runHost(int argc, char *argv[], const std::function<void(QQuickView &)> &started = {});

} // namespace zv::host
