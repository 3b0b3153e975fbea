/*
 * Steers focus and scrolling for one rail over successive event-loop turns: an entry seen by the
 * focus watch queues the rewind of the row, which queues the settling that picks the focused item
 * and scrolls to it. A pop reported by the route observer raises a flag that decides whether that
 * rewind happens; the entry consumes it, or a timer clears it. Each deferred step checks the
 * window and the focus again, since either may have changed between turns. Key presses between
 * header and row take a separate, immediate path.
 */
#include "widgets/belt_focus_reveal.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "widgets/dpad_focus.h"
#include "widgets/dpad_rescue.h"
#include "widgets/scroll_reveal.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QQuickWindow>
#include <QTimer>

#include <cmath>

namespace zv {
namespace {

// The part itself does not count, only items below it; a null on either side gives false, so
// callers need not check for an unset header or row or for a window without focus.
bool beltHolds(const QQuickItem *part, const QQuickItem *item)
{
    return part && item && part->isAncestorOf(item);
}

} // namespace

// The timer exists from the start because didPopNext uses it without a null check; setClock only
// ever swaps it for another.
BeltFocusReveal::BeltFocusReveal(QQuickItem *parent)
    : QQuickItem(parent), m_watch(this), m_cameBackTimer(std::make_unique<ClockTimer>(systemClock()))
{
    connect(&m_watch, &FocusEntryWatch::entered, this, &BeltFocusReveal::onEntered);
}

BeltFocusReveal::~BeltFocusReveal() = default;

void BeltFocusReveal::setHeader(QQuickItem *header)
{
    if (m_header == header)
        return;
    m_header = header;
    Q_EMIT partsChanged();
}

void BeltFocusReveal::setRow(QQuickItem *row)
{
    if (m_row == row)
        return;
    m_row = row;
    Q_EMIT partsChanged();
}

void BeltFocusReveal::setKeepsFocusOnReturn(bool keeps)
{
    if (m_keepsFocusOnReturn == keeps)
        return;
    m_keepsFocusOnReturn = keeps;
    Q_EMIT keepsFocusOnReturnChanged();
}

void BeltFocusReveal::setClock(Clock &clock)
{
    m_cameBackTimer = std::make_unique<ClockTimer>(clock);
}

void BeltFocusReveal::setClockObject(QObject *clock)
{
    if (m_clockObject == clock)
        return;
    m_clockObject = clock;
    // A cast across the class hierarchy from QObject to Clock: null, or an object that is no
    // Clock, yields null and so falls back to the system clock.
    auto *given = dynamic_cast<Clock *>(clock);
    setClock(given ? *given : systemClock());
    Q_EMIT clockChanged();
}

void BeltFocusReveal::setCameBack(bool cameBack)
{
    if (m_cameBack == cameBack)
        return;
    m_cameBack = cameBack;
    Q_EMIT cameBackFromRouteChanged();
}

void BeltFocusReveal::componentComplete()
{
    QQuickItem::componentComplete();
    updateHasViewAll();
    resolveRoute();
}

void BeltFocusReveal::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Entering a window is another chance to find the route. Before completion this is skipped, as
    // componentComplete makes the same attempt itself.
    if (change == ItemSceneChange && value.window && isComponentComplete())
        resolveRoute();
}

void BeltFocusReveal::resolveRoute()
{
    Navigator *nav = Navigator::rootNavigator();
    // A route once found is kept, so repeated calls do not subscribe twice; without a navigator
    // there is nothing to wait on.
    if (m_route || !nav)
        return;
    if (NavRoute *route = nav->routeOf(this)) {
        disconnect(nav, &Navigator::routeItemsChanged, this, &BeltFocusReveal::resolveRoute);
        m_route = route;
        appRouteObserver().subscribe(route, this);
        return;
    }
    // A page being made gets its route's item only once it is complete.
    connect(nav, &Navigator::routeItemsChanged, this, &BeltFocusReveal::resolveRoute, Qt::UniqueConnection);
}

void BeltFocusReveal::didPopNext()
{
    setCameBack(true);
    m_cameBackTimer->start(std::chrono::milliseconds(kCameBackMs), [this] {
        // A rail that is in no window when the wait ends keeps the flag until an entry clears it.
        if (window())
            setCameBack(false);
    });
}

void BeltFocusReveal::onEntered()
{
    QTimer::singleShot(0, this, [this] {
        if (!window() || !m_watch.holdsFocus())
            return;
        // Copied before it is cleared: the flag counts for one entry only, but settle runs a turn
        // later and still needs the value this entry began with.
        const bool cameBack = m_cameBack;
        setCameBack(false);
        if (!cameBack)
            rewindRow();
        QTimer::singleShot(0, this, [this, cameBack] { settle(cameBack); });
    });
}

void BeltFocusReveal::rewindRow()
{
    QQuickItem *list = ScrollReveal::firstFlickableBelow(m_row);
    if (list && (ScrollReveal::offsetFromStart(list, Qt::Horizontal) > 0 || ScrollReveal::offsetFromStart(list, Qt::Vertical) > 0))
        ScrollReveal::jumpToStart(list);
}

