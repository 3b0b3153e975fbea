#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace zv {

class Navigator;

// How the view brings a route's page in and takes it out. The platform kind is the stack's
// own push and pop; a fade shows the page over an opaque barrier and fades it in and out.
struct NavTransition
{
    enum class Kind { platform, fade };

    Kind kind = Kind::platform;
    int enterMs = 0;
    int exitMs = 0;
    QColor barrier; // invalid: no barrier

    static NavTransition fade(int enterMs, int exitMs, QColor barrier = Qt::black);
    // The QML form: {"kind": "fade", "enterMs": 220, "exitMs": 160, "barrier": "black"}. An
    // empty map or an unknown kind is the platform's transition.
    static NavTransition fromMap(const QVariantMap &map);

    bool operator==(const NavTransition &) const = default;
};

// One page on a navigator's stack: what was pushed, how it comes and goes, and the item the
// view made of it.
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
    // "platform" or "fade", with the fade's times and barrier.
    Q_PROPERTY(QString transitionKind READ transitionKind CONSTANT FINAL)
    Q_PROPERTY(int enterMs READ enterMs CONSTANT FINAL)
    Q_PROPERTY(int exitMs READ exitMs CONSTANT FINAL)
    Q_PROPERTY(QColor barrierColor READ barrierColor CONSTANT FINAL)

public:
    NavRoute(Navigator *navigator, QVariant page, QVariantMap properties, NavTransition transition = {});
    // A route destroyed before it was popped ends without a result.
    ~NavRoute() override;

    Navigator *navigator() const { return m_navigator; }
    const QVariant &page() const { return m_page; }
    const QVariantMap &properties() const { return m_properties; }
    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    const NavTransition &transition() const { return m_transition; }
    QString transitionKind() const;
    int enterMs() const { return m_transition.enterMs; }
    int exitMs() const { return m_transition.exitMs; }
    QColor barrierColor() const { return m_transition.barrier; }

    // The top route of its navigator.
    bool isCurrent() const;
    bool isFirst() const;

    // Completes once the route has left its stack: with the result given to popWith, or none
    // when it was popped plainly, by popToFirst, or destroyed (with its navigator too) without
    // a pop. Awaited after the end it completes at once. Waiters resume from the event loop,
    // never inside the pop, and the route object may be deleted while they wait.
    QCoro::Task<std::optional<QVariant>> ended() const;
    bool hasEnded() const;

Q_SIGNALS:
    void itemChanged();
    // Its pop has begun: the route is off the stack, the view has not yet taken the page down.
    void closing();

private:
    friend class Navigator;
    struct End;
    static QCoro::Task<std::optional<QVariant>> awaitEnd(std::shared_ptr<End> end);
    void end(std::optional<QVariant> result);

    QPointer<Navigator> m_navigator;
    QVariant m_page;
    QVariantMap m_properties;
    NavTransition m_transition;
    QPointer<QQuickItem> m_item;
    bool m_ownedByView = false;
    std::shared_ptr<End> m_end;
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

    // `page` is a Component, a URL or anything else the view can show (a fade route's page is
    // a Component or a URL). `transition` is NavTransition's QML form.
    Q_INVOKABLE zv::NavRoute *push(const QVariant &page, const QVariantMap &properties = {},
                                   const QVariantMap &transition = {});
    zv::NavRoute *push(const QVariant &page, const QVariantMap &properties, const NavTransition &transition);
    // Pops the top route (unless it is the first) and pushes `page` in its place, so Back from
    // the new page returns to the page below the old one.
    Q_INVOKABLE zv::NavRoute *replace(const QVariant &page, const QVariantMap &properties = {},
                                      const QVariantMap &transition = {});
    // Pops the top route unless it is the first; answers whether it did. The route ends
    // without a result.
    Q_INVOKABLE bool pop();
    // As pop(), handing the route `result` (NavRoute::ended).
    Q_INVOKABLE bool popWith(const QVariant &result);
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
    bool popTop(std::optional<QVariant> result);

    QList<NavRoute *> m_routes;
    QList<QPointer<QObject>> m_dialogs;
};

} // namespace zv
