#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace zv {

class Navigator;

// One page on a navigator's stack: what was pushed and the item the view made of it.
class NavRoute : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("routes are made by Navigator.push")
    Q_PROPERTY(QVariant page READ page CONSTANT FINAL)
    Q_PROPERTY(QVariantMap properties READ properties CONSTANT FINAL)
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged FINAL)
    // The view made the item and destroys it when the route is popped.
    Q_PROPERTY(bool ownedByView MEMBER m_ownedByView FINAL)

public:
    NavRoute(Navigator *navigator, QVariant page, QVariantMap properties);

    Navigator *navigator() const { return m_navigator; }
    const QVariant &page() const { return m_page; }
    const QVariantMap &properties() const { return m_properties; }
    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);

    // The top route of its navigator.
    bool isCurrent() const;
    bool isFirst() const;

Q_SIGNALS:
    void itemChanged();

private:
    QPointer<Navigator> m_navigator;
    QVariant m_page;
    QVariantMap m_properties;
    QPointer<QQuickItem> m_item;
    bool m_ownedByView = false;
};

// Told when a route is pushed over the route it subscribed to, or popped off it.
class RouteAware
{
public:
    virtual ~RouteAware();
    virtual void didPushNext() {}
    virtual void didPopNext() {}
};

// The process's route observer of the root navigator: per route, the views that subscribed
// to it. A subscriber is dropped with its route. UI thread only.
class RouteObserver
{
public:
    void subscribe(NavRoute *route, RouteAware *subscriber);
    // From every route.
    void unsubscribe(RouteAware *subscriber);
    int subscriberCount(const NavRoute *route) const;

    void didPush(NavRoute *route, NavRoute *previous);
    void didPop(NavRoute *route, NavRoute *previous);

private:
    QList<QPair<const NavRoute *, RouteAware *>> m_subscriptions;
};

RouteObserver &appRouteObserver();

// A route's refusal to be popped: while `canPop` is false, a polite pop (maybePop) of the
// route this guard lies in does not happen and the guard hears `popRefused` instead.
//
//     PopGuard { canPop: false; onPopRefused: shell.back() }
class PopGuard : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canPop READ canPop WRITE setCanPop NOTIFY canPopChanged FINAL)

public:
    explicit PopGuard(QQuickItem *parent = nullptr);
    ~PopGuard() override;

    bool canPop() const { return m_canPop; }
    void setCanPop(bool canPop);

    static QList<PopGuard *> all();

Q_SIGNALS:
    void canPopChanged();
    void popRefused();

private:
    bool m_canPop = true;
};

// A stack of routes, shown by ZelvoNavigator.qml over a StackView: the view makes each pushed
// route's item and takes it down when the route is popped. The first route is never popped.
// The navigator marked `root` is the process's root navigator: the only one the route observer
// hears from, reached by the native back bridge and by the shell's pages. UI thread only.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged FINAL)
    Q_PROPERTY(bool root READ isRoot WRITE setRoot NOTIFY rootChanged FINAL)
    Q_PROPERTY(zv::NavRoute *currentRoute READ currentRoute NOTIFY depthChanged FINAL)

public:
    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    int depth() const { return static_cast<int>(m_routes.size()); }
    bool isRoot() const;
    void setRoot(bool root);
    NavRoute *currentRoute() const { return m_routes.isEmpty() ? nullptr : m_routes.last(); }
    const QList<NavRoute *> &routes() const { return m_routes; }

    // `page` is a Component, a URL or anything else the view can show.
    Q_INVOKABLE zv::NavRoute *push(const QVariant &page, const QVariantMap &properties = {});
    // Pops the top route unless it is the first; answers whether it did.
    Q_INVOKABLE bool pop();
    // Closes the newest open dialog first; else pops unless a guard of the top route refuses
    // (it then hears of the attempt). Answers whether the attempt was used: false only when
    // nothing refused and the first route is on top.
    Q_INVOKABLE bool maybePop();
    Q_INVOKABLE void popToFirst();
    Q_INVOKABLE bool canPop() const { return depth() > 1; }
    // The route whose item holds `item`, or null.
    Q_INVOKABLE zv::NavRoute *routeOf(QQuickItem *item) const;

    // A modal dialog over the routes (it has a close() method): Back closes it before anything.
    Q_INVOKABLE void addDialog(QObject *dialog);
    Q_INVOKABLE void removeDialog(QObject *dialog);

    static Navigator *rootNavigator();

Q_SIGNALS:
    void depthChanged();
    void rootChanged();
    void routePushed(zv::NavRoute *route);
    void routePopped(zv::NavRoute *route);
    // Some route got its item.
    void routeItemsChanged();

private:
    QList<NavRoute *> m_routes;
    QList<QPointer<QObject>> m_dialogs;
};

} // namespace zv
