/*
 * Moves the active focus between Quick items in answer to arrow directions, and works out what
 * such a move depends on: which items can take the focus, where they lie and which ones sit below
 * a root. The DpadFocus members forward to the free functions, so QML and C++ share one behaviour.
 * Both directional searches gather candidates with focusTargetsBelow, drop those that visibleRect
 * rejects and compare rectangles in scene coordinates. The window-wide search scores each
 * candidate, while the scoped one sorts by distance and prefers items in line. Nothing is
 * remembered between calls; the focus itself is the state.
 */
#include "widgets/dpad_focus.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv {
namespace {

using Direction = DpadFocus::Direction;

// Recurses below a child whether or not it qualified, which is how targets nested in a focus scope
// or in another target are reached. Hidden and disabled subtrees are walked too but yield nothing,
// because Qt reports their descendants as hidden or disabled as well.
void collectTargets(QQuickItem *node, QList<QQuickItem *> &out)
{
    const QList<QQuickItem *> children = node->childItems();
    for (QQuickItem *child : children) {
        if (isFocusTarget(child))
            out.append(child);
        collectTargets(child, out);
    }
}

// A rectangle that can be scored: not empty and not wholly outside the window.
std::optional<QRectF> visibleRect(const QQuickItem *item, const QSizeF &view)
{
    const std::optional<QRectF> r = focusRect(item);
    if (!r || r->left() >= r->right() || r->top() >= r->bottom())
        return std::nullopt;
    // Touching the border counts as outside: in a view 1280 wide, a rectangle whose left edge is
    // 1280 is dropped, while one starting at 1279 still qualifies with a single column showing.
    if (r->right() <= 0 || r->bottom() <= 0 || r->left() >= view.width() || r->top() >= view.height())
        return std::nullopt;
    return r;
}

QSizeF logicalSize(const QQuickWindow *window)
{
    // QWindow sizes are already in logical pixels.
    return QSizeF(window->width(), window->height());
}

} // namespace

bool DpadFocus::moveFocus(QQuickItem *item) const
{
    // The qualifier selects the free function; the bare name would find this member again and
    // recurse without end.
    return zv::moveFocus(item);
}

bool DpadFocus::moveFocusFirst(const QVariantList &items) const
{
    QList<QQuickItem *> list;
    list.reserve(items.size());
    // A value that holds no item turns into a null pointer here, and the free function skips it.
    for (const QVariant &v : items)
        list.append(qobject_cast<QQuickItem *>(v.value<QObject *>()));
    return zv::moveFocusFirst(list);
}

QVariant DpadFocus::focusRect(QQuickItem *item) const
{
    const std::optional<QRectF> r = zv::focusRect(item);
    // An empty QVariant is what QML sees as undefined.
    return r ? QVariant(*r) : QVariant();
}

bool DpadFocus::moveFocusDirectionally(QQuickWindow *window, Direction direction) const
{
    return zv::moveFocusDirectionally(window, direction);
}

int DpadFocus::logicalStep(int key, Qt::LayoutDirection direction) const
{
    return zv::logicalStep(key, direction);
}

int logicalStep(int key, Qt::LayoutDirection direction)
{
    // Only RightToLeft swaps the keys. There Key_Left gives 1 and Key_Right gives -1; any other
    // layout value gives the opposite signs.
    const int forward = direction == Qt::RightToLeft ? Qt::Key_Left : Qt::Key_Right;
    const int backward = direction == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left;
    if (key == forward)
        return 1;
    if (key == backward)
        return -1;
    return 0;
}

bool moveFocus(QQuickItem *item)
{
    // Qt hands the active focus to hidden and disabled items too; the keys would then go to
    // something the user cannot see, and the caller would count the key as used.
    if (!canTakeFocus(item) || !item->parentItem())
        return false;
    item->forceActiveFocus(Qt::OtherFocusReason);
    // Focusing a scope can pass the active focus on to an item inside it, so the window is asked
    // where the focus landed and a descendant counts as success.
    const QQuickItem *focused = item->window()->activeFocusItem();
    return focused == item || item->isAncestorOf(focused);
}

bool moveFocusFirst(const QList<QQuickItem *> &items)
{
    // Stops at the first success, so later entries are not touched; an empty list gives false.
    return std::any_of(items.begin(), items.end(), [](QQuickItem *item) { return item && moveFocus(item); });
}

std::optional<QRectF> focusRect(const QQuickItem *item)
{
    if (!item || !item->window())
        return std::nullopt;
    // Scene mapping applies the position and scale of the ancestors, which makes rectangles from
    // different parents comparable. The result may be empty or off screen.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool canTakeFocus(const QQuickItem *item)
{
    // Qt's enabled and visible values already include the ancestors. Size and position are not
    // considered here.
    return item && item->window() && item->isEnabled() && item->isVisible();
}

bool isFocusTarget(const QQuickItem *item)
{
    return canTakeFocus(item) && item->activeFocusOnTab() && !item->isFocusScope();
}

bool isInsideTextEditor(const QQuickItem *item)
{
    // Starts at the item itself. Matching by class name also catches derived types and needs no
    // private Qt Quick headers.
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p->inherits("QQuickTextInput") || p->inherits("QQuickTextEdit"))
            return true;
    }
    return false;
}

