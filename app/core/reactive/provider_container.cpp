/*
 * Creates one engine per scope, shuts it down at most once and swaps scopes on restart.
 */
#include "core/reactive/provider_container.h"

namespace zv {

ProviderContainer::ProviderContainer(std::vector<Override> overrides, QObject *parent)
    : QObject(parent)
    , m_overrides(std::move(overrides))
    , m_engine(std::make_shared<detail::HolderEngine>(this, m_overrides))
{
}

ProviderContainer::~ProviderContainer()
{
    dispose();
}

void ProviderContainer::dispose()
{
    // Destruction after an explicit dispose() ends here, without a second signal.
    if (m_engine->isDisposed())
        return;
    Q_EMIT aboutToDispose();
    m_engine->dispose();
}

std::unique_ptr<ProviderContainer> ProviderContainer::restart(std::unique_ptr<ProviderContainer> old)
{
    // Plain auto copies the list; a reference would dangle after the reset.
    auto overrides = old->overrides();
    old.reset();
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

} // namespace zv
