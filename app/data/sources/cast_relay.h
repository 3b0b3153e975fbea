#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Clock;

// Re-serves a live channel to the receiver as HLS from this computer.
class CastRelay
{
public:
    virtual ~CastRelay() = default;

    // (Re)starts for `source`, served to `receiver` alone: the relay's URL once two segments are
    // kept or after 12 s, none when it could not start (a receiver not on IPv4 included) or a
    // newer start or a stop came in. Never fails.
    virtual QCoro::Task<std::optional<QString>> start(QString source, QHostAddress receiver) = 0;
    // Never fails.
    virtual QCoro::Task<void> stop() = 0;

    virtual bool isRunning() const = 0;
    virtual bool hasMedia() const = 0;
    virtual int segmentCount() const = 0;
    // -1 while unknown.
    virtual int videoPid() const = 0;
};

// A relay that never starts, so every item is cast direct.
std::unique_ptr<CastRelay> makeIdleCastRelay();

struct CastRelayOptions
{
    // The wait for the first segments and the reconnect waits.
    Clock *clock = nullptr;
    // The pull's and the server's own time limits; the relay's clock when unset.
    Clock *ioClock = nullptr;
    // This computer's addresses in the system's order, loopback and link-local left out.
    std::function<QList<QHostAddress>()> listAddresses;
    // The local address the system would send from to reach the receiver, none without a route.
    std::function<std::optional<QHostAddress>(const QHostAddress &receiver)> routedAddress;
};

// The relay over the system's interfaces and routes.
std::unique_ptr<CastRelay> makeCastRelay(Clock &clock);
std::unique_ptr<CastRelay> makeCastRelayWith(CastRelayOptions options);

// The address the relay serves on for `receiver`: the routed one, else the first private IPv4
// address listed, else the first other one listed. None for a receiver not on IPv4, whom the
// relay cannot serve, so the item is cast direct.
std::optional<QHostAddress> lanIp(const QHostAddress &receiver, const std::optional<QHostAddress> &routed,
                                  const QList<QHostAddress> &listed);
QList<QHostAddress> systemLanAddresses();
std::optional<QHostAddress> systemRoutedAddress(const QHostAddress &receiver);

} // namespace zv
