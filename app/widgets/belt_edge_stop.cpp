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

void EdgeStop::keyPressEvent(QKeyEvent *event)
{
    // Presses and their repeats only; shortcut overrides come this way too.
    const std::optional<DpadFocus::Direction> direction = DpadRescue::directionOf(*event);
    const bool stops = event->type() == QEvent::KeyPress && direction
        && ((m_isFirst && *direction == DpadFocus::Direction::Left) || (m_isLast && *direction == DpadFocus::Direction::Right));
    event->setAccepted(stops);
}

} // namespace zv
