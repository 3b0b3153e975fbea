/*
 * Maps names to type-erased subscribe functions in one process-wide table; adding a name again
 * replaces its entry.
 */
#include "core/reactive/qml_holder_registry.h"

namespace zv {

QmlHolderRegistry &QmlHolderRegistry::instance()
{
    static QmlHolderRegistry registry;
    return registry;
}

void QmlHolderRegistry::addErased(const QString &name, Subscribe subscribe)
{
    m_entries.insert(name, std::move(subscribe));
}

const QmlHolderRegistry::Subscribe *QmlHolderRegistry::find(const QString &name) const
{
    const auto it = m_entries.constFind(name);
    // Points into the hash, so a later addErased() may invalidate it.
    return it == m_entries.cend() ? nullptr : &it.value();
}

} // namespace zv
