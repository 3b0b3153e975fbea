#pragma once

#include "app_scope_fixture.h"

#include "core/crash/maker_service_base.h"
#include "support/maker_service_standin.h"

namespace zv::test {

// An app scope whose maker's service is a loopback stand-in, set before the scope is made.
class AppScopeServiceTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        AppScopeTest::SetUp();
    }
    void TearDown() override
    {
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }

    MakerServiceStandIn m_service;
};

} // namespace zv::test
