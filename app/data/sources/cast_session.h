#pragma once

#include "data/sources/cast_target.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace zv {

enum class CastSessionState { connecting, connected, closed };

// Session failures other than a refused load: unreachable, closed, timed out.
class CastSessionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One Cast v2 session with a receiver. It answers heartbeats itself; it reports connected once
// a receiver status names a running application and the virtual connection to that
// application's transport is open, and closed when the socket ends or the receiver closes the
// virtual connection.
class CastSession : public QObject
{
    Q_OBJECT
public:
    ~CastSession() override = default;

    virtual CastSessionState state() const = 0;
    // To the launched application's transport once known, before that to the platform receiver.
    virtual void send(const QString &nameSpace, const QJsonObject &payload) = 0;
    // Sends the connection close and closes the socket; idempotent.
    virtual void close() = 0;

Q_SIGNALS:
    void stateChanged(zv::CastSessionState state);
    // Every decoded JSON payload except heartbeats and connection closes.
    void message(const QJsonObject &payload);
};

// Opens a session with the receiver; fails with CastSessionError when it cannot be reached.
using CastSessionStarter = std::function<QCoro::Task<std::unique_ptr<CastSession>>(CastTarget target)>;

} // namespace zv
