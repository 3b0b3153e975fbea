#pragma once

#include <QString>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace zv {
class Navigator;
class ProviderContainer;
} // namespace zv

namespace zv::test {

// Shows a root ZelvoNavigator (800 × 600, an empty first page) in `window`: the stage that
// popups and pages opened from C++ find. `engine` is prepared and linked to `container` first;
// `view` takes the navigator's item. Answers the navigator, or null with the reason in `error`.
Navigator *showRootNavigator(QQmlEngine &engine, ProviderContainer &container, QQuickWindow &window,
                             std::unique_ptr<QQuickItem> &view, const QString &sceneName, QString *error);

} // namespace zv::test
