/*
 * Answers a service browse from a fixed list, emitting its signals inside the calls themselves, so
 * listeners must be connected before startBrowsing().
 */
#pragma once

#include "data/sources/cast_target.h"
#include "data/sources/dns_sd_browser.h"

#include <QList>

namespace zv::test {

// A browse of the tests' own network: every receiver given is found and resolved at once.
class CastTestNetwork final : public DnsSdBrowser
{
public:
    explicit CastTestNetwork(QList<CastTarget> receivers) : m_receivers(std::move(receivers)) {}
    void initialise() override {}
    void startBrowsing() override
    {
        // Port and host stay empty here; resolve() supplies them.
        for (const CastTarget &r : m_receivers)
            Q_EMIT serviceFound(DnsSdService{r.serviceName, QStringLiteral("_googlecast._tcp"), 0, {}, {}});
    }
    void stopBrowsing() override {}
    void resolve(const DnsSdService &service) override
    {
        for (const CastTarget &r : m_receivers) {
            // Matches by instance name; an unknown name emits nothing.
            if (r.serviceName == service.instanceName)
                Q_EMIT serviceResolved(DnsSdService{r.serviceName, service.serviceType, r.port, {r.host}, {{"fn", r.name}}});
        }
    }

private:
    QList<CastTarget> m_receivers;
};

} // namespace zv::test
