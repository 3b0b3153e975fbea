#pragma once

#include <QtGlobal>

class QQuickItem;

namespace zv {

// Scrolls every Flickable around an item (innermost first) so that the item and a margin
// around it come into view, with an ease-out animation. Start and end are where the content
// starts and ends in reading order: a view laid out right to left (its effectiveLayoutDirection)
// starts at its right end, so there the start is the highest horizontal position. UI thread only.
class ScrollReveal
{
public:
    // How far each flickable moves, on each axis:
    // Nearest: just far enough that the whole item shows (its start wins when it is too big);
    // KeepStart: only when its start lies before the visible start, which then meets it;
    // KeepEnd: only when its end lies beyond the visible end, which then meets it.
    enum class Rule { Nearest, KeepStart, KeepEnd };

    ScrollReveal() = delete;

    static void reveal(QQuickItem *item, double margin, int durationMs, Rule rule = Rule::Nearest);

    // The content position that shows [start, end) by `rule` in a viewport of `extent` now at
    // `current`, clamped to [lowest, highest] (highest below lowest counts as lowest).
    static qreal targetPosition(Rule rule, qreal current, qreal start, qreal end, qreal extent, qreal lowest, qreal highest);

    // Moves `flickable` to `position` along `orientation`, replacing a reveal still running on
    // that axis; 0 ms jumps.
    static void scrollTo(QQuickItem *flickable, Qt::Orientation orientation, qreal position, int durationMs);
    // Jumps `flickable` back to its start on both axes, replacing any reveal still running.
    static void jumpToStart(QQuickItem *flickable);
    // The position a flickable rests at when scrolled to its start, margins included.
    static qreal startPosition(const QQuickItem *flickable, Qt::Orientation orientation);
    // The position it rests at when scrolled to its end (below the start when the content fits).
    static qreal endPosition(const QQuickItem *flickable, Qt::Orientation orientation);
    // How far it is scrolled from its start, towards its end.
    static qreal offsetFromStart(const QQuickItem *flickable, Qt::Orientation orientation);
    // +1 where the content runs from the start towards higher positions, -1 along a mirrored
    // view's horizontal axis.
    static int towardsEnd(const QQuickItem *flickable, Qt::Orientation orientation);
    // The first Flickable below `root`, depth first, or null.
    static QQuickItem *firstFlickableBelow(QQuickItem *root);
};

} // namespace zv
