#pragma once

#include <QObject>
#include <QQmlEngine>

class QKeyEvent;
class QQuickItem;

namespace zv {

// Up from the top of a content area under a bar of section chips goes to the bar's selected
// chip; further down, Up first tries the plain move inside the content. Screens install it on
// the key listener around their content:
//
//     Keys.onPressed: (event) => event.accepted =
//         SectionChipFocus.handleChipContentUp(content, event.key, chips.selectedChip)
//
// Bad focus states (no focus, a chip that is gone, a content area not in a window) never
// throw: the key is passed on, or the focus counts as being at the top. UI thread only.
class SectionChipFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE bool atChipContentTop(QQuickItem *content) const;
    // For key presses and repeats, as Keys.onPressed sees them.
    Q_INVOKABLE bool handleChipContentUp(QQuickItem *content, int key, QQuickItem *chip) const;
};

// Whether the window's focused item sits at the top of `content`: within the first 30 px of an
// unscrolled (at most 4 px) vertical list around it, else within the first 90 px of `content`.
bool atChipContentTop(QQuickItem *content);

// Arrow Up presses and repeats only; true when the key is consumed.
bool handleChipContentUp(QQuickItem *content, const QKeyEvent &event, QQuickItem *chip);

} // namespace zv
