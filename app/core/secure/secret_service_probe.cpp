/*
 * Answers two questions about the secrets service over a private, named bus connection: can it be
 * reached, and what state is its default collection in. Each question first goes through openBus,
 * which reuses or replaces the connection, so they can be asked in either order. Requests are sent
 * by call, and firstArgument boils a reply down to one value, where an invalid QVariant means that
 * no usable answer came.
 */
#include "core/secure/secret_service_probe.h"

#include "core/shell/session_bus_address.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <atomic>

namespace zv {

namespace {

// Bounds each call, not a whole question: service() and defaultCollection() make up to two calls
// in a row, so an answer can take nearly 10 s.
constexpr int kCallTimeoutMs = 5000;
const QString kSecrets = QStringLiteral("org.freedesktop.secrets");

QCoro::Task<QDBusMessage> call(QDBusConnection connection, QDBusMessage message)
{
    QDBusPendingCallWatcher watcher(connection.asyncCall(message, kCallTimeoutMs));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

QVariant firstArgument(const QDBusMessage &reply)
{
    // Errors, time-outs included, arrive as a reply of another type and end here as an invalid
    // value, which callers tell apart from a valid false.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    QVariant v = reply.arguments().constFirst();
    // Properties.Get wraps its result in a D-Bus variant, unwrapped here so that toBool() sees the
    // plain value.
    if (v.canConvert<QDBusVariant>())
        v = qvariant_cast<QDBusVariant>(v).variant();
    return v;
}

} // namespace

SecretServiceProbe::SecretServiceProbe()
{
    // Qt keeps connections by name for the whole process, so each probe needs a name of its own.
    static std::atomic<int> counter{0};
    m_connectionName = QStringLiteral("zv-secret-service-probe-%1").arg(++counter);
}

SecretServiceProbe::~SecretServiceProbe()
{
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connectionName);
}

bool SecretServiceProbe::openBus()
{
    const QString address = sessionBusAddress();
    // A changed address or a dropped connection leads to a fresh connection under the same name,
    // after the old one is released.
    if (m_connected && address == m_address && QDBusConnection(m_connectionName).isConnected())
        return true;
    if (m_connected)
        QDBusConnection::disconnectFromBus(m_connectionName);
    m_connected = false;
    m_address = address;
    if (address.isEmpty())
        return false;
    // The connection is kept under its name even when it failed; keep the name so it is
    // released before the next attempt.
    m_connected = true;
    return QDBusConnection::connectToBus(address, m_connectionName).isConnected();
}

QCoro::Task<SecretServiceProbe::Service> SecretServiceProbe::service()
{
    if (!openBus())
        co_return Service::NoBus;
    const QDBusConnection bus(m_connectionName);

    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << kSecrets;
    const QDBusMessage ownerReply = co_await call(bus, hasOwner);
    const QVariant owned = firstArgument(ownerReply);
    // No answer from the bus itself counts as no bus; a valid false goes on to the list of
    // startable names.
    if (!owned.isValid())
        co_return Service::NoBus;
    if (owned.toBool())
        co_return Service::Reachable;

    const QDBusMessage activatable = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusMessage namesReply = co_await call(bus, activatable);
    const QVariant names = firstArgument(namesReply);
    // A failed call gives an empty list here, hence NoService.
    co_return names.toStringList().contains(kSecrets) ? Service::Reachable : Service::NoService;
}

QCoro::Task<SecretServiceProbe::Collection> SecretServiceProbe::defaultCollection()
{
    if (!openBus())
        co_return Collection::Unknown;
    const QDBusConnection bus(m_connectionName);

    QDBusMessage readAlias = QDBusMessage::createMethodCall(
        kSecrets, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("ReadAlias"));
    readAlias << QStringLiteral("default");
    const QDBusMessage aliasReply = co_await call(bus, readAlias);
    const QVariant path = firstArgument(aliasReply);
    if (!path.isValid())
        co_return Collection::Unknown;
    const QString collection = qvariant_cast<QDBusObjectPath>(path).path();
    // ReadAlias answers "/" when the alias points to no collection.
    if (collection.isEmpty() || collection == QLatin1String("/"))
        co_return Collection::Missing;

    QDBusMessage getLocked = QDBusMessage::createMethodCall(
        kSecrets, collection, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    getLocked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage lockedReply = co_await call(bus, getLocked);
    const QVariant locked = firstArgument(lockedReply);
    if (!locked.isValid())
        co_return Collection::Unknown;
    co_return locked.toBool() ? Collection::Locked : Collection::Unlocked;
}

} // namespace zv
