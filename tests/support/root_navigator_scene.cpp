/*
 * Puts a root navigator on a real window for C++ tests and finds items and popups in what it
 * shows. Item searches walk the visual tree, while popups are looked up among the QObject children
 * of the window's content item, because a popup is not an item itself.
 */
#include "support/root_navigator_scene.h"

#include "core/app_library.h"
#include "core/navigation/navigator.h"
#include "core/reactive/provider_container.h"
#include "core/reactive/qml_container_link.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

namespace zv::test {

Navigator *showRootNavigator(QQmlEngine &engine, ProviderContainer &container, QQuickWindow &window,
                             std::unique_ptr<QQuickItem> &view, const QString &sceneName, QString *error)
{
    // Preparing and linking come before create(), so the scene's items find both done as they are
    // built.
    prepareEngine(engine);
    QmlContainerLink::attach(engine, &container);
    QQmlComponent scene(&engine);
    // The QML is compiled from this string; the URL only names it in error messages and serves as
    // its base for relative paths.
    scene.setData("import QtQuick\nimport ZelvoView\n"
                  "ZelvoNavigator { width: 800; height: 600; root: true; initialPage: Component { Item {} } }",
                  QUrl(QStringLiteral("qrc:/") + sceneName + QStringLiteral(".qml")));
    view.reset(qobject_cast<QQuickItem *>(scene.create()));
    if (!view) {
        if (error)
            *error = scene.errorString();
        return nullptr;
    }
    window.resize(800, 600);
    // This sets the visual parent only; the caller's unique_ptr still owns the item.
    view->setParentItem(window.contentItem());
    window.show();
    return view->property("navigator").value<Navigator *>();
}

QQuickItem *focusedOpener(QQuickItem *view)
{
    auto *opener = new QQuickItem(view);
    opener->setSize(QSizeF(100, 40));
    opener->setActiveFocusOnTab(true);
    // Takes effect only if the view is already in a window, as it is after showRootNavigator.
    opener->forceActiveFocus();
    return opener;
}

QQuickItem *itemNamed(QQuickItem *from, const QString &name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    // Depth first: a match deep inside the first child wins over the second child itself.
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    return nullptr;
}

QList<QQuickItem *> itemsNamed(QQuickItem *from, const QString &name)
{
    QList<QQuickItem *> out;
    if (!from)
        return out;
    if (from->objectName() == name)
        out.append(from);
    for (QQuickItem *child : from->childItems())
        out += itemsNamed(child, name);
    return out;
}

QObject *windowPopup(QQuickWindow &window)
{
    for (QObject *child : window.contentItem()->children())
        if (child->inherits("QQuickPopup"))
            return child;
    return nullptr;
}

QQuickItem *popupItemNamed(QQuickWindow &window, const QString &name)
{
    QObject *popup = windowPopup(window);
    // A popup without a content item gives null too, since itemNamed accepts a null start.
    return popup ? itemNamed(popup->property("contentItem").value<QQuickItem *>(), name) : nullptr;
}

} // namespace zv::test
