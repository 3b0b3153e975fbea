#pragma once

#include <QUrl>

class QQmlEngine;

namespace zv {

// What the host program needs of the app library: the QML module and the root view.
// The host calls prepareEngine() once, before it loads rootViewUrl() into its window.
void prepareEngine(QQmlEngine &engine);
QUrl rootViewUrl();

} // namespace zv
