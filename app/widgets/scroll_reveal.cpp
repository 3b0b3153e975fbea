#include "widgets/scroll_reveal.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <QQuickItem>

#include <algorithm>

namespace zv {
namespace {

QEasingCurve revealEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

bool isFlickable(const QQuickItem *item)
{
    return item && item->inherits("QQuickFlickable");
}

qreal realProperty(const QQuickItem *item, const char *name)
{
    return item->property(name).toReal();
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
    animation->setEasingCurve(revealEaseOut());
    animation->setEndValue(to);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

qreal ScrollReveal::targetPosition(Rule rule, qreal current, qreal start, qreal end, qreal extent, qreal lowest, qreal highest)
{
    const auto clamped = [&](qreal v) { return std::clamp(v, lowest, std::max(lowest, highest)); };
    switch (rule) {
    case Rule::KeepStart:
        // Only ever back towards the start.
        return std::min(clamped(start), current);
    case Rule::KeepEnd:
        return std::max(clamped(end - extent), current);
    case Rule::Nearest:
        break;
    }
    qreal target = current;
    if (start < current)
        target = start;
    else if (end > current + extent)
        target = end - extent;
    return clamped(target);
}

qreal ScrollReveal::startPosition(const QQuickItem *flickable, Qt::Orientation orientation)
{
    if (orientation == Qt::Horizontal)
        return realProperty(flickable, "originX") - realProperty(flickable, "leftMargin");
    return realProperty(flickable, "originY") - realProperty(flickable, "topMargin");
}

qreal ScrollReveal::endPosition(const QQuickItem *flickable, Qt::Orientation orientation)
{
    if (orientation == Qt::Horizontal)
        return realProperty(flickable, "originX") + realProperty(flickable, "contentWidth") + realProperty(flickable, "rightMargin") - flickable->width();
    return realProperty(flickable, "originY") + realProperty(flickable, "contentHeight") + realProperty(flickable, "bottomMargin") - flickable->height();
}

qreal ScrollReveal::offsetFromStart(const QQuickItem *flickable, Qt::Orientation orientation)
{
    return realProperty(flickable, orientation == Qt::Horizontal ? "contentX" : "contentY") - startPosition(flickable, orientation);
}

void ScrollReveal::jumpToStart(QQuickItem *flickable)
{
    if (!isFlickable(flickable))
        return;
    scrollTo(flickable, Qt::Horizontal, startPosition(flickable, Qt::Horizontal), 0);
    scrollTo(flickable, Qt::Vertical, startPosition(flickable, Qt::Vertical), 0);
    // A list's origin is only estimated while its first cells are not made; it finds its true
    // start itself, and makes those cells on the way.
    if (flickable->metaObject()->indexOfMethod("positionViewAtBeginning()") < 0)
        return;
    // Its own jump leaves the leading margin out.
    QMetaObject::invokeMethod(flickable, "positionViewAtBeginning");
    scrollTo(flickable, Qt::Horizontal, startPosition(flickable, Qt::Horizontal), 0);
    scrollTo(flickable, Qt::Vertical, startPosition(flickable, Qt::Vertical), 0);
}

void ScrollReveal::scrollTo(QQuickItem *flickable, Qt::Orientation orientation, qreal position, int durationMs)
{
    if (!isFlickable(flickable))
        return;
    animate(flickable, orientation == Qt::Horizontal ? "contentX" : "contentY", position, durationMs);
}

QQuickItem *ScrollReveal::firstFlickableBelow(QQuickItem *root)
{
    if (!root)
        return nullptr;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (isFlickable(child))
            return child;
        if (QQuickItem *found = firstFlickableBelow(child))
            return found;
    }
    return nullptr;
}

void ScrollReveal::reveal(QQuickItem *item, double margin, int durationMs, Rule rule)
{
    if (!item || !item->window())
        return;
    QRectF wanted(-margin, -margin, item->width() + 2 * margin, item->height() + 2 * margin);
    // Where an inner flickable is about to scroll moves the item inside the outer ones.
    QPointF pending;
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (!isFlickable(p))
            continue;
        auto *content = p->property("contentItem").value<QQuickItem *>();
        if (!content)
            continue;
        const QRectF r = item->mapRectToItem(content, wanted).translated(-pending);

        const qreal x = realProperty(p, "contentX");
        const qreal y = realProperty(p, "contentY");
        const qreal lowX = startPosition(p, Qt::Horizontal);
        const qreal lowY = startPosition(p, Qt::Vertical);
        const qreal highX = endPosition(p, Qt::Horizontal);
        const qreal highY = endPosition(p, Qt::Vertical);

        const qreal newX = targetPosition(rule, x, r.left(), r.right(), p->width(), lowX, highX);
        const qreal newY = targetPosition(rule, y, r.top(), r.bottom(), p->height(), lowY, highY);
        if (!qFuzzyCompare(newX + 1, x + 1))
            animate(p, "contentX", newX, durationMs);
        if (!qFuzzyCompare(newY + 1, y + 1))
            animate(p, "contentY", newY, durationMs);
        pending += QPointF(newX - x, newY - y);
    }
}

} // namespace zv
