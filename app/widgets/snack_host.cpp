/*
 * Holds one message and the timer that hides it; showing and hiding both go out through changed(),
 * which the view's properties follow.
 */
#include "widgets/snack_host.h"

namespace zv {

SnackHost::SnackHost(QQuickItem *parent)
    : QQuickItem(parent)
{
    // The screens inside keep their own focus.
    setFlag(ItemIsFocusScope);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackHost::dismiss);
}

void SnackHost::show(const QString &message, const QString &icon, const QString &kindLabel, int durationMs)
{
    m_message = message;
    m_icon = icon;
    m_kindLabel = kindLabel;
    m_shown = true;
    // Starting a running timer restarts it, so a new message gets its full time; a negative
    // duration counts as 0 and ends on the next turn of the event loop.
    m_timer.start(std::max(durationMs, 0));
    Q_EMIT changed();
    Q_EMIT raised(message);
}

void SnackHost::dismiss()
{
    m_timer.stop();
    if (!m_shown)
        return;
    // The texts are kept, so a view that fades out can still draw them.
    m_shown = false;
    Q_EMIT changed();
}

SnackHost *SnackHost::findAbove(const QQuickItem *item)
{
    for (QQuickItem *at = item ? item->parentItem() : nullptr; at; at = at->parentItem()) {
        if (auto *host = qobject_cast<SnackHost *>(at))
            return host;
    }
    return nullptr;
}

} // namespace zv
