#pragma once

#include "core/async/life_guard.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace zv {

class Clock;

enum class DeliveryVerdict { reachable, blocked, unknown };

const char *deliveryVerdictName(DeliveryVerdict verdict);

// The answer of a host-name lookup.
struct HostLookup
{
    bool found = false;
    // When set, the probe connects to this address for the looked-up host (sending the name
    // in the Host header) instead of leaving the name to the HTTP client. TLS then checks the
    // server's certificate against the address. The system lookup never sets it; tests use it
    // to route made-up names onto their loopback stand-ins.
    std::optional<QHostAddress> connectTo;
};

// Looks a host name up. The probe bounds the wait itself.
using HostResolver = std::function<QCoro::Task<HostLookup>(QString host)>;

// The system's resolver (QHostInfo).
QCoro::Task<HostLookup> systemHostLookup(QString host);

struct DeliveryProbeOptions
{
    // Null: systemHostLookup.
    HostResolver resolver;
    // Time-outs. Null: systemClock().
    Clock *clock = nullptr;
    // Trusted for https on top of the system's certificates.
    QList<QSslCertificate> extraCaCertificates;
};

// Tells whether the host serving a stream can be reached from this network at all, so that a
// provider that is down can be told from a network that blocks it. Any HTTP answer means
// reachable; a time-out, a refused or reset connection or a failed TLS handshake means
// blocked; everything else is unknown. Loopback hosts are not probed. The reason of the last
// failed probe is kept for the backend heartbeat.
//
// Threads: UI thread only.
class DeliveryProbe
{
public:
    static constexpr std::chrono::milliseconds lookupWait{2400};
    static constexpr std::chrono::seconds connectWait{6};
    static constexpr std::chrono::seconds headWait{6};
    // The first request and at most two redirect hops.
    static constexpr int maxRequests = 3;

    explicit DeliveryProbe(DeliveryProbeOptions options = {});
    ~DeliveryProbe();
    DeliveryProbe(const DeliveryProbe &) = delete;
    DeliveryProbe &operator=(const DeliveryProbe &) = delete;

    // The program's one probe, whose failure text the heartbeat reads.
    static DeliveryProbe &shared();

    QCoro::Task<DeliveryVerdict> probeDelivery(QString url);

    // "delivery <host>: <reason>" of the latest probe that failed; cleared by a reachable one.
    std::optional<QString> lastDeliveryFailure() const { return m_lastDeliveryFailure; }

private:
    DeliveryProbeOptions m_options;
    Clock *m_clock;
    std::optional<QString> m_lastDeliveryFailure;
    LifeGuard m_life;
};

} // namespace zv