QList<QQuickItem *> focusTargetsBelow(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (root)
        collectTargets(root, out);
    return out;
}

bool moveFocusDirectionally(QQuickWindow *window, Direction direction)
{
    if (!window)
        return false;
    QQuickItem *current = window->activeFocusItem();
    const std::optional<QRectF> from = focusRect(current);
    if (!from)
        return false;
    const QRectF c = *from;
    const QSizeF view = logicalSize(window);

    QQuickItem *best = nullptr;
    double bestScore = std::numeric_limits<double>::infinity();
    for (QQuickItem *candidate : focusTargetsBelow(window->contentItem())) {
        if (candidate == current)
            continue;
        const std::optional<QRectF> rect = visibleRect(candidate, view);
        if (!rect)
            continue;
        const QRectF k = *rect;
        // distance is the gap between the facing edges, overlap the length shared across the
        // direction (negative when apart) and cross the offset between the centres. Going Down
        // from a bottom edge at 100 to a top edge at 120 gives a distance of 20.
        double distance = 0;
        double overlap = 0;
        double cross = 0;
        switch (direction) {
        case Direction::Up:
        case Direction::Down:
            distance = direction == Direction::Up ? c.top() - k.bottom() : k.top() - c.bottom();
            overlap = std::min(c.right(), k.right()) - std::max(c.left(), k.left());
            cross = std::abs(k.center().x() - c.center().x());
            break;
        case Direction::Left:
        case Direction::Right:
            distance = direction == Direction::Left ? c.left() - k.right() : k.left() - c.right();
            overlap = std::min(c.bottom(), k.bottom()) - std::max(c.top(), k.top());
            cross = std::abs(k.center().y() - c.center().y());
            break;
        }
        // A neighbour may overlap the current item by up to 2 px along the direction.
        if (distance < -2)
            continue;
        // Sideways offset costs half when the spans overlap and fourfold when they do not. With a
        // gap of 20 and an offset of 60, an overlapping item scores 20 + 30 = 50 and a diagonal
        // one 20 + 240 = 260.
        const double score = distance + cross * (overlap > 0 ? 0.5 : 4.0);
        // The strict comparison keeps the earlier item in tree order when scores tie.
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    if (!best)
        return false;
    best->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

bool moveFocusInScope(QQuickItem *from, Direction direction)
{
    if (!from || !from->window())
        return false;
    const std::optional<QRectF> fromRect = focusRect(from);
    if (!fromRect)
        return false;
    const QRectF c = *fromRect;

    QQuickItem *scope = from->isFocusScope() ? from : from->parentItem();
    while (scope && !scope->isFocusScope())
        scope = scope->parentItem();
    if (!scope)
        scope = from->window()->contentItem();

    const bool vertical = direction == Direction::Up || direction == Direction::Down;
    struct Entry
    {
        QQuickItem *item;
        QRectF rect;
    };
    QList<Entry> ahead;
    const QSizeF view = logicalSize(from->window());
    for (QQuickItem *candidate : focusTargetsBelow(scope)) {
        if (candidate == from)
            continue;
        const std::optional<QRectF> rect = visibleRect(candidate, view);
        if (!rect)
            continue;
        const QPointF k = rect->center();
        // A candidate is ahead when its centre has reached the facing edge. Going Down from a
        // bottom edge at 100, an item spanning 80 to 130 (centre 105) counts, one spanning 60 to
        // 110 (centre 85) does not.
        const bool isAhead = (direction == Direction::Up && k.y() <= c.top()) || (direction == Direction::Down && k.y() >= c.bottom())
            || (direction == Direction::Left && k.x() <= c.left()) || (direction == Direction::Right && k.x() >= c.right());
        if (isAhead)
            ahead.append({candidate, *rect});
    }
    // Past this point the list has an entry, which the dereference of chosen relies on.
    if (ahead.isEmpty())
        return false;

    // Nearest first along the direction; the sort is stable, so tree order breaks ties.
    const QPointF centre = c.center();
    auto along = [&](const Entry &e) {
        return vertical ? std::abs(e.rect.center().y() - centre.y()) : std::abs(e.rect.center().x() - centre.x());
    };
    auto across = [&](const Entry &e) {
        return vertical ? std::abs(e.rect.center().x() - centre.x()) : std::abs(e.rect.center().y() - centre.y());
    };
    std::stable_sort(ahead.begin(), ahead.end(), [&](const Entry &a, const Entry &b) { return along(a) < along(b); });

    auto inBand = [&](const Entry &e) {
        // Strict comparison: spans that merely touch are not in line.
        return vertical ? std::min(c.right(), e.rect.right()) > std::max(c.left(), e.rect.left())
                        : std::min(c.bottom(), e.rect.bottom()) > std::max(c.top(), e.rect.top());
    };
    auto chosen = std::find_if(ahead.begin(), ahead.end(), inBand);
    // Nothing is in line, so distance along the direction gives way to the smallest sideways
    // offset. On equal offsets the first entry wins, which after the sort is the nearer one.
    if (chosen == ahead.end())
        chosen = std::min_element(ahead.begin(), ahead.end(), [&](const Entry &a, const Entry &b) { return across(a) < across(b); });
    chosen->item->forceActiveFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace zv
