/*
 * Turns the bar's inputs into signals and keeps the focus from leaving its row sideways. Two
 * stored values, the shown tab and the friend request count, are set from outside and announced on
 * change, while tab picks, search, favourites and settings only emit a request. The row guard
 * looks at an arrow key, finds which focusable control below it holds the focus, and accepts the
 * key only at an outer end.
 */
#include "widgets/zelvo_top_nav.h"

#include "widgets/dpad_focus.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace zv {

ZelvoTopNavController::ZelvoTopNavController(QObject *parent) : QObject(parent) {}

void ZelvoTopNavController::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    // Stored before the signal, so a handler that reads the property back sees the new index.
    m_selectedIndex = index;
    Q_EMIT selectedIndexChanged();
}

QVariantList ZelvoTopNavController::tabs()
{
    struct Tab
    {
        const char *key;
        const char *icon;
        const char *filled;
    };
    static constexpr Tab table[kTabButtons] = {
        {"home", "home_outlined", "home"},
        {"live", "live_tv_outlined", "live_tv"},
        {"movies", "movie_outlined", "movie"},
        {"series", "video_collection_outlined", "video_collection"},
        {"radio", "radio_outlined", "radio"},
        {"hub", "widgets_outlined", "widgets"},
    };
    QVariantList list;
    // The row's position becomes its index, the number isSelected() compares with.
    for (int i = 0; i < kTabButtons; ++i) {
        list.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("key"), QString::fromLatin1(table[i].key)},
            {QStringLiteral("icon"), QString::fromLatin1(table[i].icon)},
            {QStringLiteral("filledIcon"), QString::fromLatin1(table[i].filled)},
        });
    }
    return list;
}

void ZelvoTopNavController::setFriendRequests(int count)
{
    if (count == m_friendRequests)
        return;
    // Going from 12 to 15 still notifies, though the badge text stays "9+".
    m_friendRequests = count;
    Q_EMIT friendRequestsChanged();
}

QString ZelvoTopNavController::badgeTextFor(int count)
{
    if (count <= 0)
        return {};
    return count >= 10 ? QStringLiteral("9+") : QString::number(count);
}

void ZelvoTopNavController::selectTab(int index)
{
    // The highlight does not move here; it follows once setSelectedIndex() is called.
    Q_EMIT tabSelected(index);
}

void ZelvoTopNavController::search()
{
    Q_EMIT searchRequested();
}

void ZelvoTopNavController::openFavourites()
{
    Q_EMIT favouritesRequested();
}

void ZelvoTopNavController::openSettings()
{
    Q_EMIT settingsRequested();
}

NavEndGuard::NavEndGuard(QQuickItem *parent) : QQuickItem(parent)
{
    setActiveFocusOnTab(false);
}

void NavEndGuard::setLayoutDirection(Qt::LayoutDirection direction)
{
    if (m_layoutDirection == direction)
        return;
    m_layoutDirection = direction;
    Q_EMIT layoutDirectionChanged();
}

bool NavEndGuard::swallows(int key, int focused, qsizetype count, Qt::LayoutDirection direction)
{
    if (count <= 0 || focused < 0 || focused >= count)
        return false;
    const int step = logicalStep(key, direction);
    // With six controls, a forward step is swallowed at 5 but not at 4; a lone control swallows
    // both directions. A step of 0 never matches.
    return (step < 0 && focused == 0) || (step > 0 && focused == count - 1);
}

void NavEndGuard::keyPressEvent(QKeyEvent *event)
{
    // Key events arrive accepted, so this lets all but a swallowed arrow travel on to the parent
    // item.
    event->ignore();
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        return;
    QQuickItem *focused = window() ? window()->activeFocusItem() : nullptr;
    if (!focused)
        return;
    QList<QQuickItem *> controls;
    for (QQuickItem *item : focusTargetsBelow(this)) {
        if (canTakeFocus(item))
            controls.append(item);
    }
    // The focused item may be a child of a control (a wrapper's inner part).
    qsizetype at = -1;
    for (qsizetype i = 0; i < controls.size() && at < 0; ++i) {
        if (controls[i] == focused || controls[i]->isAncestorOf(focused))
            at = i;
    }
    if (swallows(event->key(), int(at), controls.size(), m_layoutDirection))
        event->accept();
}

} // namespace zv
