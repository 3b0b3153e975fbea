/*
 * Turns an arrow press that reached this item into a sequence of attempts, each tried only when
 * the one before did not settle the press. keyPressEvent filters the key, rescue guards against
 * exceptions and runOrder holds the sequence, built on the searches of dpad_focus and the optional
 * script moves stored per direction.
 */
#include "widgets/dpad_rescue.h"

#include <QKeyEvent>
#include <QPointer>
#include <QQuickWindow>

#include <stdexcept>

namespace zv {
namespace {

// Carries a script error out of runOrder as an exception, so that it reaches the same fallback in
// rescue as other failures.
struct MoveFailed : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

} // namespace

DpadRescue::DpadRescue(QQuickItem *parent) : QQuickItem(parent) {}

// The four setters share one signal and emit it without comparing, so assigning the same function
// again still notifies.
void DpadRescue::setUpMove(const QJSValue &move)
{
    m_up = move;
    Q_EMIT movesChanged();
}

void DpadRescue::setRightMove(const QJSValue &move)
{
    m_right = move;
    Q_EMIT movesChanged();
}

void DpadRescue::setDownMove(const QJSValue &move)
{
    m_down = move;
    Q_EMIT movesChanged();
}

void DpadRescue::setLeftMove(const QJSValue &move)
{
    m_left = move;
    Q_EMIT movesChanged();
}

const QJSValue &DpadRescue::moveFor(DpadFocus::Direction direction) const
{
    switch (direction) {
    case DpadFocus::Direction::Up:
        return m_up;
    case DpadFocus::Direction::Right:
        return m_right;
    case DpadFocus::Direction::Down:
        return m_down;
    case DpadFocus::Direction::Left:
        break;
    }
    return m_left;
}

std::optional<DpadFocus::Direction> DpadRescue::directionOf(const QKeyEvent &event)
{
    // Qt marks arrow keys with KeypadModifier on some platforms, so that flag is disregarded;
    // Shift, Ctrl and the others disqualify the press.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Up:
        return DpadFocus::Direction::Up;
    case Qt::Key_Right:
        return DpadFocus::Direction::Right;
    case Qt::Key_Down:
        return DpadFocus::Direction::Down;
    case Qt::Key_Left:
        return DpadFocus::Direction::Left;
    default:
        return std::nullopt;
    }
}

void DpadRescue::keyPressEvent(QKeyEvent *event)
{
    const std::optional<DpadFocus::Direction> direction = directionOf(*event);
    if (event->type() != QEvent::KeyPress || !direction) {
        // An ignored key travels on to the parent items, where an outer handler can still take it.
        event->ignore();
        return;
    }
    rescue(*direction);
    event->accept();
}

void DpadRescue::rescue(DpadFocus::Direction direction)
{
    try {
        runOrder(direction);
    } catch (...) {
        // Key handling must survive whatever went wrong; the plain move is the last word.
        try {
            // The focus is read anew, since the failed attempt may have moved it.
            if (QQuickWindow *w = window(); w && w->activeFocusItem())
                moveFocusInScope(w->activeFocusItem(), direction);
        } catch (...) {
        }
    }
}

void DpadRescue::runOrder(DpadFocus::Direction direction)
{
    QQuickWindow *w = window();
    QQuickItem *focused = w ? w->activeFocusItem() : nullptr;
    if (!focused || focused->window() != w) {
        Q_EMIT lost();
        return;
    }
    if (isInsideTextEditor(focused))
        return;
    // The script move below may destroy the focused item; the guarded pointer then becomes null.
    const QPointer<QQuickItem> start(focused);

    if (moveFocusInScope(focused, direction))
        return;

    if (QJSValue move = moveFor(direction); move.isCallable()) {
        // A script exception comes back as an error value, not as a C++ exception. A function that
        // returns nothing yields undefined, which toBool reads as false, so the search goes on.
        const QJSValue answer = move.call();
        if (answer.isError())
            throw MoveFailed(answer.toString().toStdString());
        if (answer.toBool())
            return;
    }

    if (moveFocusDirectionally(w, direction))
        return;

    if (start && canTakeFocus(start) && start->hasActiveFocus())
        return;
    Q_EMIT lost();
}

} // namespace zv
