/*
 * Keeps the current index of a hero carousel and decides when its pages turn. Keys, autoplay and
 * next or previous all go through turn, which wraps the index, updates the state in setCurrent and
 * then asks the view to move with turnRequested. Whatever can affect autoplay ends in
 * updateAutoplay, the one place that starts or cancels the timer on a change of state. A new item
 * list tries to keep the same hero current and, if its index moved, asks for a jump on a later
 * turn of the event loop.
 */
#include "widgets/hero_carousel_controller.h"

#include "core/async/clock.h"
#include "core/async/clock_timer.h"
#include "widgets/dpad_focus.h"
#include "widgets/hero_item.h"
#include "widgets/scroll_reveal.h"

#include <QQuickItem>
#include <QTimer>

#include <chrono>

namespace zv {

namespace {

// Objects of another type become null entries rather than being dropped, so positions here match
// those in m_items.
QList<HeroItem *> heroItemsOf(const QList<QObject *> &objects)
{
    QList<HeroItem *> items;
    items.reserve(objects.size());
    for (QObject *object : objects)
        items.append(qobject_cast<HeroItem *>(object));
    return items;
}

QString heroTitleOf(const HeroItem *item)
{
    return item ? item->title() : QString();
}

// Compares titles in order, not object identity: a reload that makes new objects with the same
// titles counts as unchanged, and the index stays.
bool sameHeroTitles(const QList<HeroItem *> &a, const QList<HeroItem *> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (heroTitleOf(a.at(i)) != heroTitleOf(b.at(i)))
            return false;
    }
    return true;
}

// The nearest ancestor that scrolls vertically.
QQuickItem *verticalScrollerAbove(QQuickItem *item)
{
    for (QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable"))
            continue;
        // Qt's Flickable.FlickableDirection: Auto 0, Horizontal 1, Vertical 2, both 3.
        const int direction = p->property("flickableDirection").toInt();
        // An Auto flickable counts as vertical only when its content height differs from its own.
        // The 1 added on both sides keeps the fuzzy comparison usable at zero.
        const bool vertical = direction == 2 || direction == 3
            || (direction == 0 && !qFuzzyCompare(p->property("contentHeight").toReal() + 1, p->height() + 1));
        if (vertical)
            return p;
    }
    return nullptr;
}

} // namespace

HeroCarouselController::HeroCarouselController(QObject *parent)
    : QObject(parent)
    , m_clock(&systemClock())
    , m_autoplay(std::make_unique<ClockTimer>(*m_clock))
{
}

HeroCarouselController::~HeroCarouselController()
{
    m_mounted = false;
    m_autoplay->cancel();
}

void HeroCarouselController::componentComplete()
{
    m_mounted = true;
    updateAutoplay(true);
}

HeroItem *HeroCarouselController::itemAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return qobject_cast<HeroItem *>(m_items.at(index));
}

HeroItem *HeroCarouselController::currentItem() const
{
    return itemAt(m_currentIndex);
}

// Follows the hero by key first and by title second. If the current one was at 2 and its key now
// stands at 0, the result is 0; if neither key nor title is found, the carousel starts again at 0.
int HeroCarouselController::indexAfterListChange(const QList<HeroItem *> &before, int currentIndex, const QList<HeroItem *> &after)
{
    const HeroItem *old = currentIndex >= 0 && currentIndex < before.size() ? before.at(currentIndex) : nullptr;
    if (!old)
        return 0;
    // Items without a key would all match one another, so they are compared by title only.
    if (!old->key().isEmpty()) {
        for (qsizetype i = 0; i < after.size(); ++i) {
            if (after.at(i) && after.at(i)->key() == old->key())
                return int(i);
        }
    }
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after.at(i) && after.at(i)->title() == old->title())
            return int(i);
    }
    return 0;
}

void HeroCarouselController::setItems(const QList<QObject *> &items)
{
    if (items == m_items)
        return;
    // Has to be taken before m_items is replaced, since the old current item is what gets looked
    // up in the new list.
    const QList<HeroItem *> before = heroItemsOf(m_items);
    const QList<HeroItem *> after = heroItemsOf(items);
    m_items = items;
    int index = m_currentIndex;
    if (!sameHeroTitles(before, after))
        index = indexAfterListChange(before, m_currentIndex, after);
    // Also covers an empty list, where the index rests at 0 and currentItem is null.
    if (index >= count())
        index = 0;
    const bool moved = index != m_currentIndex;
    m_currentIndex = index;
    Q_EMIT itemsChanged();
    if (moved)
        Q_EMIT currentIndexChanged();
    // Emitted even when the index stays, because a different object may now stand at it.
    Q_EMIT currentItemChanged();
    watchPreviewing();
    // An unmoved index leaves a running countdown alone, so refreshing the list does not put off
    // the next turn.
    updateAutoplay(moved);
    if (!moved)
        return;
    // The pages follow once the view has laid out the new list.
    const int generation = ++m_jumpGeneration;
    // A later turn or index change raises the generation, which makes this pending jump stale;
    // without the check it could pull the view back to an older page.
    QTimer::singleShot(0, this, [this, generation, index] {
        if (generation != m_jumpGeneration || !m_mounted || count() <= 1 || index != m_currentIndex)
            return;
        Q_EMIT turnRequested(index, 0, Turn::Jump);
    });
}

// Does no range check: both callers pass an index within the list. Restarting autoplay gives the
// new page its full time.
void HeroCarouselController::setCurrent(int index)
{
    m_currentIndex = index;
    Q_EMIT currentIndexChanged();
    Q_EMIT currentItemChanged();
    watchPreviewing();
    updateAutoplay(true);
}

