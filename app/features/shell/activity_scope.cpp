/*
 * Publishes a label as the current activity from attachment until destruction. The destructor and
 * setLabel() write only while the provider still holds this scope's own label, so a name set by
 * someone else in the meantime survives.
 */
#include "features/shell/activity_scope.h"

#include "core/reactive/provider_container.h"
#include "features/shell/shell_placeholders.h"

namespace zv {

ActivityScope::ActivityScope(QObject *parent) : ContainerBoundController(parent) {}

ActivityScope::~ActivityScope()
{
    ProviderContainer *scope = container();
    if (!scope || !m_previous)
        return;
    if (scope->read(currentActivityProvider) == std::optional<QString>(m_label))
        scope->set(currentActivityProvider, *m_previous);
}

void ActivityScope::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    const QString old = m_label;
    m_label = label;
    Q_EMIT labelChanged();
    ProviderContainer *scope = container();
    if (scope && m_previous && scope->read(currentActivityProvider) == std::optional<QString>(old))
        scope->set(currentActivityProvider, std::optional<QString>(m_label));
}

void ActivityScope::onAttached(ProviderContainer &container)
{
    // The earlier name is recorded on the first attachment alone, so attaching again cannot save
    // this scope's own label as the one to restore.
    if (!m_previous)
        m_previous = container.read(currentActivityProvider);
    container.set(currentActivityProvider, std::optional<QString>(m_label));
}

} // namespace zv
