#include "widgets/page_scroll_memory.h"

#include "core/navigation/navigator.h"
#include "widgets/scroll_reveal.h"

#include <QHash>
#include <QTimer>

#include <algorithm>

namespace zv {
namespace {

// One route's offsets; a child of the route, so it goes with it.
class PageScrollBucket : public QObject
{
public:
    using QObject::QObject;
    QHash<QString, qreal> offsets;
};

NavRoute *pageRouteOf(const QQuickItem *item)
{
    Navigator *nav = Navigator::rootNavigator();
    return nav && item ? nav->routeOf(const_cast<QQuickItem *>(item)) : nullptr;
}

PageScrollBucket *pageBucketOf(NavRoute *route, bool make)
{
    if (!route)
        return nullptr;
    const QString name = QStringLiteral("zvPageScrollMemory");
    auto *bucket = route->findChild<PageScrollBucket *>(name, Qt::FindDirectChildrenOnly);
    if (!bucket && make) {
        bucket = new PageScrollBucket(route);
        bucket->setObjectName(name);
    }
    return bucket;
}

} // namespace

PageScrollMemory::PageScrollMemory(QObject *parent) : QObject(parent) {}

void PageScrollMemory::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    disconnect(m_saving);
    m_target = target;
    m_restored = false;
    Q_EMIT targetChanged();
}

void PageScrollMemory::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
}

void PageScrollMemory::setOrientation(Qt::Orientation orientation)
{
    if (m_orientation == orientation)
        return;
    m_orientation = orientation;
    Q_EMIT orientationChanged();
}

void PageScrollMemory::componentComplete()
{
    // A list sets its own start position while it completes, and a page being made learns its
    // route only after: restore once both are done.
    QTimer::singleShot(0, this, &PageScrollMemory::restore);
}

NavRoute *PageScrollMemory::routeNow()
{
    if (!m_route)
        m_route = pageRouteOf(m_target);
    return m_route;
}

void PageScrollMemory::restore()
{
    if (!m_target || m_restored)
        return;
    m_restored = true;
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (const PageScrollBucket *bucket = pageBucketOf(routeNow(), false); bucket && bucket->offsets.contains(m_key)) {
        const qreal start = ScrollReveal::startPosition(m_target, m_orientation);
        qreal offset = std::max<qreal>(0, bucket->offsets.value(m_key));
        // A list that has grown shorter meanwhile shows its end (once it knows its length).
        const int sign = ScrollReveal::towardsEnd(m_target, m_orientation);
        if (m_target->property(horizontal ? "contentWidth" : "contentHeight").toReal() > 0)
            offset = std::min(offset, std::max<qreal>(0, sign * (ScrollReveal::endPosition(m_target, m_orientation) - start)));
        ScrollReveal::scrollTo(m_target, m_orientation, start + sign * offset, 0);
    }
    m_saving = connect(m_target, horizontal ? SIGNAL(contentXChanged()) : SIGNAL(contentYChanged()), this, SLOT(save()));
    // It may have been scrolled before this turn came.
    save();
}

void PageScrollMemory::save()
{
    if (!m_target || !m_restored)
        return;
    PageScrollBucket *bucket = pageBucketOf(routeNow(), true);
    if (!bucket)
        return;
    bucket->offsets.insert(m_key, ScrollReveal::offsetFromStart(m_target, m_orientation));
}

} // namespace zv
