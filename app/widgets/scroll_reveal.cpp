#include "widgets/scroll_reveal.h"

#include <QEasingCurve>
#include <QMetaProperty>
#include <QPropertyAnimation>
#include <QQuickItem>

#include <algorithm>
#include <optional>
#include <utility>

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

// The axis a view's content runs along: horizontal for a horizontal ListView or a GridView that
// fills columns, vertical for the other views; none for a plain Flickable, which scrolls both
// ways. Read by the enum keys, which are the QML API.
std::optional<Qt::Orientation> contentAxis(const QQuickItem *view)
{
    const QMetaObject *meta = view->metaObject();
    for (const auto &[name, sideways] : {std::pair{"orientation", "Horizontal"}, std::pair{"flow", "FlowTopToBottom"}}) {
        const int index = meta->indexOfProperty(name);
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        if (!property.isEnumType())
            continue;
        const char *key = property.enumerator().valueToKey(property.read(view).toInt());
        return key && qstrcmp(key, sideways) == 0 ? Qt::Horizontal : Qt::Vertical;
    }
    return std::nullopt;
}

// A view rests across its content's axis at a place of its own (a mirrored grid hugs the right
// edge there), which a reveal leaves alone.
bool scrollsAlong(const QQuickItem *flickable, Qt::Orientation orientation)
{
    const std::optional<Qt::Orientation> axis = contentAxis(flickable);
    return !axis || *axis == orientation;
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

int ScrollReveal::towardsEnd(const QQuickItem *flickable, Qt::Orientation orientation)
{
    // Only the views (ListView, GridView) lay their content out mirrored, and only one whose
    // content runs sideways scrolls that way; a plain Flickable has neither property.
    const QVariant direction = flickable->property("effectiveLayoutDirection");
    const bool mirrored = direction.isValid() && direction.toInt() == Qt::RightToLeft;
    return orientation == Qt::Horizontal && mirrored && contentAxis(flickable) == Qt::Horizontal ? -1 : 1;
}

qreal ScrollReveal::startPosition(const QQuickItem *flickable, Qt::Orientation orientation)
{
    if (orientation == Qt::Horizontal) {
        const qreal left = realProperty(flickable, "originX") - realProperty(flickable, "leftMargin");
        const qreal right = realProperty(flickable, "originX") + realProperty(flickable, "contentWidth") + realProperty(flickable, "rightMargin") - flickable->width();
        return towardsEnd(flickable, orientation) > 0 ? left : right;
    }
    return realProperty(flickable, "originY") - realProperty(flickable, "topMargin");
}

qreal ScrollReveal::endPosition(const QQuickItem *flickable, Qt::Orientation orientation)
{
    if (orientation == Qt::Horizontal) {
        const qreal left = realProperty(flickable, "originX") - realProperty(flickable, "leftMargin");
        const qreal right = realProperty(flickable, "originX") + realProperty(flickable, "contentWidth") + realProperty(flickable, "rightMargin") - flickable->width();
        return towardsEnd(flickable, orientation) > 0 ? right : left;
    }
    return realProperty(flickable, "originY") + realProperty(flickable, "contentHeight") + realProperty(flickable, "bottomMargin") - flickable->height();
}

qreal ScrollReveal::offsetFromStart(const QQuickItem *flickable, Qt::Orientation orientation)
{
    return towardsEnd(flickable, orientation)
        * (realProperty(flickable, orientation == Qt::Horizontal ? "contentX" : "contentY") - startPosition(flickable, orientation));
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
        const qreal startX = startPosition(p, Qt::Horizontal);
        const qreal endX = endPosition(p, Qt::Horizontal);
        const qreal startY = startPosition(p, Qt::Vertical);
        const qreal endY = endPosition(p, Qt::Vertical);

        qreal newX = x;
        if (scrollsAlong(p, Qt::Horizontal) && towardsEnd(p, Qt::Horizontal) > 0) {
            newX = targetPosition(rule, x, r.left(), r.right(), p->width(), startX, endX);
        } else if (scrollsAlong(p, Qt::Horizontal)) {
            // A mirrored axis is solved in a mirror image of its content, where the reading
            // start lies lowest again: content point c is -c there, and a view resting at x
            // shows [-x - width, -x].
            const auto flip = [&](qreal position) { return -(position + p->width()); };
            newX = flip(targetPosition(rule, flip(x), -r.right(), -r.left(), p->width(), flip(startX), flip(endX)));
        }
        const qreal newY = scrollsAlong(p, Qt::Vertical) ? targetPosition(rule, y, r.top(), r.bottom(), p->height(), startY, endY) : y;
        if (!qFuzzyCompare(newX + 1, x + 1))
            animate(p, "contentX", newX, durationMs);
        if (!qFuzzyCompare(newY + 1, y + 1))
            animate(p, "contentY", newY, durationMs);
        pending += QPointF(newX - x, newY - y);
    }
}

} // namespace zv
