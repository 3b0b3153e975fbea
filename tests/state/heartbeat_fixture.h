#pragma once

#include "app_scope_fixture.h"

#include "core/crash/maker_service_base.h"
#include "state/heartbeat.h"
#include "support/maker_service_standin.h"
#include "support/stand_in_server.h"

#include <QJsonObject>

#include <memory>

namespace zv::test {

// A heartbeat host on a fake clock, over the real service client talking to the service
// stand-in and a real speed test against a loopback download server.
class HeartbeatTest : public AppScopeTest
{
protected:
    void SetUp() override
    {
        setMakerServiceBase(m_service.base());
        // The latency probe answers at once; the download comes in small pieces, so the rate
        // needs the fake clock to move while it arrives.
        m_speed.route("GET", QStringLiteral("/__down"), [](const StandInRequest &request) {
            if (request.queryValue(QStringLiteral("bytes")) == QLatin1String("0"))
                return StandInReply::text({});
            StandInReply download = StandInReply::text(QByteArray(400'000, 'x'), "application/octet-stream");
            download.slowChunkBytes = 100'000;
            download.slowIntervalMs = 10;
            return download;
        });
        AppScopeTest::SetUp();
        c().set(lastInteractionAtProvider, m_clock.now());
    }
    void TearDown() override
    {
        m_host.reset();
        spin(20);
        AppScopeTest::TearDown();
        setMakerServiceBase(QUrl());
    }
    std::vector<Override> extraOverrides() override
    {
        SpeedTestOptions speed;
        speed.serviceUrl = m_speed.url(QStringLiteral("/"));
        speed.clock = &m_clock;
        return {
            heartbeatClockProvider.overrideWithValue(static_cast<Clock *>(&m_clock)),
            speedTestServiceProvider.overrideWithValue(std::make_shared<SpeedTestService>(speed)),
        };
    }

    // Made and attached on first use; a test may hand its own kind in.
    HeartbeatHost &host(std::unique_ptr<HeartbeatHost> made = nullptr)
    {
        if (!m_host) {
            m_host = made ? std::move(made) : std::make_unique<HeartbeatHost>();
            m_host->attach(c());
        }
        return *m_host;
    }

    QList<QJsonObject> beats() const
    {
        QList<QJsonObject> out;
        for (const ServiceCall &call : m_service.calls(QStringLiteral("heartbeat")))
            out.append(call.json());
        return out;
    }
    // True once exactly `count` heartbeats have arrived and no tick runs; a short wait then
    // shows that no further one follows.
    bool beatCountIs(int count)
    {
        const bool reached = waitUntil([&] { return beats().size() >= count && !(m_host && m_host->busy()); });
        spin(50);
        return reached && beats().size() == count && !(m_host && m_host->busy());
    }
    QJsonObject lastBeat() const
    {
        const QList<QJsonObject> all = beats();
        return all.isEmpty() ? QJsonObject() : all.last();
    }

    void advance(std::chrono::seconds by) { m_clock.advance(by); }
    void stampWatching(const QString &label, qint64 ageMs = 0, std::optional<QString> playlistId = std::nullopt)
    {
        c().set(nowWatchingProvider, std::optional<NowWatching>(NowWatching{label, m_clock.nowMs() - ageMs, playlistId}));
    }
    void idleFor(std::chrono::seconds quiet)
    {
        c().set(lastInteractionAtProvider, QDateTime::fromMSecsSinceEpoch(m_clock.nowMs() - std::chrono::milliseconds(quiet).count()));
    }

    FakeClock m_clock{1'700'000'000'000};
    MakerServiceStandIn m_service;
    StandInServer m_speed;
    std::unique_ptr<HeartbeatHost> m_host;
};

} // namespace zv::test
