/*
 * Weighs each key against two edge flags and the layout direction, all read when the key arrives,
 * so a cell whose place in the row changes needs nothing beyond its properties.
 */
#include "widgets/belt_edge_stop.h"

#include "widgets/dpad_rescue.h"

#include <QKeyEvent>

namespace zv {

EdgeStop::EdgeStop(QQuickItem *parent) : QQuickItem(parent) {}

void EdgeStop::setIsFirst(bool isFirst)
{
    if (m_isFirst == isFirst)
        return;
    m_isFirst = isFirst;
    Q_EMIT edgesChanged();
}

void EdgeStop::setIsLast(bool isLast)
{
    if (m_isLast == isLast)
        return;
    m_isLast = isLast;
    Q_EMIT edgesChanged();
}

void EdgeStop::setLayoutDirection(Qt::LayoutDirection direction)
{
    if (m_layoutDirection == direction)
        return;
    m_layoutDirection = direction;
    Q_EMIT edgesChanged();
}

void EdgeStop::keyPressEvent(QKeyEvent *event)
{
    // Presses and their repeats only; shortcut overrides come this way too.
    const int step = DpadRescue::directionOf(*event) ? logicalStep(event->key(), m_layoutDirection) : 0;
    // A lone cell has both flags set and stops both arrows.
    const bool stops = event->type() == QEvent::KeyPress && ((m_isFirst && step < 0) || (m_isLast && step > 0));
    // Key events start out accepted, so the flag is cleared for the rest; otherwise they would end
    // here instead of reaching the parent items.
    event->setAccepted(stops);
}

} // namespace zv
