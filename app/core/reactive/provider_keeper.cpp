/*
 * Binds the keep function to a ViewRef once a container is attached, so it runs again whenever a
 * holder it watched changes.
 */
#include "core/reactive/provider_keeper.h"

#include "core/reactive/view_ref.h"

namespace zv {

ProviderKeeper::ProviderKeeper(Keep keep, QObject *parent) : ContainerBoundController(parent), m_keep(keep) {}

// Defined here because unique_ptr needs the complete ViewRef to delete it.
ProviderKeeper::~ProviderKeeper() = default;

void ProviderKeeper::onAttached(ProviderContainer &container)
{
    m_ref = std::make_unique<ViewRef>(container);
    m_ref->bind([this] { m_keep(*m_ref); });
}

} // namespace zv
