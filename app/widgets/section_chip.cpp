/*
 * Decides whether an Up press leaves a content area for the chip above it. handleChipContentUp
 * asks atChipContentTop where the window's focused item sits: at the top, focus goes straight to
 * the chip; further down, a move inside the scope is tried first and the chip is the fallback. The
 * SectionChipFocus methods forward to the free functions.
 */
#include "widgets/section_chip.h"

#include "widgets/dpad_focus.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace zv {
namespace {

// Flickable.flickableDirection's values.
constexpr int kChipFlickAuto = 0x0;
constexpr int kChipFlickVertical = 0x2;
constexpr int kChipFlickAutoIfNeeded = 0xc;

bool scrollsVertically(const QQuickItem *flickable)
{
    const int direction = flickable->property("flickableDirection").toInt();
    const qreal contentHeight = flickable->property("contentHeight").toReal();
    // Neither automatic value has the vertical bit 0x2 set (0xc is binary 1100), so both are
    // matched by value before the mask test.
    if (direction == kChipFlickAuto)
        return !qFuzzyCompare(contentHeight + 1, flickable->height() + 1);
    if (direction == kChipFlickAutoIfNeeded)
        return contentHeight > flickable->height();
    return (direction & kChipFlickVertical) != 0;
}

// The innermost vertically scrolling view around `item`.
QQuickItem *verticalScrollerAround(const QQuickItem *item)
{
    for (QQuickItem *p = item->parentItem(); p; p = p->parentItem()) {
        if (p->inherits("QQuickFlickable") && scrollsVertically(p))
            return p;
    }
    return nullptr;
}

// How far the view is scrolled from its start (its top margin included).
qreal scrolledBy(const QQuickItem *flickable)
{
    // With originY 0 and a top margin of 20, the view rests at contentY -20, which gives 0 here.
    const qreal start = flickable->property("originY").toReal() - flickable->property("topMargin").toReal();
    return flickable->property("contentY").toReal() - start;
}

qreal sceneTop(const QQuickItem *item)
{
    return item->mapToScene(QPointF(0, 0)).y();
}

} // namespace

bool SectionChipFocus::atChipContentTop(QQuickItem *content) const
{
    // The zv:: qualifier is needed: the bare name would find this method and recurse.
    return zv::atChipContentTop(content);
}

bool SectionChipFocus::handleChipContentUp(QQuickItem *content, int key, QQuickItem *chip) const
{
    const QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    return zv::handleChipContentUp(content, press, chip);
}

bool atChipContentTop(QQuickItem *content)
{
    const QQuickWindow *window = content ? content->window() : nullptr;
    const QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || !focused->isVisible() || focused == window->contentItem())
        return true;
    const qreal y = sceneTop(focused);
    if (const QQuickItem *scroller = verticalScrollerAround(focused)) {
        if (scrolledBy(scroller) > 4)
            return false;
        return y - sceneTop(scroller) < 30;
    }
    return y - sceneTop(content) < 90;
}

bool handleChipContentUp(QQuickItem *content, const QKeyEvent &event, QQuickItem *chip)
{
    if (event.type() != QEvent::KeyPress || event.key() != Qt::Key_Up)
        return false;
    if (!atChipContentTop(content)) {
        // A false answer above means content, its window and the focused item all exist, so no
        // null checks are repeated.
        QQuickItem *focused = content->window()->activeFocusItem();
        if (moveFocusInScope(focused, DpadFocus::Direction::Up))
            return true;
    }
    return moveFocus(chip);
}

} // namespace zv
