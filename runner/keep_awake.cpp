/*
 * Asks logind for an inhibitor over D-Bus and holds the returned descriptor in m_inhibitor, whose
 * validity is the held state. setKeepSystemAwake records the latest wish, then lets one caller run
 * inhibit() while overlapping callers wait for inhibitFinished. The wish can change during the
 * call, so it is checked again when the reply arrives. Failures are logged as warnings and come
 * back as an invalid descriptor.
 */
#include "runner/keep_awake.h"

#include "runner/host_log.h"

#include <QCoroSignal>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <atomic>

namespace zv::host {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");
const QString kLogindManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

KeepAwake::KeepAwake(QString busAddress, QObject *parent)
    : QObject(parent)
    , m_busAddress(std::move(busAddress))
{
    // QtDBus connection names are process-wide, so each object with its own bus address takes a
    // new number (zv-keep-awake-1, then -2); with a shared name, one destructor would disconnect
    // the other.
    static std::atomic<int> counter{0};
    if (!m_busAddress.isEmpty())
        m_connectionName = QStringLiteral("zv-keep-awake-%1").arg(++counter);
}

KeepAwake::~KeepAwake()
{
    release();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void KeepAwake::release()
{
    // With nothing held, a repeated call returns without logging.
    if (!m_inhibitor.isValid())
        return;
    // Closing our descriptor ends the inhibitor.
    m_inhibitor = QDBusUnixFileDescriptor();
    qCInfo(zvHost, "keep-awake: released");
}

QCoro::Task<bool> KeepAwake::setKeepSystemAwake(bool on)
{
    m_wanted = on;
    if (!on) {
        // An inhibitor still being asked for is dropped when it arrives.
        release();
        co_return true;
    }
    if (m_inhibitor.isValid())
        co_return true;
    if (m_inhibiting) {
        // One request to logind at a time, so overlapping calls never hold two inhibitors.
        const bool ok = co_await qCoro(this, &KeepAwake::inhibitFinished);
        co_return ok;
    }
    // The object may be destroyed while the call is pending, so alive is tested before any member
    // is touched again.
    const auto alive = m_life.check();
    m_inhibiting = true;
    QDBusUnixFileDescriptor inhibitor = co_await inhibit();
    if (!alive)
        co_return false;
    m_inhibiting = false;
    const bool ok = inhibitor.isValid();
    // After on, then off while the call is pending, m_wanted is false: the descriptor is not
    // stored and closes with its last copy, yet ok is still true. After on, off, on it is kept.
    if (ok && m_wanted) {
        m_inhibitor = inhibitor;
        qCInfo(zvHost, "keep-awake: holding a logind inhibitor");
    }
    // Sent once m_inhibiting and m_inhibitor are settled, so a woken waiter finds the final state.
    Q_EMIT inhibitFinished(ok);
    co_return ok;
}

QDBusConnection KeepAwake::bus() const
{
    if (m_connectionName.isEmpty())
        return QDBusConnection::systemBus();
    // Reuses the open connection of this name if there is one.
    QDBusConnection connection = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    // A failed connection keeps its name; drop it so that the next call tries again.
    if (!connection.isConnected())
        QDBusConnection::disconnectFromBus(m_connectionName);
    return connection;
}

QCoro::Task<QDBusUnixFileDescriptor> KeepAwake::inhibit()
{
    QDBusConnection bus = this->bus();
    if (!bus.isConnected()) {
        qCWarning(zvHost, "keep-awake: not available (no system bus)");
        co_return {};
    }
    if (!(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        qCWarning(zvHost, "keep-awake: not available (the bus cannot pass file descriptors)");
        co_return {};
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kLogind, kLogindPath, kLogindManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("ZelvoView Pro") << QStringLiteral("ZelvoView Pro is recording")
         << QStringLiteral("block");
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, kCallTimeoutMs));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    const QDBusPendingReply<QDBusUnixFileDescriptor> reply = watcher;
    if (reply.isError()) {
        qCWarning(zvHost, "keep-awake: not available (%s)", qUtf8Printable(reply.error().name()));
        co_return {};
    }
    co_return reply.value();
}

} // namespace zv::host
