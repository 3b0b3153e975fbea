/*
 * Reports when the focus enters or leaves an item subtree, and uses that to scroll a wrapped child
 * into view. FocusEntryWatch follows the window's active focus item and emits on crossings of the
 * border only; FocusedChildReveal answers an entry with two reveals, one on the next event loop
 * turn and one through a clock timer.
 */
#include "widgets/focus_reveal.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "widgets/scroll_reveal.h"

#include <QQuickWindow>
#include <QTimer>

namespace zv {

FocusEntryWatch::FocusEntryWatch(QQuickItem *subtree) : QObject(subtree), m_subtree(subtree)
{
    connect(subtree, &QQuickItem::windowChanged, this, &FocusEntryWatch::follow);
    // The subtree may already be in a window, in which case no windowChanged would announce it.
    follow(subtree->window());
}

void FocusEntryWatch::follow(QQuickWindow *window)
{
    disconnect(m_connection);
    // A change of window starts over as outside without emitting left; update then emits entered
    // if the focus already lies within.
    m_inside = false;
    if (window)
        m_connection = connect(window, &QQuickWindow::activeFocusItemChanged, this, &FocusEntryWatch::update);
    update();
}

void FocusEntryWatch::update()
{
    QQuickWindow *window = m_subtree->window();
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    // Deactivating the window leaves its content item or nothing focused: that is no move.
    if (!focused || focused == window->contentItem())
        return;
    const bool inside = focused == m_subtree || m_subtree->isAncestorOf(focused);
    if (inside == m_inside)
        return;
    m_inside = inside;
    if (inside)
        Q_EMIT entered();
    else
        Q_EMIT left();
}

FocusedChildReveal::FocusedChildReveal(QQuickItem *parent)
    : QQuickItem(parent), m_watch(this), m_second(std::make_unique<ClockTimer>(systemClock()))
{
    connect(&m_watch, &FocusEntryWatch::entered, this, [this] {
        QTimer::singleShot(0, this, &FocusedChildReveal::revealChild);
        m_second->start(std::chrono::milliseconds(kSecondRevealMs), [this] { revealChild(); });
    });
}

FocusedChildReveal::~FocusedChildReveal() = default;

void FocusedChildReveal::setClock(Clock &clock)
{
    // The handler connected in the constructor looks up m_second when it runs, so the next entry
    // uses the new clock.
    m_second = std::make_unique<ClockTimer>(clock);
}

void FocusedChildReveal::revealChild()
{
    // A delayed reveal can run after the item has left its window.
    if (!window())
        return;
    // Without children the item itself is revealed.
    QQuickItem *child = childItems().value(0, this);
    ScrollReveal::reveal(child, 0, kRevealMs, ScrollReveal::Rule::KeepEnd);
    ScrollReveal::reveal(child, 0, kRevealMs, ScrollReveal::Rule::KeepStart);
}

} // namespace zv
