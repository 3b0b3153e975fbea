/*
 * Turns focus and key events into the item's signals and keeps its highlight in step with the
 * active focus. The autofocus attempt waits until both the component is complete and a window
 * exists, so setAutofocus, componentComplete and itemChange each try it, and whichever comes last
 * succeeds. The more action depends on m_hasMore, which is refreshed whenever a handler connects
 * or disconnects.
 */
#include "widgets/focusable_item.h"

#include "widgets/scroll_reveal.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QQuickWindow>

namespace zv {
namespace {

// Numeric-keypad keys carry KeypadModifier; left in, it would make keypad Enter fail the
// comparison with NoModifier.
Qt::KeyboardModifiers plainModifiers(const QKeyEvent &event)
{
    return event.modifiers() & ~Qt::KeypadModifier;
}

bool isActivateKey(const QKeyEvent &event)
{
    const int key = event.key();
    return plainModifiers(event) == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space);
}

bool isMoreKey(const QKeyEvent &event)
{
    const Qt::KeyboardModifiers mods = plainModifiers(event);
    return (event.key() == Qt::Key_Menu && mods == Qt::NoModifier) || (event.key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

} // namespace

FocusableItem::FocusableItem(QQuickItem *parent) : QQuickItem(parent)
{
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::NoButton); // pointer input goes through the QML handlers
}

void FocusableItem::setAutofocus(bool autofocus)
{
    if (m_autofocus == autofocus)
        return;
    m_autofocus = autofocus;
    Q_EMIT autofocusChanged();
    // While QML is still creating the item, the attempt is left to componentComplete, when the
    // parent chain is in place.
    if (isComponentComplete())
        tryAutofocus();
}

void FocusableItem::activate()
{
    Q_EMIT tap();
}

void FocusableItem::requestMore()
{
    if (m_hasMore)
        Q_EMIT more();
}

void FocusableItem::reveal()
{
    ScrollReveal::reveal(this, kRevealMargin, kRevealMs);
}

void FocusableItem::componentComplete()
{
    QQuickItem::componentComplete();
    updateHasMore();
    tryAutofocus();
}

void FocusableItem::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&FocusableItem::more))
        updateHasMore();
}

void FocusableItem::disconnectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&FocusableItem::more))
        updateHasMore();
}

void FocusableItem::updateHasMore()
{
    // QML handlers (onMore) count as connections here.
    const bool connected = isSignalConnected(QMetaMethod::fromSignal(&FocusableItem::more));
    // Signals only on a real change, so a second handler for more goes unnoticed.
    if (connected == m_hasMore)
        return;
    m_hasMore = connected;
    Q_EMIT hasMoreChanged();
}

void FocusableItem::tryAutofocus()
{
    if (!m_autofocus || m_autofocusTried || !window())
        return;
    // Set before the scope is checked: finding another item focused uses up the single attempt
    // too, so a later scene change cannot pull the focus here.
    m_autofocusTried = true;
    // Only when nothing in its scope holds the focus yet.
    QQuickItem *scope = parentItem();
    while (scope && !scope->isFocusScope())
        scope = scope->parentItem();
    if (scope && scope->scopedFocusItem() && scope->scopedFocusItem() != this)
        return;
    // This claims the focus within the scope only; it becomes active focus once the scope itself
    // has it.
    setFocus(true, Qt::OtherFocusReason);
}

void FocusableItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemActiveFocusHasChanged)
        setHighlight(value.boolValue);
    else if (change == ItemSceneChange && value.window && isComponentComplete())
        tryAutofocus();
}

void FocusableItem::setHighlight(bool on)
{
    if (!window() || on == m_focused)
        return;
    Q_EMIT focusChange(on);
    m_focused = on;
    Q_EMIT focusedChanged();
    if (on)
        ScrollReveal::reveal(this, kRevealMargin, kRevealMs);
}

void FocusableItem::keyPressEvent(QKeyEvent *event)
{
    // Shortcut overrides come this way too; only the press itself acts.
    if (event->type() != QEvent::KeyPress) {
        event->ignore();
        return;
    }
    // Ctrl+Enter and the like do not match and end at the ignore below, free for a parent to
    // handle.
    if (isActivateKey(*event)) {
        event->accept();
        Q_EMIT tap();
        return;
    }
    if (m_hasMore && isMoreKey(*event)) {
        event->accept();
        Q_EMIT more();
        return;
    }
    event->ignore();
}

} // namespace zv
