#include "core/shell/screen_awake.h"

#include "core/shell/session_bus_address.h"
#include "core/shell/shell_log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <utility>

namespace zv {

namespace {

const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver, method);
}

void unInhibit(const QDBusConnection &bus, uint cookie)
{
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ScreenAwake::kCallTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher] {
        watcher->deleteLater();
        if (watcher->isError())
            qCDebug(lcShell, "screen-awake: release refused (%s)", qUtf8Printable(watcher->error().name()));
    });
}

} // namespace

ScreenAwake::ScreenAwake(QObject *parent) : ScreenAwake(QString(), parent) {}

ScreenAwake::ScreenAwake(QString busAddress, QObject *parent) : QObject(parent), m_busAddress(std::move(busAddress)) {}

ScreenAwake::~ScreenAwake()
{
    release();
}

QDBusConnection ScreenAwake::bus() const
{
    const QString address = m_busAddress.isEmpty() ? sessionBusAddress() : m_busAddress;
    // One connection per bus for the whole process, shared by every holder: it must outlive
    // a holder whose release is still on its way.
    const QString name = QStringLiteral("zv-screen-awake:") + address;
    if (address.isEmpty())
        return QDBusConnection(name);
    QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    // A failed connection keeps its name; drop it so that a later hold tries again.
    if (!connection.isConnected())
        QDBusConnection::disconnectFromBus(name);
    return connection;
}

void ScreenAwake::hold(const QString &reason)
{
    if (m_held)
        return;
    m_held = true;
    // An answer still on its way is kept when it arrives.
    if (m_asking || m_inhibition)
        return;
    const QDBusConnection bus = this->bus();
    if (!bus.isConnected()) {
        qCDebug(lcShell, "screen-awake: not available (no session bus)");
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("ZelvoView Pro") << reason;
    m_asking = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs));
    // Not a child: when this object goes first, the answer still arrives and is released.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [self = QPointer<ScreenAwake>(this), bus, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            qCDebug(lcShell, "screen-awake: not available (%s)", qUtf8Printable(reply.error().name()));
            if (self)
                self->m_asking = false;
            return;
        }
        if (self)
            self->inhibited(bus, reply.value());
        else
            unInhibit(bus, reply.value());
    });
}

void ScreenAwake::inhibited(const QDBusConnection &bus, uint cookie)
{
    m_asking = false;
    if (!m_held) {
        // Released while the service was answering.
        unInhibit(bus, cookie);
        return;
    }
    m_inhibition = Inhibition{bus, cookie};
    qCDebug(lcShell, "screen-awake: holding");
}

void ScreenAwake::release()
{
    if (!m_held)
        return;
    m_held = false;
    if (const std::optional<Inhibition> inhibition = std::exchange(m_inhibition, std::nullopt))
        unInhibit(inhibition->bus, inhibition->cookie);
}

} // namespace zv
