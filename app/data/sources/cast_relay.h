#pragma once

#include <QCoroTask>
#include <QHostAddress>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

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

// The relay until it exists: it never starts, so every item is cast direct.
std::unique_ptr<CastRelay> makeIdleCastRelay();

} // namespace zv
