/*
 * Tells a waiting task whether its caller still exists, using guarded pointers that clear
 * themselves when their objects are destroyed.
 */
#include "state/caller_alive.h"

#include "core/reactive/provider_container.h"

#include <QQuickItem>

namespace zv {

CallerAlive::CallerAlive(QObject *context, ProviderContainer &ref)
    : m_context(context), m_item(qobject_cast<QQuickItem *>(context)), m_isItem(m_item != nullptr), m_ref(&ref)
{
}

ProviderContainer *CallerAlive::container() const
{
    // An item without a window counts as gone; other objects only need to exist.
    const bool shown = m_context && (!m_isItem || (m_item && m_item->window()));
    return shown && m_ref && !m_ref->isDisposed() ? m_ref.data() : nullptr;
}

} // namespace zv
