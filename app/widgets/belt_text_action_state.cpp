/*
 * Turns a press into an action request and a deferred return of the focus; busy is only read here,
 * so whoever handles the request must set it to block further presses.
 */
#include "widgets/belt_text_action_state.h"

#include "widgets/dpad_focus.h"

#include <QTimer>

namespace zv {

BeltTextActionState::BeltTextActionState(QObject *parent) : QObject(parent) {}

void BeltTextActionState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void BeltTextActionState::setNode(QQuickItem *node)
{
    if (m_node == node)
        return;
    m_node = node;
    Q_EMIT nodeChanged();
}

void BeltTextActionState::press()
{
    if (m_busy)
        return;
    Q_EMIT tap();
    // Captures a copy of the QPointer, which turns null if the node is destroyed before this runs.
    QTimer::singleShot(0, this, [node = m_node] {
        if (node && node->window())
            moveFocus(node);
    });
}

} // namespace zv