void BeltFocusReveal::settle(bool cameBack)
{
    if (!window() || !m_watch.holdsFocus())
        return;
    // Makes the view finish its pending layout after a possible jump, so that the rectangles
    // compared below belong to the cells' new places.
    if (QQuickItem *list = ScrollReveal::firstFlickableBelow(m_row))
        list->ensurePolished();
    // The focus scopes of the page below bring the focus back to the item that had it; only when
    // that item went with a rebuilt row does it land on a scope, which is no place to stay.
    QQuickItem *returned = window()->activeFocusItem();
    // All four conditions must hold. On a return without keepsFocusOnReturn the row is still not
    // rewound, yet the focus goes to the leading item.
    const bool keep = cameBack && m_keepsFocusOnReturn && beltHolds(m_row, returned) && isFocusTarget(returned);
    QQuickItem *leading = keep ? nullptr : leadingFocusable(m_row, rowDirection());
    if (leading && !leading->hasActiveFocus())
        moveFocus(leading);
    ScrollReveal::reveal(this, 0, kRevealMs, ScrollReveal::Rule::KeepStart);
    // Read again because moveFocus may have changed it. If the row had no target, the focus can
    // still be in the header, and then only the rail itself is scrolled.
    QQuickItem *focused = window()->activeFocusItem();
    if (beltHolds(m_row, focused))
        ScrollReveal::reveal(focused, 0, kRevealMs, ScrollReveal::Rule::KeepEnd);
}

void BeltFocusReveal::keyPressEvent(QKeyEvent *event)
{
    // Ignored up front so that each early return passes the key on to the parents; it is accepted
    // only once the focus has really moved.
    event->ignore();
    const std::optional<DpadFocus::Direction> direction = DpadRescue::directionOf(*event);
    if (event->type() != QEvent::KeyPress || !direction || !window())
        return;
    QQuickItem *focused = window()->activeFocusItem();
    QQuickItem *target = nullptr;
    if (*direction == DpadFocus::Direction::Down && beltHolds(m_header, focused))
        target = leadingFocusable(m_row, rowDirection());
    else if (*direction == DpadFocus::Direction::Up && beltHolds(m_row, focused))
        target = firstFocusable(m_header);
    if (target && moveFocus(target))
        event->accept();
}

// Example: left edges 40, 12 and 12 give index 1 left to right, since only a strictly smaller edge
// replaces the best. Right to left, right edges 100 and 300 become -100 and -300, so index 1 leads
// again.
int BeltFocusReveal::leadingIndex(const QList<std::optional<QRectF>> &rects, Qt::LayoutDirection direction)
{
    const bool fromRight = direction == Qt::RightToLeft;
    // The leading edge, negated right to left so that the smallest one always leads.
    const auto lead = [fromRight](const QRectF &r) { return fromRight ? -r.right() : r.left(); };
    int best = -1;
    for (int i = 0; i < rects.size(); ++i) {
        const std::optional<QRectF> &r = rects[i];
        // Non-finite edges must go before the comparison: a NaN compares false with everything
        // and, once taken as best, could never be replaced.
        if (!r || !std::isfinite(r->left()) || !std::isfinite(r->right()) || r->left() >= r->right() || r->top() >= r->bottom())
            continue;
        if (best < 0 || lead(*r) < lead(*rects[best]))
            best = i;
    }
    return best;
}

QQuickItem *BeltFocusReveal::leadingFocusable(QQuickItem *part, Qt::LayoutDirection direction)
{
    const QList<QQuickItem *> targets = focusTargetsBelow(part);
    QList<std::optional<QRectF>> rects;
    rects.reserve(targets.size());
    for (QQuickItem *target : targets)
        rects.append(focusRect(target));
    const int index = leadingIndex(rects, direction);
    // The rectangles were appended one per target, so an index into one list fits the other. With
    // no usable rectangle the first target serves, and value(0) gives null for an empty list.
    return index >= 0 ? targets[index] : targets.value(0);
}

Qt::LayoutDirection BeltFocusReveal::rowDirection() const
{
    QQuickItem *list = ScrollReveal::firstFlickableBelow(m_row);
    // A negative step towards the end means the row runs leftwards. A row without a scroll view
    // counts as left to right.
    return list && ScrollReveal::towardsEnd(list, Qt::Horizontal) < 0 ? Qt::RightToLeft : Qt::LeftToRight;
}

QQuickItem *BeltFocusReveal::firstFocusable(QQuickItem *part)
{
    return focusTargetsBelow(part).value(0);
}

void BeltFocusReveal::connectNotify(const QMetaMethod &signal)
{
    // Qt calls this for connections to every signal of the object, so the others are filtered out.
    if (signal == QMetaMethod::fromSignal(&BeltFocusReveal::viewAll))
        updateHasViewAll();
}

void BeltFocusReveal::disconnectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&BeltFocusReveal::viewAll))
        updateHasViewAll();
}

// Asks Qt afresh instead of counting connections, so removing one of two handlers leaves the flag
// true.
void BeltFocusReveal::updateHasViewAll()
{
    // QML handlers (onViewAll) count as connections here.
    const bool connected = isSignalConnected(QMetaMethod::fromSignal(&BeltFocusReveal::viewAll));
    if (connected == m_hasViewAll)
        return;
    m_hasViewAll = connected;
    Q_EMIT hasViewAllChanged();
}

} // namespace zv
