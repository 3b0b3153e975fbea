#pragma once

#include <QString>

namespace zv {

// The session bus as the environment names it now: DBUS_SESSION_BUS_ADDRESS, else the bus
// socket in $XDG_RUNTIME_DIR; empty when there is neither. Connecting to this address, unlike
// QDBusConnection::sessionBus(), never tries to launch a bus.
QString sessionBusAddress();

} // namespace zv
