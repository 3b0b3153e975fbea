/*
 * Repairs a focus that rests on a scope instead of a usable control. Window focus changes, and
 * visibility or enablement changes of the focused item, all lead into onFocusChanged, which asks
 * bareScope whether there is anything to repair and starts the timer if so. Each tick asks again,
 * counts, and from the second one on lets seatFocusWithin look for a control; standDown ends the
 * repair from wherever it is found to be over. A failed attempt sets m_unseated, and only then
 * does keyPressEvent let a select key close the surrounding route.
 */
#include "widgets/focus_seat_guard.h"

#include "widgets/dpad_focus.h"

#include <QJSEngine>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cmath>

namespace zv {
namespace {

// Rows whose tops lie within this many pixels count as one row.
constexpr qreal kRowSlack = 4;

bool isSelectKey(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

} // namespace

FocusSeatGuard::FocusSeatGuard(QQuickItem *parent) : QQuickItem(parent)
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &FocusSeatGuard::tick);
}

FocusSeatGuard::~FocusSeatGuard()
{
    // The members are destroyed before the QQuickItem base destructor runs, and QObject drops its
    // connections later still. Cutting them here keeps a late focus signal from reaching members
    // that no longer exist.
    disconnect(m_focusConnection);
    disconnect(m_visibleConnection);
    disconnect(m_enabledConnection);
}

void FocusSeatGuard::setTickInterval(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    Q_EMIT tickIntervalChanged();
}

void FocusSeatGuard::itemChange(ItemChange change, const ItemChangeData &value)
{
    // The window is null when the item leaves its scene; watchWindow then only disconnects and
    // stands down.
    if (change == ItemSceneChange)
        watchWindow(value.window);
    QQuickItem::itemChange(change, value);
}

void FocusSeatGuard::watchWindow(QQuickWindow *window)
{
    disconnect(m_focusConnection);
    m_window = window;
    if (!window) {
        standDown();
        return;
    }
    m_focusConnection = connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusSeatGuard::onFocusChanged);
    // The focus may already rest on a bare scope when the guard arrives, and no signal would tell
    // of that.
    onFocusChanged();
}

void FocusSeatGuard::watchFocusedItem()
{
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (focused == m_focusedItem)
        return;
    disconnect(m_visibleConnection);
    disconnect(m_enabledConnection);
    m_focusedItem = focused;
    if (!focused)
        return;
    // Hiding or disabling the control does not change the window's focus item, so these signals
    // are the only notice. They share the handler because bareScope judges both cases.
    m_visibleConnection = connect(focused, &QQuickItem::visibleChanged, this, &FocusSeatGuard::onFocusChanged);
    m_enabledConnection = connect(focused, &QQuickItem::enabledChanged, this, &FocusSeatGuard::onFocusChanged);
}

QQuickItem *FocusSeatGuard::bareScope() const
{
    // A null result means there is nothing to repair: either no item has the focus or a usable
    // control has it.
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (!focused || focused->isFocusScope())
        return focused;
    if (canTakeFocus(focused))
        return nullptr;
    // Qt leaves the focus on a control that was hidden or disabled. For the user that control is
    // gone, so the scope around it is what holds the focus.
    QQuickItem *scope = focused->parentItem();
    while (scope && !scope->isFocusScope())
        scope = scope->parentItem();
    return scope ? scope : m_window->contentItem();
}

void FocusSeatGuard::onFocusChanged()
{
    if (!window())
        return;
    watchFocusedItem();
    if (!bareScope()) {
        standDown();
        return;
    }
    // This tests whether a count exists, not its value, so a repair still at 0 counts as running
    // and further signals do not start it over.
    if (m_counter)
        return;
    m_counter = 0;
    if (!m_timer.isActive())
        m_timer.start();
    Q_EMIT stateChanged();
}

void FocusSeatGuard::tick()
{
    if (!window())
        return;
    QQuickItem *scope = bareScope();
    // The focus may have reached a control since the last tick, so the scope is worked out afresh
    // each time.
    if (!m_counter || !scope) {
        standDown();
        return;
    }
    // With the default interval the first attempt comes at tick 2, about 400 ms after the start.
    ++*m_counter;
    // The first tick only counts: the screen gets time to seat its own focus.
    if (*m_counter < 2) {
        Q_EMIT stateChanged();
        return;
    }
    // Seating the focus can already have led through onFocusChanged into standDown. The second
    // call does no harm, as it signals only when something changes.
    if (seatFocusWithin(scope)) {
        standDown();
        return;
    }
    m_unseated = true;
    if (*m_counter >= kLastAttempt)
        m_timer.stop(); // idle until the focus moves again
    Q_EMIT stateChanged();
}

