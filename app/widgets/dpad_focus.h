#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QVariant>

#include <optional>

namespace zv {

// Focus utilities of the D-pad model, for QML:
//
//     Keys.onDownPressed: (event) => event.accepted = DpadFocus.moveFocus(grid.firstItem)
//
// An item is a focus target here when it takes focus from the keyboard (activeFocusOnTab),
// is enabled and visible, lies in a window and is not a FocusScope; scopes are walked through
// but never focused by a search. UI thread only.
class DpadFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum class Direction { Up, Right, Down, Left };
    Q_ENUM(Direction)

    using QObject::QObject;

    Q_INVOKABLE bool moveFocus(QQuickItem *item) const;
    // Entries may be null or undefined.
    Q_INVOKABLE bool moveFocusFirst(const QVariantList &items) const;
    // The item's rectangle in window coordinates, or undefined.
    Q_INVOKABLE QVariant focusRect(QQuickItem *item) const;
    Q_INVOKABLE bool moveFocusDirectionally(QQuickWindow *window, zv::DpadFocus::Direction direction) const;
    Q_INVOKABLE int logicalStep(int key, Qt::LayoutDirection direction) const;
};

// Focuses `item` when it can take the focus (canTakeFocus) and has a parent item; true when the
// focus landed on it or inside it. False, changing nothing, when it cannot take the focus.
bool moveFocus(QQuickItem *item);
// Focuses the first entry that moveFocus accepts, skipping null entries.
bool moveFocusFirst(const QList<QQuickItem *> &items);
// The item's rectangle in window coordinates; none when it is null or not in a window.
std::optional<QRectF> focusRect(const QQuickItem *item);

// The geometric search over every focus target of the window, across scopes: the best one in
// `direction` from the window's focused item gets the focus. False when the focused item has no
// rectangle or nothing qualifies.
bool moveFocusDirectionally(QQuickWindow *window, DpadFocus::Direction direction);

// The plain directional move that comes first: only targets inside the focus scope that holds
// `from` (or `from` itself when it is a bare scope), preferring the nearest one whose band
// across the direction overlaps `from`, else the one nearest to its centre line.
bool moveFocusInScope(QQuickItem *from, DpadFocus::Direction direction);

// Left and Right act on what the user sees, in every layout direction: the geometric searches
// take them as screen directions, and a row walked by index (a grid, a belt, the top bar) maps
// them here. The next entry in logical order lies to the right in a left-to-right layout and to
// the left in a mirrored one. +1 when `key` goes to the next entry, -1 to the previous one, 0
// for any other key.
int logicalStep(int key, Qt::LayoutDirection direction);

// Whether `item` is a focus target (see DpadFocus).
bool isFocusTarget(const QQuickItem *item);
// Whether `item` can take focus at all: in a window, enabled and visible.
bool canTakeFocus(const QQuickItem *item);
// Whether `item` is a text editor or lies inside one.
bool isInsideTextEditor(const QQuickItem *item);
// Focus targets below `root`, depth first, each before its children, children in their order.
QList<QQuickItem *> focusTargetsBelow(QQuickItem *root);

} // namespace zv
