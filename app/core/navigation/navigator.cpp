/*
 * Keeps a stack of routes and tells views, observers and waiting coroutines as it changes. push()
 * puts a route on top; the ways of popping meet in popTop(), which takes it off, sends the
 * signals, ends it with its result and schedules its deletion. maybePop() is the polite form that
 * lets dialogs and PopGuards answer first. The root navigator, the guards and the route observer
 * are process-wide, and only the root navigator reports to the observer.
 */
#include "core/navigation/navigator.h"

#include "core/async/ready_latch.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

QPointer<Navigator> &rootSlot()
{
    static QPointer<Navigator> root;
    return root;
}

QList<PopGuard *> &guards()
{
    static QList<PopGuard *> list;
    return list;
}

} // namespace

// Kept apart from the route, so waiters outlive a deleted route.
struct NavRoute::End
{
    ReadyLatch latch;
    std::optional<QVariant> result;
};

// Takes the shared state by value: the coroutine then holds its own reference and never touches
// the route, which may be gone by the time it resumes.
QCoro::Task<std::optional<QVariant>> NavRoute::awaitEnd(std::shared_ptr<End> end)
{
    auto waiting = end->latch.wait();
    co_await waiting;
    std::optional<QVariant> result = end->result;
    co_return result;
}

NavTransition NavTransition::fade(int enterMs, int exitMs, QColor barrier)
{
    return NavTransition{Kind::fade, enterMs, exitMs, std::move(barrier)};
}

NavTransition NavTransition::fromMap(const QVariantMap &map)
{
    // Any other kind, or an empty map, gives the default transition.
    if (map.value(QStringLiteral("kind")).toString() != QLatin1String("fade"))
        return {};
    const QVariant barrier = map.value(QStringLiteral("barrier"));
    // A missing time reads as 0 and a negative one is raised to 0.
    return fade(std::max(0, map.value(QStringLiteral("enterMs")).toInt()), std::max(0, map.value(QStringLiteral("exitMs")).toInt()),
                barrier.isValid() ? barrier.value<QColor>() : QColor());
}

NavRoute::NavRoute(Navigator *navigator, QVariant page, QVariantMap properties, NavTransition transition)
    : QObject(navigator)
    , m_navigator(navigator)
    , m_page(std::move(page))
    , m_properties(std::move(properties))
    , m_transition(std::move(transition))
    , m_end(std::make_shared<End>())
{
}

NavRoute::~NavRoute()
{
    // Wakes the waiters of a route deleted without a pop, with no result. After a pop the latch is
    // already open and this does nothing.
    end(std::nullopt);
}

QString NavRoute::transitionKind() const
{
    return m_transition.kind == NavTransition::Kind::fade ? QStringLiteral("fade") : QStringLiteral("platform");
}

QCoro::Task<std::optional<QVariant>> NavRoute::ended() const
{
    return awaitEnd(m_end);
}

bool NavRoute::hasEnded() const
{
    return m_end->latch.isOpen();
}

void NavRoute::end(std::optional<QVariant> result)
{
    // The first end wins; a later one cannot replace its result.
    if (m_end->latch.isOpen())
        return;
    // Stored before the latch opens, because awaitEnd() reads it once it is woken.
    m_end->result = std::move(result);
    // The latch wakes its waiters from the event loop, after the pop (or the destructor) has
    // finished, so none of them sees a navigator halfway through a change.
    m_end->latch.open();
}

void NavRoute::setItem(QQuickItem *item)
{
    if (m_item == item)
        return;
    m_item = item;
    Q_EMIT itemChanged();
    if (m_navigator)
        Q_EMIT m_navigator->routeItemsChanged();
}

bool NavRoute::isCurrent() const
{
    return m_navigator && m_navigator->currentRoute() == this;
}

bool NavRoute::isFirst() const
{
    return m_navigator && !m_navigator->routes().isEmpty() && m_navigator->routes().first() == this;
}

RouteAware::~RouteAware()
{
    // Subscriptions hold plain pointers, so a subscriber has to leave the list before it is gone.
    appRouteObserver().unsubscribe(this);
}

void RouteObserver::subscribe(NavRoute *route, RouteAware *subscriber)
{
    if (!route || !subscriber)
        return;
    const QPair<const NavRoute *, RouteAware *> entry(route, subscriber);
    if (!m_subscriptions.contains(entry))
        m_subscriptions.append(entry);
}

void RouteObserver::unsubscribe(RouteAware *subscriber)
{
    m_subscriptions.removeIf([subscriber](const auto &entry) { return entry.second == subscriber; });
}

int RouteObserver::subscriberCount(const NavRoute *route) const
{
    return static_cast<int>(std::count_if(m_subscriptions.cbegin(), m_subscriptions.cend(),
                                          [route](const auto &entry) { return entry.first == route; }));
}

void RouteObserver::didPush(NavRoute *route, NavRoute *previous)
{
    Q_UNUSED(route)
    // A subscriber may unsubscribe while it is told.
    const auto copy = m_subscriptions;
    // The copy still holds entries removed during the walk. Asking the live list again keeps a
    // subscriber that has just been destroyed from being called. On the first push `previous` is
    // null and matches nothing, since subscribe() refuses a null route.
    for (const auto &entry : copy)
        if (entry.first == previous && m_subscriptions.contains(entry))
            entry.second->didPushNext();
}

void RouteObserver::didPop(NavRoute *route, NavRoute *previous)
{
    // The popped route's own subscribers go first and are not told; only those of the route
    // uncovered beneath are.
    m_subscriptions.removeIf([route](const auto &entry) { return entry.first == route; });
    const auto copy = m_subscriptions;
    for (const auto &entry : copy)
        if (entry.first == previous && m_subscriptions.contains(entry))
            entry.second->didPopNext();
}

