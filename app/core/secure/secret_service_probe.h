#pragma once

#include <QCoroTask>
#include <QString>

namespace zv {

// Asks the session bus about the Secret Service (org.freedesktop.secrets). QtKeychain reports
// a missing bus or service only as an unspecific error, and a lookup in a keyring that stays
// locked as "entry not found"; the keychain backend asks here to tell those cases apart.
//
// Uses its own bus connection, opened from DBUS_SESSION_BUS_ADDRESS (or $XDG_RUNTIME_DIR/bus)
// as it is at the time of the question, and calls with a short time-out so an absent service
// is reported in seconds rather than after the bus's 25 s default. UI thread only.
class SecretServiceProbe
{
public:
    enum class Service { Reachable, NoBus, NoService };
    enum class Collection { Unlocked, Locked, Missing, Unknown };

    SecretServiceProbe();
    ~SecretServiceProbe();
    SecretServiceProbe(const SecretServiceProbe &) = delete;
    SecretServiceProbe &operator=(const SecretServiceProbe &) = delete;

    // Whether a session bus answers and the service runs or can be started on it.
    QCoro::Task<Service> service();
    // The state of the collection behind the "default" alias, where new secrets are filed.
    QCoro::Task<Collection> defaultCollection();

private:
    bool openBus();

    QString m_connectionName;
    QString m_address;
    bool m_connected = false;
};

} // namespace zv
