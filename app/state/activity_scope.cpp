/*
 * Publishes a label as the current activity while the scope lives and puts the earlier one back at
 * its end. Attaching to the container saves the earlier label and sets this one.
 */
#include "state/activity_scope.h"

#include "core/reactive/provider_container.h"


namespace zv {

const SettableProvider<QString> currentActivityProvider = SettableProvider<QString>(QString()).named("currentActivityProvider");

ActivityScope::ActivityScope(QObject *parent) : ContainerBoundController(parent) {}

ActivityScope::~ActivityScope()
{
    ProviderContainer *scope = container();
    if (!scope || !m_previous)
        return;
    // If another scope has since replaced the label, its value stays.
    if (scope->read(currentActivityProvider) == m_label)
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
    // A saved previous label shows that attaching has happened; before that, only the member
    // changes.
    if (scope && m_previous && scope->read(currentActivityProvider) == old)
        scope->set(currentActivityProvider, m_label);
}

void ActivityScope::onAttached(ProviderContainer &container)
{
    // Saved once, so attaching again doesn't overwrite it.
    if (!m_previous)
        m_previous = container.read(currentActivityProvider);
    container.set(currentActivityProvider, m_label);
}

} // namespace zv
