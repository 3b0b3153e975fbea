#pragma once

#include <functional>

class QQmlEngine;
class QQuickView;

namespace zv::host {

// The whole host program: the application, the main window, the inhibitor and the quit flag,
// the window channel, then the app's start-up and root view. `started`, when given, runs once
// the root view is shown (test hosts add to the program there).
int runHost(int argc, char *argv[], const std::function<void(QQuickView &)> &started = {});

// The program's own plug-ins, installed into the root view's engine before the app's start-up
// (the embedded web player lives in a library of its own, linked by the program alone).
void setPlatformPlugins(std::function<void(QQmlEngine &)> install);

} // namespace zv::host
