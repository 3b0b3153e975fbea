#include "widgets/scroll_reveal.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQuickItem>

#include <algorithm>

namespace zv {
namespace {

QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// The content position that shows [start, end) in a viewport of `extent`, clamped to what the
// flickable can scroll to.
qreal revealedPosition(qreal current, qreal start, qreal end, qreal extent, qreal lowest, qreal highest)
{
    qreal target = current;
    if (start < current)
        target = start;
    else if (end > current + extent)
        target = end - extent;
    return std::clamp(target, lowest, std::max(lowest, highest));
}

void animate(QQuickItem *flickable, const char *property, qreal to, int durationMs)
{
    const QString name = QStringLiteral("zvReveal_") + QLatin1String(property);
    // A newer reveal replaces one still running; stopping deletes it.
    if (auto *running = flickable->findChild<QPropertyAnimation *>(name, Qt::FindDirectChildrenOnly))
        running->stop();
    if (durationMs <= 0) {
        flickable->setProperty(property, to);
        return;
    }
    auto *animation = new QPropertyAnimation(flickable, property, flickable);
    animation->setObjectName(name);
    animation->setDuration(durationMs);
    animation->setEasingCurve(easeOut());
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

void ScrollReveal::reveal(QQuickItem *item, double margin, int durationMs)
{
    if (!item || !item->window())
        return;
    QRectF wanted(-margin, -margin, item->width() + 2 * margin, item->height() + 2 * margin);
    // Where an inner flickable is about to scroll moves the item inside the outer ones.
    QPointF pending;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QRectF r = item->mapRectToItem(content, wanted).translated(-pending);

        const qreal x = p->property("contentX").toReal();
        const qreal y = p->property("contentY").toReal();
        const qreal lowX = p->property("originX").toReal() - p->property("leftMargin").toReal();
        const qreal lowY = p->property("originY").toReal() - p->property("topMargin").toReal();
        const qreal highX = p->property("originX").toReal() + p->property("contentWidth").toReal() + p->property("rightMargin").toReal() - p->width();
        const qreal highY = p->property("originY").toReal() + p->property("contentHeight").toReal() + p->property("bottomMargin").toReal() - p->height();

        const qreal newX = revealedPosition(x, r.left(), r.right(), p->width(), lowX, highX);
        const qreal newY = revealedPosition(y, r.top(), r.bottom(), p->height(), lowY, highY);
        if (!qFuzzyCompare(newX + 1, x + 1))
            animate(p, "contentX", newX, durationMs);
        if (!qFuzzyCompare(newY + 1, y + 1))
            animate(p, "contentY", newY, durationMs);
        pending += QPointF(newX - x, newY - y);
    }
}

} // namespace zv
