#pragma once

#include "core/async/clock.h"
#include "core/reactive/provider.h"
#include "core/reactive/provider_container.h"
#include "support/maker_service_standin.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zv::test {

// A test of holders that call the maker's service: the service stand-in as the service base, a
// fake clock put in through the feature's clock holder, and a container made on first use.
class MakerServiceScope : public ::testing::Test
{
protected:
    explicit MakerServiceScope(const Provider<Clock *> &clockProvider) : m_clockProvider(clockProvider) {}

    void SetUp() override;
    void TearDown() override;

    ProviderContainer &scope();
    // Drops the container and what listens to it, as a new run of the program would start.
    void dropScope();

    FakeClock m_clock;
    MakerServiceStandIn m_service;
    std::unique_ptr<ProviderContainer> m_scope;
    std::vector<ProviderSubscription> m_subs;

private:
    Provider<Clock *> m_clockProvider;
};

} // namespace zv::test