// Unlike turn, this emits no turnRequested, so a view that sets the index after paging by itself
// is not told to page again.
void HeroCarouselController::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_currentIndex)
        return;
    ++m_jumpGeneration;
    setCurrent(index);
}

void HeroCarouselController::next(Turn kind)
{
    turn(1, kind);
}

void HeroCarouselController::previous(Turn kind)
{
    turn(-1, kind);
}

void HeroCarouselController::turn(int step, Turn kind)
{
    const int n = count();
    if (n <= 1)
        return;
    ++m_jumpGeneration;
    // The remainder of a negative number is negative in C++, hence the added n: with 5 items,
    // stepping back from 0 gives -1, then 4. Stepping on from 4 gives 0.
    const int index = ((m_currentIndex + step) % n + n) % n;
    setCurrent(index);
    // The step goes along with the index so that a wrap from the last page to the first can still
    // be told from a move backwards.
    Q_EMIT turnRequested(index, step, kind);
}

void HeroCarouselController::setClockObject(QObject *clock)
{
    if (m_clockObject == clock)
        return;
    m_clockObject = clock;
    setClock(dynamic_cast<Clock *>(clock));
    Q_EMIT clockChanged();
}

void HeroCarouselController::setClock(Clock *clock)
{
    // The timer refers to the clock it was built with, so it is stopped and rebuilt instead of
    // being moved to the new one.
    m_autoplay->cancel();
    m_clock = clock ? clock : &systemClock();
    m_autoplay = std::make_unique<ClockTimer>(*m_clock);
    m_autoplayRunning = false;
    updateAutoplay(true);
}

std::int64_t HeroCarouselController::nowMs() const
{
    return m_clock->monotonicMicros() / 1000;
}

void HeroCarouselController::setBillboardFocused(bool focused)
{
    if (m_billboardFocused == focused)
        return;
    m_billboardFocused = focused;
    Q_EMIT billboardFocusedChanged();
    if (focused)
        scrollToTop();
}

void HeroCarouselController::setHeroHasFocus(bool focused)
{
    if (m_heroHasFocus == focused)
        return;
    m_heroHasFocus = focused;
    Q_EMIT heroHasFocusChanged();
    updateAutoplay(true);
}

QQuickItem *HeroCarouselController::billboard() const
{
    return m_billboard;
}

void HeroCarouselController::setBillboard(QQuickItem *item)
{
    if (m_billboard == item)
        return;
    m_billboard = item;
    Q_EMIT nodesChanged();
}

QQuickItem *HeroCarouselController::watchNode() const
{
    return m_watchNode;
}

void HeroCarouselController::setWatchNode(QQuickItem *item)
{
    if (m_watchNode == item)
        return;
    m_watchNode = item;
    Q_EMIT nodesChanged();
}

bool HeroCarouselController::handleKey(int key, bool autoRepeat)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Left: {
        if (count() <= 1)
            return false;
        const std::int64_t now = nowMs();
        // Holding the key turns pages at a limited pace, while a fresh press turns at once. A
        // repeat that comes too early is still reported as handled, so it does not move the focus
        // elsewhere.
        if (autoRepeat && m_paged && now - m_lastPageMs < kKeyTurnMs)
            return true;
        m_paged = true;
        m_lastPageMs = now;
        turn(key == Qt::Key_Right ? 1 : -1, Turn::Key);
        return true;
    }
    case Qt::Key_Down:
        if (!m_watchNode || !isFocusTarget(m_watchNode))
            return false;
        // Reports success only if the focus really arrived; otherwise the key remains free for
        // others.
        return moveFocus(m_watchNode) && m_watchNode->hasActiveFocus();
    case Qt::Key_Up:
        Q_EMIT up();
        return true;
    case Qt::Key_Select:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Repeats are swallowed without effect, so holding the key emits watch only once.
        if (!autoRepeat) {
            if (HeroItem *item = currentItem())
                Q_EMIT item->watch();
        }
        return true;
    default:
        return false;
    }
}

void HeroCarouselController::watchPreviewing()
{
    // Only the current item's preview may hold up autoplay, so the connection to the previous one
    // goes first.
    disconnect(m_previewingWatch);
    if (HeroItem *item = currentItem())
        m_previewingWatch = connect(item, &HeroItem::previewingChanged, this, [this] { updateAutoplay(true); });
}

void HeroCarouselController::updateAutoplay(bool restart)
{
    const HeroItem *item = currentItem();
    // Autoplay needs a mounted carousel with at least two items, no focus on the hero and no
    // preview running in the current item.
    const bool wanted = m_mounted && count() > 1 && !m_heroHasFocus && !(item && item->previewing());
    if (!wanted) {
        m_autoplay->cancel();
    } else if (restart || !m_autoplay->isActive()) {
        // The callback goes through setCurrent, which comes back here with restart set and begins
        // the wait for the following page.
        m_autoplay->start(std::chrono::milliseconds(kAutoplayMs), [this] { next(Turn::Autoplay); });
    }
    if (m_autoplayRunning != wanted) {
        m_autoplayRunning = wanted;
        Q_EMIT autoplayRunningChanged();
    }
}

void HeroCarouselController::scrollToTop()
{
    QQuickItem *scroller = verticalScrollerAbove(m_billboard);
    // Half a pixel of tolerance keeps a fractional rest position from setting off a pointless
    // scroll.
    if (!scroller || ScrollReveal::offsetFromStart(scroller, Qt::Vertical) <= 0.5)
        return;
    ScrollReveal::scrollTo(scroller, Qt::Vertical, ScrollReveal::startPosition(scroller, Qt::Vertical), kScrollToTopMs);
}

} // namespace zv
