#pragma once

#include <QList>
#include <QString>

#include <memory>

class QObject;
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

// A focused item in `view`, standing for the control that opened a popup or page, so a test can
// see the focus come back to it. Owned by `view`.
QQuickItem *focusedOpener(QQuickItem *view);

// `from` or the first item below it named `name` (objectName), or null.
QQuickItem *itemNamed(QQuickItem *from, const QString &name);
// `from` and every item below it named `name`, in tree order.
QList<QQuickItem *> itemsNamed(QQuickItem *from, const QString &name);

// The first popup open over the window's content, or null.
QObject *windowPopup(QQuickWindow &window);
// The item of that popup named `name` (objectName), or null.
QQuickItem *popupItemNamed(QQuickWindow &window, const QString &name);

} // namespace zv::test