void FocusSeatGuard::standDown()
{
    m_timer.stop();
    // Taken before the reset, so that standing down while idle emits nothing.
    const bool changed = m_counter.has_value() || m_unseated;
    m_counter.reset();
    m_unseated = false;
    if (changed)
        Q_EMIT stateChanged();
}

std::optional<QRectF> FocusSeatGuard::rectOf(const QQuickItem *item)
{
    if (!item || !item->window())
        return std::nullopt;
    // Mapping to the scene takes in the position, scale and rotation of the item and its
    // ancestors.
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    if (r.left() >= r.right() || r.top() >= r.bottom())
        return std::nullopt;
    const QQuickWindow *w = item->window();
    // Touching an edge is not overlap: in a window 1920 wide, an item with its left at 1920 is out
    // and one at 1919 is in.
    if (r.right() <= 0 || r.bottom() <= 0 || r.left() >= w->width() || r.top() >= w->height())
        return std::nullopt;
    return r;
}

bool FocusSeatGuard::isTextField(const QQuickItem *item)
{
    return isInsideTextEditor(item);
}

bool FocusSeatGuard::seatFocusWithin(QQuickItem *scope)
{
    try {
        struct Candidate
        {
            QQuickItem *item;
            QRectF rect;
        };
        QList<Candidate> controls;
        QList<Candidate> textFields;
        for (QQuickItem *item : focusTargetsBelow(scope)) {
            const std::optional<QRectF> r = rectOf(item);
            if (!r)
                continue;
            (isTextField(item) ? textFields : controls).append({item, *r});
        }
        const QList<Candidate> &chosen = controls.isEmpty() ? textFields : controls;
        const Candidate *best = nullptr;
        // With the best top at 100, a candidate at 95 wins wherever it stands, as it is more than
        // 4 px higher. One at 103 shares the row and wins only if it lies further left.
        for (const Candidate &c : chosen) {
            if (!best || c.rect.top() < best->rect.top() - kRowSlack
                || (std::abs(c.rect.top() - best->rect.top()) <= kRowSlack && c.rect.left() < best->rect.left()))
                best = &c;
        }
        if (!best)
            return false;
        // Plain setFocus would act only within the nearest scope; this also gives the enclosing
        // scopes the focus, so the control becomes the window's active item.
        best->item->forceActiveFocus(Qt::OtherFocusReason);
        return true;
    } catch (...) {
        // An exception counts as a failed attempt, so the ticks go on.
        return false;
    }
}

bool FocusSeatGuard::popRouteAround(QQuickItem *scope)
{
    for (QQuickItem *item = scope; item; item = item->parentItem()) {
        // A dialog is a popup; its item's QObject parent is the popup itself.
        if (item->inherits("QQuickPopupItem") && item->parent())
            return QMetaObject::invokeMethod(item->parent(), "close");
        // A stack is recognised by its depth property; items without one are passed over on the
        // way up.
        const QVariant depth = item->property("depth");
        if (!depth.isValid())
            continue;
        // The nearest stack decides: it pops only when a page lies below the top one.
        if (depth.toInt() <= 1)
            return false;
        QJSEngine *engine = qjsEngine(item);
        if (!engine)
            return false;
        QJSValue stack = engine->toScriptValue(static_cast<QObject *>(item));
        QJSValue pop = stack.property(QStringLiteral("pop"));
        if (!pop.isCallable())
            return false;
        // The stack is handed over as the call's this object, which a function taken from a script
        // value does not carry along.
        pop.callWithInstance(stack);
        return true;
    }
    return false;
}

void FocusSeatGuard::keyPressEvent(QKeyEvent *event)
{
    // Ignored up front, so every early return below lets the key travel on to the parent items.
    event->ignore();
    // Auto-repeats are left out so that one long press cannot close several routes in a row.
    if (event->type() != QEvent::KeyPress || !m_unseated || event->isAutoRepeat() || !isSelectKey(event->key()))
        return;
    QQuickItem *scope = bareScope();
    if (!scope || !scope->window())
        return;
    if (!popRouteAround(scope))
        return;
    standDown();
    event->accept();
}

} // namespace zv
