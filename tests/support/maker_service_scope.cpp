#include "support/maker_service_scope.h"

#include "core/crash/maker_service_base.h"
#include "support/run_task.h"

namespace zv::test {

void MakerServiceScope::SetUp()
{
    setMakerServiceBase(m_service.base());
}

void MakerServiceScope::TearDown()
{
    dropScope();
    setMakerServiceBase(QUrl());
    spin(10);
}

ProviderContainer &MakerServiceScope::scope()
{
    if (!m_scope)
        m_scope = std::make_unique<ProviderContainer>(
            std::vector<Override>{m_clockProvider.overrideWithValue(static_cast<Clock *>(&m_clock))});
    return *m_scope;
}

void MakerServiceScope::dropScope()
{
    // Subscriptions go first, while the container they listen to still exists.
    m_subs.clear();
    m_scope.reset();
}

} // namespace zv::test