RouteObserver &appRouteObserver()
{
    static RouteObserver observer;
    return observer;
}

PopGuard::PopGuard(QQuickItem *parent) : QQuickItem(parent)
{
    guards().append(this);
}

PopGuard::~PopGuard()
{
    guards().removeOne(this);
}

void PopGuard::setCanPop(bool canPop)
{
    if (m_canPop == canPop)
        return;
    m_canPop = canPop;
    Q_EMIT canPopChanged();
}

QList<PopGuard *> PopGuard::all()
{
    return guards();
}

Navigator::Navigator(QObject *parent) : QObject(parent) {}

Navigator::~Navigator()
{
    // The QPointer would clear itself only in the QObject destructor, after the routes have ended.
    // Clearing it here keeps rootNavigator() from handing out a navigator that is being torn down.
    if (rootSlot() == this)
        rootSlot() = nullptr;
    // Routes end (without a result) while the navigator is still whole.
    qDeleteAll(std::exchange(m_routes, {}));
}

bool Navigator::isRoot() const
{
    return rootSlot() == this;
}

void Navigator::setRoot(bool root)
{
    if (root == isRoot())
        return;
    if (root) {
        Navigator *previous = rootSlot();
        // The slot changes before either signal goes out, so listeners of both navigators already
        // see the new root.
        rootSlot() = this;
        if (previous)
            Q_EMIT previous->rootChanged();
    } else {
        rootSlot() = nullptr;
    }
    Q_EMIT rootChanged();
}

Navigator *Navigator::rootNavigator()
{
    return rootSlot();
}

NavRoute *Navigator::push(const QVariant &page, const QVariantMap &properties, const QVariantMap &transition)
{
    return push(page, properties, NavTransition::fromMap(transition));
}

NavRoute *Navigator::push(const QVariant &page, const QVariantMap &properties, const NavTransition &transition)
{
    // Read before the append, since this is the route the observer reports as covered.
    NavRoute *previous = currentRoute();
    auto *route = new NavRoute(this, page, properties, transition);
    m_routes.append(route);
    // A route deleted while on the stack leaves it; its view is not told.
    connect(route, &QObject::destroyed, this, [this, route] {
        // popTop() has already taken a popped route off the list, so its later deletion finds
        // nothing here and depthChanged is not sent twice.
        if (m_routes.removeOne(route))
            Q_EMIT depthChanged();
    });
    Q_EMIT routePushed(route);
    Q_EMIT depthChanged();
    if (isRoot())
        appRouteObserver().didPush(route, previous);
    return route;
}

NavRoute *Navigator::replace(const QVariant &page, const QVariantMap &properties, const QVariantMap &transition)
{
    // When the pop goes through, the old route ends without a result, and listeners see a pop
    // followed by a push, not one combined change.
    pop();
    return push(page, properties, transition);
}

bool Navigator::pop()
{
    return popTop(std::nullopt);
}

bool Navigator::popWith(const QVariant &result)
{
    return popTop(result);
}

bool Navigator::popTop(std::optional<QVariant> result)
{
    if (!canPop())
        return false;
    // Off the stack before any signal, so listeners find the uncovered route on top.
    NavRoute *route = m_routes.takeLast();
    Q_EMIT route->closing();
    Q_EMIT routePopped(route);
    Q_EMIT depthChanged();
    if (isRoot())
        appRouteObserver().didPop(route, currentRoute());
    route->end(std::move(result));
    // Left to the event loop, so that code of this route still on the call stack, such as a
    // handler that asked for the pop, can finish.
    route->deleteLater();
    return true;
}

// Asks in order: the dialog added last, then the guards of the top route, then the stack itself.
// True means the request was dealt with, not that a route was popped.
bool Navigator::maybePop()
{
    // Dialogs destroyed without removeDialog() have left null entries; dropping them means the one
    // taken below is alive.
    m_dialogs.removeAll(nullptr);
    if (!m_dialogs.isEmpty()) {
        QPointer<QObject> dialog = m_dialogs.takeLast();
        QMetaObject::invokeMethod(dialog, "close");
        return true;
    }
    NavRoute *top = currentRoute();
    if (!top)
        return false;
    // Refusals are gathered before any signal is sent, because a popRefused handler may create or
    // destroy guards and so change the list being walked. The QPointers turn null for guards
    // destroyed by an earlier handler.
    QList<QPointer<PopGuard>> refusing;
    if (QQuickItem *item = top->item())
        for (PopGuard *guard : guards())
            if (!guard->canPop() && (guard == item || item->isAncestorOf(guard)))
                refusing.append(guard);
    if (!refusing.isEmpty()) {
        for (const auto &guard : refusing)
            if (guard)
                Q_EMIT guard->popRefused();
        return true;
    }
    return pop();
}

void Navigator::popToFirst()
{
    // Goes through pop(), so guards and dialogs are not asked and each route removed ends without
    // a result.
    while (pop()) {
    }
}

NavRoute *Navigator::routeOf(QQuickItem *item) const
{
    // Climbs from the item itself to its ancestors, so with nested route items the innermost route
    // is found.
    for (QQuickItem *at = item; at; at = at->parentItem())
        for (NavRoute *route : m_routes)
            if (route->item() == at)
                return route;
    return nullptr;
}

void Navigator::addDialog(QObject *dialog)
{
    if (dialog && !m_dialogs.contains(dialog))
        m_dialogs.append(dialog);
}

void Navigator::removeDialog(QObject *dialog)
{
    m_dialogs.removeAll(dialog);
}

} // namespace zv
